/*
 * Guards borrowed file entries by the state of the disks behind them. The list is filled first,
 * then noteSources() records one change stamp per disk, and entriesValid() compares those stamps
 * with the present ones without touching an entry.
 */
#include "view/viewfilelist.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/listlock.h"

#include <algorithm>

namespace corvane {

void TviewFileList::empty()
{
    {
        TlistLock write(*this, eSLT_WRITE);
        flush();
        sortKey = TsortCriteria();
    }
    sources.clear();
    severalDirectories = false;
}

void TviewFileList::noteSources()
{
    sources.clear();
    for (TfileListIter it(*this); it; ++it) {
        const Tdisk* disk = it.current()->pDir != nullptr ? it.current()->pDir->disk() : nullptr;
        // One record per disk is enough, however many entries share it; an entry without a disk
        // adds none.
        if (disk == nullptr || holdsFilesOf(*disk))
            continue;
        sources.push_back({disk, disk->changeStamp});
    }
}

bool TviewFileList::entriesValid() const
{
    return std::all_of(sources.begin(), sources.end(),
                       [](const Tsource& source) { return source.disk->changeStamp == source.stamp; });
}

bool TviewFileList::holdsFilesOf(const Tdisk& disk) const
{
    return std::any_of(sources.begin(), sources.end(),
                       [&](const Tsource& source) { return source.disk == &disk; });
}

}  // namespace corvane
