/*
 * Renames the current file on the disk first and in the list only after that has succeeded. The
 * disk work runs under diskStep, so the user can give up waiting; that and every failure end in
 * the same message and leave the entry as it was. On success the entry, the name history and the
 * window follow.
 */
#include "fileops/rename.h"

#include "fileops/diskreach.h"
#include "fileops/filenamedialog.h"
#include "model/dirent.h"
#include "model/dirops.h"
#include "model/fileent.h"
#include "platform/ascii.h"
#include "platform/dirlist.h"
#include "platform/hostpath.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/globals.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

namespace {

// Whether a directory holds a name that reads as `lowerName` in any letter case.
bool holdsInAnyCase(const DirectoryHandle& directory, const std::string& lowerName)
{
    // `lowerName` has to be lower case already, because only the names read from the disk are
    // lowered before the comparison.
    bool taken = false;
    directory.list([&](const DirectoryRecord& record) {
        taken = taken || lowerAscii(record.name) == lowerName;
    });
    return taken;
}

// Gives the file the new name on the disk; EEXIST when the name is taken in any letter
// case. Nothing when the user gave up waiting for the disk.
std::optional<TentryStep> renameOnDisk(const TfileEntry& file, const std::string& newName)
{
    const TreachedDirectory directory{std::make_shared<TmovingChain>(),
                                      std::make_shared<const TchainRoute>(routeTo(*file.pDir))};
    // The step takes the names and the route as copies, so it does not use `file` while it runs.
    return diskStep(file.fullPath(), [directory, oldName = file.diskName(), newName] {
        return inDirectory(directory, [&](DirectoryChain& chain) {
            const DirectoryHandle listing = DirectoryHandle::reopen(chain.directory());
            if (!listing.isReadable())
                return EACCES;
            // The file's own entry counts as well: 'A.TXT' cannot become 'a.txt' here and gives
            // EEXIST.
            if (holdsInAnyCase(listing, newName))
                return EEXIST;
            const int fd = chain.directory();
            return renameAt(fd, oldName.c_str(), fd, newName.c_str(), kRenameNoReplace) == 0 ? 0 : errno;
        });
    });
}

}  // namespace

void renameCurrentFile(TcommandSite& site)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr || file->pDir == nullptr)
        return;
    std::string name(file->name());
    TchangeFileNameDialog dialog(site.dialogOwner(), name, QStringLiteral("Rename File"));
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    // An invalid name becomes EINVAL without touching the disk, while an empty value means the
    // wait was given up. Both take the failure path, which therefore tests `renamed` before asking
    // it anything.
    const std::optional<TentryStep> renamed =
        isValidFileName(name) ? renameOnDisk(*file, name) : TentryStep{EINVAL, false};
    if (!renamed || !renamed->ok()) {
        messageBox(site.dialogOwner(), QStringLiteral("Unable to rename file."), QStringLiteral("Rename"),
                   eMI_STOP);
        if (renamed && renamed->levelChanged())
            warnImageInconsistent(site.dialogOwner());
        return;
    }
    file->rename(name);
    pGlobals->fileNameHistory.add(name);
    site.redrawFile(site.currentFileIndex());
    site.markImageRepaired();
}

}  // namespace corvane
