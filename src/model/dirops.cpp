#include "model/dirops.h"

#include <cerrno>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/dirchain.h"
#include "platform/dirlist.h"

namespace corvane {

namespace {

bool isLogged(const TdirEntry& dir) { return dir.pDirsSorted != nullptr && dir.pFiles != nullptr; }

// Whether the image lists anything inside a logged directory.
bool listsEntries(const TdirEntry& dir)
{
    if (dir.pDirsSorted->count() > 0)
        return true;
    dir.pFiles->lock(eSLT_READ);
    const bool hasFiles = dir.pFiles->count() > 0;
    dir.pFiles->unlock(eSLT_READ);
    return hasFiles;
}

// Whether every directory of the branch has its sub-directories and files logged.
bool branchLogged(const TdirEntry& directory)
{
    std::vector<const TdirEntry*> pending{&directory};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        if (!isLogged(*dir))
            return false;
        pending.insert(pending.end(), dir->pDirsSorted->begin(), dir->pDirsSorted->end());
    }
    return true;
}

bool holdsProtectedFile(TfileList& files)
{
    constexpr std::uint32_t kProtected = kAttributeReadOnly | kAttributeHidden | kAttributeSystem;
    for (TfileListIter it(files); it; ++it) {
        if ((it.current()->attributes & kProtected) != 0)
            return true;
    }
    return false;
}

}  // namespace

int openChainAt(const TdirEntry& directory, DirectoryChain& chain)
{
    std::vector<const TdirEntry*> below;  // from the directory up, the root left out
    const TdirEntry* root = &directory;
    for (; root->pParent != nullptr; root = root->pParent)
        below.push_back(root);
    if (root->pDisk == nullptr)
        return EINVAL;
    if (const int error = chain.openRoot(root->pDisk->hostDirectory); error != 0)
        return error;
    for (auto dir = below.rbegin(); dir != below.rend(); ++dir) {
        if (const int error = chain.enter((*dir)->diskName); error != 0)
            return error;
    }
    return 0;
}

int makeDirectoryIn(const TdirEntry& parent, const std::string& name)
{
    DirectoryChain chain;
    if (const int error = openChainAt(parent, chain); error != 0)
        return error;
    return chain.makeDirectory(name);
}

int removeEmptyDirectory(const TdirEntry& directory)
{
    if (directory.pParent == nullptr)
        return EBUSY;
    DirectoryChain chain;
    if (const int error = openChainAt(*directory.pParent, chain); error != 0)
        return error;
    return chain.removeDirectory(directory.diskName);
}

TbranchCheck checkBranch(const TdirEntry& directory)
{
    struct Tframe {
        const TdirEntry* dir;
        int nextSub;
    };
    if (!isLogged(directory))
        return eBC_NOT_LOGGED;
    std::vector<Tframe> frames{{&directory, 0}};
    while (!frames.empty()) {
        Tframe& frame = frames.back();
        if (frame.nextSub < frame.dir->pDirsSorted->count()) {
            const TdirEntry* sub = (*frame.dir->pDirsSorted)[frame.nextSub++];
            if (!isLogged(*sub))
                return eBC_NOT_LOGGED;
            frames.push_back({sub, 0});
            continue;
        }
        if (holdsProtectedFile(*frame.dir->pFiles))
            return eBC_PROTECTED_FILES;
        frames.pop_back();
    }
    return eBC_DELETABLE;
}

TbranchDeletion::Toutcome TbranchDeletion::failDirectory(const TdirEntry& dir, int error)
{
    badDirectory = &dir;
    errorNumber = error;
    return eBD_DIRECTORY_FAILED;
}

TbranchDeletion::Toutcome TbranchDeletion::removeFiles(const DirectoryChain& chain,
                                                       const TdirEntry& dir)
{
    for (TfileListIter it(*dir.pFiles); it; ++it) {
        if (const int error = chain.removeFile(it.current()->diskName()); error != 0) {
            badFile = it.current();
            errorNumber = error;
            return eBD_FILE_FAILED;
        }
        ++counts.files;
        if (!proceed())
            return eBD_STOPPED;
    }
    return eBD_DONE;
}

TbranchDeletion::Toutcome TbranchDeletion::run(const TdirEntry& directory)
{
    counts = {};
    counts.directory = &directory;
    badFile = nullptr;
    badDirectory = nullptr;
    errorNumber = 0;
    if (!branchLogged(directory))
        return eBD_NOT_LOGGED;
    if (!proceed())
        return eBD_STOPPED;
    DirectoryChain chain;
    if (const int error = openChainAt(directory, chain); error != 0)
        return failDirectory(directory, error);

    // The directories entered, from the branch's own down to the current one.
    std::vector<Tframe> frames{{&directory, 0}};
    while (!frames.empty()) {
        Tframe& frame = frames.back();
        const TdirEntry& dir = *frame.dir;
        if (frame.nextSub < dir.pDirsSorted->count()) {
            const TdirEntry& sub = *(*dir.pDirsSorted)[frame.nextSub];
            if (listsEntries(sub)) {
                counts.directory = &sub;
                if (!proceed())
                    return eBD_STOPPED;
                if (const int error = chain.enter(sub.diskName); error != 0)
                    return failDirectory(sub, error);
                frames.push_back({&sub, 0});
                continue;
            }
            // Listed as empty: removed from where it is, never entered.
            if (const int error = chain.removeDirectory(sub.diskName); error != 0)
                return failDirectory(dir, error);
            ++counts.dirs;
            ++frame.nextSub;
            if (!proceed())
                return eBD_STOPPED;
            continue;
        }

        if (const Toutcome outcome = removeFiles(chain, dir); outcome != eBD_DONE)
            return outcome;
        frames.pop_back();
        if (frames.empty())
            break;
        Tframe& parent = frames.back();
        counts.directory = parent.dir;
        if (const int error = chain.leave(); error != 0)
            return failDirectory(*parent.dir, error);
        if (const int error = chain.removeDirectory(dir.diskName); error != 0)
            return failDirectory(*parent.dir, error);
        ++counts.dirs;
        ++parent.nextSub;
        if (!proceed())
            return eBD_STOPPED;
    }
    return eBD_DONE;
}

}  // namespace corvane
