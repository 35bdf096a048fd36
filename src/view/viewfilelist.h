#pragma once

// TviewFileList: the files the viewer steps through, collected from a disk window (the
// current file, or its tagged files), with the flag that they come from several
// directories. The entries are borrowed from the logged tree, so the list also remembers
// the change stamps of the disks they belong to: once a disk's entries changed (a
// directory read again or released, files removed), the entries may be gone, and the
// viewer must let go of the list before it reads any of them.

#include "model/filelist.h"

#include <cstdint>
#include <vector>

namespace corvane {

class Tdisk;

class TviewFileList : public TfileList {
public:
    TviewFileList() : TfileList(10, false) {}

    // Under the write lock: no entries, no record of a sort, no disks remembered.
    void empty();
    // Remembers the disks of the entries and their change stamps; once the list is filled.
    void noteSources();
    // Whether every disk the entries came from still has the stamp it had then.
    bool entriesValid() const;
    // Whether some entry came from that disk.
    bool holdsFilesOf(const Tdisk& disk) const;

    bool severalDirectories = false;

private:
    struct Tsource {
        const Tdisk* disk;
        std::uint64_t stamp;
    };
    std::vector<Tsource> sources;
};

}  // namespace corvane
