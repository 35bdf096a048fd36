#pragma once

// TinfoWindow: the statistics column on the right of the main screen. It shows the active
// disk window's file specification, the drive with its volume label, the drive's free
// space, and six counts over the files in memory: logged files and bytes, files and bytes
// that pass the filter, tagged files and bytes. The active disk window says what to count
// (a disk, a directory, a filter, whether the directory's whole branch counts); commands
// that change what is counted ask for an update.
//
// Counts, byte totals and the free space are 64-bit: sums of large files do not wrap.

#include "ui/window.h"

#include <array>
#include <cstdint>

class QLabel;

namespace corvane {

class TdirEntry;
class Tdisk;
class TfileEntry;
class Tfilter;

class TinfoWindow : public Twindow {
    Q_OBJECT
public:
    // The fields of the column, top to bottom (separators not counted).
    enum Tfield {
        eIF_SPEC_CAPTION,
        eIF_SPEC,
        eIF_DRIVE,
        eIF_AVAILABLE_CAPTION,
        eIF_AVAILABLE,
        eIF_STATISTICS_CAPTION,
        eIF_LOGGED_FILES_CAPTION,
        eIF_LOGGED_FILES,
        eIF_LOGGED_BYTES_CAPTION,
        eIF_LOGGED_BYTES,
        eIF_MATCHING_FILES_CAPTION,
        eIF_MATCHING_FILES,
        eIF_MATCHING_BYTES_CAPTION,
        eIF_MATCHING_BYTES,
        eIF_TAGGED_FILES_CAPTION,
        eIF_TAGGED_FILES,
        eIF_TAGGED_BYTES_CAPTION,
        eIF_TAGGED_BYTES,
        eIF_COUNT
    };

    explicit TinfoWindow(QWidget* parent);

    // Recomputes the figures and shows them. Without force nothing happens while the
    // window is hidden: the update after it is shown again brings it up to date.
    void update(bool force);
    // A tagged file lost its tag outside the usual commands: takes it off the tagged
    // figures without counting again (only while the window is visible).
    void noteUntagged(const TfileEntry& entry);

    // The text of a field as shown.
    QString fieldText(Tfield field) const;
    QLabel* fieldLabel(Tfield field) const { return fields[field]; }

    // What to count, set by the disk windows.
    Tdisk* disk = nullptr;
    TdirEntry* dir = nullptr;
    const Tfilter* filter = nullptr;  // null counts no matches
    std::int32_t wholeBranch = 0;
    // The figures of the last update; availableBytes is -1 when the free space is unknown.
    std::int64_t availableBytes = -1;
    std::int64_t loggedFiles = 0;
    std::int64_t loggedBytes = 0;
    std::int64_t matchingFiles = 0;
    std::int64_t matchingBytes = 0;
    std::int64_t taggedFiles = 0;
    std::int64_t taggedBytes = 0;

private:
    void buildFields();
    void countDirectory(const TdirEntry& directory);
    void showCount(Tfield field, std::int64_t value);

    std::array<QLabel*, eIF_COUNT> fields{};
};

}  // namespace corvane
