/*
 * Gathers files to be removed, takes them out of borrowing lists, then out of the directories' own
 * lists. Call `removeFrom` for each borrower before `commit`, which may delete the entries; the
 * destructor commits whatever is left.
 */
#include "model/fileremoval.h"

#include "model/dirent.h"
#include "model/fileent.h"
#include "model/filelist.h"

#include <algorithm>
#include <functional>

namespace corvane {

TfileRemoval::~TfileRemoval()
{
    if (!files.empty())
        commit();
}

void TfileRemoval::add(TfileEntry* file)
{
    if (!files.empty() && std::less<const TfileEntry*>()(file, files.back()))
        sorted = false;
    files.push_back(file);
}

void TfileRemoval::sortByAddress()
{
    // `removeEntries` searches the array by bisection, so address order is required.
    if (!sorted)
        std::sort(files.begin(), files.end(), std::less<const TfileEntry*>());
    sorted = true;
}

void TfileRemoval::removeFrom(TfileList& borrower)
{
    if (files.empty())
        return;
    sortByAddress();
    // Never deletes here: `commit` still needs the entries. The caller holds the borrower's write
    // lock.
    borrower.removeEntries(files.data(), files.size(), false);
}

void TfileRemoval::commit()
{
    // Grouped by directory; within a directory in address order.
    std::sort(files.begin(), files.end(), [](const TfileEntry* a, const TfileEntry* b) {
        if (a->pDir != b->pDir)
            return std::less<const TdirEntry*>()(a->pDir, b->pDir);
        return std::less<const TfileEntry*>()(a, b);
    });
    for (auto first = files.begin(); first != files.end();) {
        TdirEntry* dir = (*first)->pDir;
        // The group's end is found before the removal, since `pDir` cannot be read from deleted
        // files.
        const auto last = std::find_if(first, files.end(),
                                       [dir](const TfileEntry* file) { return file->pDir != dir; });
        TfileList* owner = dir != nullptr ? dir->pFiles : nullptr;
        if (owner != nullptr) {
            owner->lock(eSLT_WRITE);
            owner->removeEntries(&*first, static_cast<std::size_t>(last - first), owner->ownsEntries);
            owner->unlock(eSLT_WRITE);
        }
        first = last;
    }
    files.clear();
    sorted = true;
}

}  // namespace corvane
