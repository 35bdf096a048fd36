#pragma once

// DirectorySnapshot: the entries of one directory read at once and kept for later, so
// that a directory can be listed on one thread and its entries used on another. It holds
// what a listing of the directory would have visited, in the same order.
//
//   DirectorySnapshot snapshot;
//   snapshot.take(DirectoryHandle::openListed(path, identity, device));   // any thread
//   ...
//   for (std::size_t i = 0; i < snapshot.size(); ++i)                      // another one
//       use(snapshot[i]);

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dirlist.h"

namespace corvane {

class DirectorySnapshot {
public:
    // Lists `directory` into the snapshot, replacing what it held, and notes how the
    // directory opened.
    void take(const DirectoryHandle& directory);

    // As the handle answered when the snapshot was taken.
    bool isReadable() const { return readable_; }
    bool isOtherFileSystem() const { return otherFileSystem_; }
    std::uint64_t device() const { return device_; }

    std::size_t size() const { return statuses_.size(); }
    // Entry `index` in listing order; its name lives as long as the snapshot is unchanged.
    DirectoryRecord operator[](std::size_t index) const;

    // Frees the entries.
    void clear();

private:
    std::vector<FileStatus> statuses_;
    std::vector<std::size_t> nameEnds_;  // the end of each name in names_
    std::string names_;
    bool readable_ = false;
    bool otherFileSystem_ = false;
    std::uint64_t device_ = 0;
};

}  // namespace corvane
