#pragma once

// Thistory: the recent entries of one input field, most recent first, kept in a file of
// the settings folder with one entry per line.

#include "ui/linkedlist.h"

#include <cstdint>
#include <string>

namespace corvane {

class Thistory : public KTdoubleLinkedList<std::string> {
public:
    // The longest line load takes; the rest of a longer line is dropped.
    static constexpr std::size_t kLineMax = 1023;

    // historySize is the program's HistorySize setting, read at each add, load and save.
    explicit Thistory(const std::int32_t& historySize) : historySize(historySize) {}

    // Makes the entry the most recent one: an equal entry (letter case counts) moves to the
    // head, and the oldest entries beyond the size are dropped.
    void add(const std::string& entry);

    // Replaces the list by the first lines of a file, up to the first empty line; a file
    // that cannot be read whole, does not answer or is not a regular file gives an empty
    // list.
    void load(const std::string& path);

    // Writes the list to a file, one entry per line ended by CR LF, at most HistorySize
    // lines. Entries that a line cannot hold (empty, or holding a line break) are left out.
    // False when the file could not be written; the old file then stays as it was. A file
    // that is not a regular file, could not be read whole, does not answer or is read-only
    // is never written over (platform/settingsfile.h).
    bool save(const std::string& path) const;

private:
    std::size_t limit() const { return historySize > 0 ? static_cast<std::size_t>(historySize) : 0; }

    const std::int32_t& historySize;
};

}  // namespace corvane
