#pragma once

// TdirEntry: one directory of a logged disk's image, and TdirSortedList, the sorted list
// of a directory's sub-directories. Logging reads directories from the disk into them.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

struct DirectoryRecord;
class TdirEntry;
class TlogProgress;
class TlogWalk;
class Tdisk;
class TfileList;

// Owned sub-directory entries in ascending byte order of their lower-case names.
class TdirSortedList {
public:
    TdirSortedList() = default;
    ~TdirSortedList();
    TdirSortedList(const TdirSortedList&) = delete;
    TdirSortedList& operator=(const TdirSortedList&) = delete;

    int count() const { return count_; }
    TdirEntry* operator[](int index) const { return items_[index]; }
    TdirEntry* const* begin() const { return items_; }
    TdirEntry* const* end() const { return items_ + count_; }

    // Inserts in order, after any entry of an equal name. False, with nothing changed,
    // only when the list cannot grow.
    bool add(TdirEntry* entry);
    // The index of an entry of exactly that name, or -1. Entries appended and not yet
    // settled are not searched.
    int find(std::string_view name) const;
    // The index of the entry of that on-disk name, or -1. Names that differ only in
    // letter case share a lower-case name but are different directories.
    int findOnDisk(std::string_view name, std::string_view diskName) const;
    // Removes the entry at index without deleting it and returns it.
    TdirEntry* detach(int index);
    // Deletes every entry with its sub-tree.
    void flush();
    // Takes out the entries for which `doomed` holds and hands each to `take`, which owns
    // it from then on; the others keep their order.
    template <typename Predicate, typename Take>
    void detachIf(Predicate doomed, Take take)
    {
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            if (doomed(*items_[i]))
                take(items_[i]);
            else
                items_[kept++] = items_[i];
        }
        count_ = settled_ = kept;
    }

    // Appends without keeping the order; `settle` restores it afterwards. A listing adds
    // all its sub-directories this way, which costs O(n log n) instead of the O(n^2) of
    // one sorted insertion each, with the same resulting order.
    bool append(TdirEntry* entry);
    // Sorts the entries appended since the last settle and merges them into the others,
    // as if each had been added with `add` in the order appended.
    void settle();
    // Gives back the room beyond the entries.
    void shrinkToFit();

private:
    bool reserve(int needed);
    bool reallocate(int capacity);
    static void deleteEntry(TdirEntry* entry);

    TdirEntry** items_ = nullptr;
    int count_ = 0;
    int settled_ = 0;  // the sorted entries before those appended
    int capacity_ = 0;
};

class TdirEntry {
public:
    // `name` is the directory's name as the disk reports it; the root's is "\". Only a
    // drive's root is given its disk.
    TdirEntry(TdirEntry* parent, std::string_view name, std::int32_t level, Tdisk* disk);
    ~TdirEntry();
    TdirEntry(const TdirEntry&) = delete;
    TdirEntry& operator=(const TdirEntry&) = delete;

    // Reads the directory afresh, discarding what was known below it. Flags: 0 releases
    // the contents; any other value reads the sub-directories; 0x2 also the files; 0x4
    // does the same for every sub-directory to any depth. 1 on success. A directory that
    // cannot be read is left not logged (neither list), never shown as empty; a mount
    // point below the drive's root reads as an empty directory. `progress`, when given,
    // hears of every directory read; when it stops the logging, log returns 0 and the
    // directories not reached are left not logged. A listing that does not answer and
    // whose wait is given up (model/logwalk.h) makes log return 0 with the directory as it
    // was before.
    int log(int flags, TlogProgress* progress = nullptr);
    // Re-reads a directory read before, keeping the sub-trees of the sub-directories that
    // still exist; a non-zero `recurse` refreshes every sub-directory read before, too. A
    // directory that can no longer be read becomes not logged. When `progress` stops it, or
    // a listing's wait is given up, the directories not reached keep what they held.
    void refresh(int recurse, TlogProgress* progress = nullptr);
    // Forgets everything read in and below the directory, lists and all: it shows as never
    // read.
    void forgetBranch();

    // Brings a sub-directory just made on the disk into the image, read with its files, when
    // this directory's sub-directories have been read; null when they have not. The name is
    // the one on the disk.
    TdirEntry* addSubDirectory(std::string_view diskName);

    // The directory on the host: the drive's host directory joined with the on-disk names
    // from the root down. Every operation on the disk uses it.
    std::string hostPath() const;
    // The disk the directory belongs to, through its root; null for a tree without disk.
    Tdisk* disk() const;

    std::string name;
    std::int32_t level = 0;
    std::int32_t hasNextSibling = 0;
    TdirEntry* pParent = nullptr;
    TdirSortedList* pDirsSorted = nullptr;
    TfileList* pFiles = nullptr;
    Tdisk* pDisk = nullptr;
    std::string path;
    // The name as the disk reports it, as bytes; empty for the root.
    std::string diskName;

private:
    friend class TlogWalk;

    // Empties both lists, keeping the list objects: the directory reads as read and empty.
    void release();
    // Deletes both lists: the directory reads as not logged.
    void forget();
    void emptyFiles();
    // Appends a file of a listing; the caller holds the write lock of `pFiles`.
    void addFile(const DirectoryRecord& record);
};

}  // namespace corvane
