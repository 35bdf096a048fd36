/*
 * Carries what the image says of a directory to the disk: a TdirEntry becomes a route of host
 * directory and on-disk names, the route opens a DirectoryChain, and the chain makes or removes
 * the entry. A branch deletion first checks that the branch is logged, then writes the work down
 * as a flat plan with a parallel list of blames, and carries it out part by part. Parts may run on
 * another thread, so they share only the plan and the chain, while blames and counts stay with the
 * caller of run.
 */
#include "model/dirops.h"

#include <algorithm>
#include <atomic>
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
    // The directory must be logged, since both pointers are followed unchecked; a sub-directory
    // gives the answer without taking the files' lock.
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
    // An explicit stack keeps the depth of the tree off the call stack. planBranch follows the
    // lists of each directory unchecked, so run calls this before it plans.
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

TchainRoute routeTo(const TdirEntry& directory)
{
    TchainRoute route;
    const TdirEntry* root = &directory;
    // Names are collected from the bottom up and then turned round: for b inside a inside the
    // root, b, a becomes a, b. The root's own name is left out, as rootHost stands for it.
    for (; root->pParent != nullptr; root = root->pParent)
        route.names.push_back(root->diskName);
    std::reverse(route.names.begin(), route.names.end());
    if (root->pDisk != nullptr)
        route.rootHost = root->pDisk->hostDirectory;
    return route;
}

int openChain(const TchainRoute& route, DirectoryChain& chain)
{
    if (route.rootHost.empty())
        return EINVAL;
    if (const int error = chain.openRoot(route.rootHost); error != 0)
        return error;
    for (const std::string& name : route.names) {
        if (const int error = chain.enter(name); error != 0)
            return error;
    }
    return 0;
}

int openChainAt(const TdirEntry& directory, DirectoryChain& chain)
{
    return openChain(routeTo(directory), chain);
}

bool isImageMismatch(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == EXDEV || error == ESTALE;
}

int makeDirectoryAlong(const TchainRoute& parent, const std::string& name)
{
    DirectoryChain chain;
    if (const int error = openChain(parent, chain); error != 0)
        return error;
    return chain.makeDirectory(name);
}

int makeDirectoryIn(const TdirEntry& parent, const std::string& name)
{
    return makeDirectoryAlong(routeTo(parent), name);
}

int removeDirectoryAlong(const TchainRoute& parent, const std::string& name)
{
    DirectoryChain chain;
    if (const int error = openChain(parent, chain); error != 0)
        return error;
    return chain.removeDirectory(name);
}

int removeEmptyDirectory(const TdirEntry& directory)
{
    if (directory.pParent == nullptr)
        return EBUSY;
    return removeDirectoryAlong(routeTo(*directory.pParent), directory.diskName);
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
            // The index moves on before the push, because push_back may move the frames and leave
            // the reference dangling.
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

// The deletion's work on the disk, entry by entry, in the order it is made. It holds the
// on-disk names only, so a part of it can run where the image is not to be read.
struct TbranchDeletion::Tplan {
    enum Tkind : std::uint8_t {
        eOPEN,              // the chain, at the branch's own directory
        eENTER,             // a sub-directory of the current one
        eREMOVE_FILE,       // a file (or link, or special file) of the current directory
        eREMOVE_DIRECTORY,  // an empty sub-directory of the current directory
        eLEAVE,             // back to the directory above
    };
    struct Tentry {
        std::size_t offset = 0;  // of the name in `names`
        std::size_t length = 0;
        Tkind kind = eOPEN;
    };

    void add(Tkind kind, const std::string& name = {})
    {
        // The offset is the length before the name is appended: adding ab and then cde gives
        // offsets 0 and 2, lengths 2 and 3, and names abcde.
        entries.push_back({names.size(), name.size(), kind});
        names += name;
    }

    TchainRoute route;
    std::string names;
    std::vector<Tentry> entries;
};

namespace {

// The chain of a deletion, shared by its parts and living as long as the last of them.
struct TdeletionChain {
    DirectoryChain chain;
    std::atomic<bool> givenUp{false};
};

}  // namespace

void TbranchDeletion::planBranch(const TdirEntry& directory)
{
    // A new plan is made rather than the old one cleared, since a part given up in an earlier run
    // may still be reading its own.
    plan = std::make_shared<Tplan>();
    blames.clear();
    plan->route = routeTo(directory);
    // Plan and blames grow together here, so that an index into one is good for the other; run and
    // fail rely on it.
    auto add = [&](Tplan::Tkind kind, const std::string& name, Tblame blame) {
        plan->add(kind, name);
        blames.push_back(blame);
    };
    add(Tplan::eOPEN, {}, {&directory, &directory, nullptr});

    struct Tframe {
        const TdirEntry* dir;
        int nextSub;
    };
    // The directories entered, from the branch's own down to the current one.
    std::vector<Tframe> frames{{&directory, 0}};
    // For a branch holding sub-directory B with file f, an empty sub-directory C and its own file
    // g, the plan reads: open, enter B, remove f, leave, remove B, remove C, remove g. The
    // branch's own directory is not removed.
    while (!frames.empty()) {
        Tframe& frame = frames.back();
        const TdirEntry& dir = *frame.dir;
        if (frame.nextSub < dir.pDirsSorted->count()) {
            const TdirEntry& sub = *(*dir.pDirsSorted)[frame.nextSub];
            if (listsEntries(sub)) {
                add(Tplan::eENTER, sub.diskName, {&sub, &sub, nullptr});
                // The parent's nextSub stays on this sub-directory until the new frame is popped,
                // and is moved on after that.
                frames.push_back({&sub, 0});
                continue;
            }
            // Listed as empty: removed from where it is, never entered.
            add(Tplan::eREMOVE_DIRECTORY, sub.diskName, {&dir, &dir, nullptr});
            ++frame.nextSub;
            continue;
        }
        for (TfileListIter it(*dir.pFiles); it; ++it)
            add(Tplan::eREMOVE_FILE, it.current()->diskName(), {&dir, nullptr, it.current()});
        frames.pop_back();
        if (frames.empty())
            break;
        Tframe& parent = frames.back();
        // The chain must be back above before the removal, as removeDirectory takes a name in the
        // current directory. dir is still good after the pop, for it refers to the image entry and
        // not to the frame.
        add(Tplan::eLEAVE, {}, {parent.dir, parent.dir, nullptr});
        add(Tplan::eREMOVE_DIRECTORY, dir.diskName, {parent.dir, parent.dir, nullptr});
        ++parent.nextSub;
    }
}

void TbranchDeletion::count(std::size_t first, std::size_t end)
{
    for (std::size_t at = first; at < end; ++at) {
        switch (plan->entries[at].kind) {
        case Tplan::eREMOVE_FILE: ++counts.files; break;
        case Tplan::eREMOVE_DIRECTORY: ++counts.dirs; break;
        default: break;
        }
    }
}

TbranchDeletion::Toutcome TbranchDeletion::fail(std::size_t at, int error)
{
    errorNumber = error;
    if (blames[at].file != nullptr) {
        badFile = blames[at].file;
        return eBD_FILE_FAILED;
    }
    badDirectory = blames[at].directory;
    return eBD_DIRECTORY_FAILED;
}

TbranchDeletion::Toutcome TbranchDeletion::run(const TdirEntry& directory)
{
    return run(directory, [](std::function<Tpart()> work) { return std::optional<Tpart>(work()); });
}

TbranchDeletion::Toutcome TbranchDeletion::run(const TdirEntry& directory, const Tcall& call)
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
    planBranch(directory);

    // One part is answered before the next is handed out, so the chain has one user at a time;
    // givenUp is what both threads may touch at once.
    const auto working = std::make_shared<TdeletionChain>();
    const std::size_t total = plan->entries.size();
    // With 256 entries to a part, the example plan in planBranch takes three calls: up to the
    // removal of B, the removal of C, and the rest.
    for (std::size_t next = 0; next < total;) {
        const std::size_t end = std::min(next + entriesPerPart, total);
        // The lambda holds plan and chain by shared pointer and captures neither this nor an image
        // entry, so a part left running may outlast both the run and this object.
        const std::optional<Tpart> part = call([plan = plan, working, next, end] {
            Tpart made;
            for (std::size_t at = next; at < end && !working->givenUp.load(); ++at) {
                const Tplan::Tentry& entry = plan->entries[at];
                const std::string name = plan->names.substr(entry.offset, entry.length);
                DirectoryChain& chain = working->chain;
                switch (entry.kind) {
                case Tplan::eOPEN: made.error = openChain(plan->route, chain); break;
                case Tplan::eENTER: made.error = chain.enter(name); break;
                case Tplan::eREMOVE_FILE: made.error = chain.removeFile(name); break;
                case Tplan::eREMOVE_DIRECTORY: made.error = chain.removeDirectory(name); break;
                case Tplan::eLEAVE: made.error = chain.leave(); break;
                }
                if (made.error != 0)
                    break;
                ++made.done;
                // A directory gone ends the part: the caller hears of it at once.
                if (entry.kind == Tplan::eREMOVE_DIRECTORY)
                    break;
            }
            return made;
        });
        if (!part) {
            // The part may still be running: it ends at its next entry.
            working->givenUp.store(true);
            return eBD_GIVEN_UP;
        }
        count(next, next + part->done);
        // Only entries that succeeded are in done, so after an error next is the failed one: a
        // part begun at 256 that did 3 fails at 259.
        next += part->done;
        if (part->error != 0)
            return fail(next, part->error);
        // The plan has at least its open entry, so total - 1 is a valid index; it is used once
        // next has reached total.
        counts.directory = blames[std::min(next, total - 1)].where;
        if (!proceed())
            return eBD_STOPPED;
    }
    return eBD_DONE;
}

}  // namespace corvane
