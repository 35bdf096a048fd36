#pragma once

// TfileRemoval: the files one command took off the disk (moved away or deleted), gathered
// while the command runs so that each directory's list loses them in one pass when it
// ends. Removing k files one by one from a directory of n costs k searches and k shifts of
// the list; gathered, it costs one pass over the list and a sort of the k.
//
// Until commit the entries stay in their directories' lists, valid and unchanged; the
// command must not re-read those directories before it commits.

#include <cstddef>
#include <vector>

namespace corvane {

class TfileEntry;
class TfileList;

class TfileRemoval {
public:
    TfileRemoval() = default;
    // Commits what is still gathered, so that no removed file stays in the image.
    ~TfileRemoval();
    TfileRemoval(const TfileRemoval&) = delete;
    TfileRemoval& operator=(const TfileRemoval&) = delete;

    // The file left the disk; it leaves its directory's list at commit. Each file once.
    void add(TfileEntry* file);
    bool empty() const { return files.empty(); }
    std::size_t size() const { return files.size(); }

    // Takes the gathered files out of a list that borrows them, in one pass; the caller
    // holds that list's write lock.
    void removeFrom(TfileList& borrower);
    // Takes each gathered file out of its directory's list, one pass per directory under
    // that list's write lock, and deletes it. Nothing is gathered afterwards. The caller
    // raises the stamps of the disks concerned.
    void commit();

private:
    // Sorts the files by address, the order removeEntries looks them up in.
    void sortByAddress();

    std::vector<TfileEntry*> files;
    bool sorted = true;
};

}  // namespace corvane
