#pragma once

// TinfoWindow: the statistics column on the right of the main screen. It shows the active
// disk window's file specification, the drive with its volume label, the drive's free
// space, and six counts over the files in memory: logged files and bytes, files and bytes
// that pass the filter, tagged files and bytes. The active disk window says what to count
// (a disk, a directory, a filter, whether the directory's whole branch counts); commands
// that change what is counted ask for an update.
//
// An update counts again only when what it counts changed: the scope, the filter, the
// entries of the disk (its changeStamp) or many tags at once. A single tag set or cleared
// adds or takes off one file, so a key in a list of a million files costs no walk. The
// free space is asked of the file system only when the disk or its image changed, or the
// window was shown again, so that a hung network mount cannot stall every key.
//
// Counts, byte totals and the free space are 64-bit: sums of large files do not wrap.

#include "ui/window.h"

#include <array>
#include <cstdint>
#include <string>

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

    // Brings the figures up to date and shows them; force counts and asks for the free
    // space in any case. Without force nothing happens while the window is hidden: the
    // update after it is shown again brings it up to date.
    void update(bool force);
    // One file's tag was set or cleared (its entry already says which): the tagged figures
    // take it on or off when the file is in what is counted, without counting again.
    void noteTagChange(const TfileEntry& entry);
    // The tags of many files changed at once: the next update counts them again.
    void tagsChanged();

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFields();
    void count();
    void countDirectory(const TdirEntry& directory);
    bool countsFile(const TfileEntry& entry) const;
    bool countIsCurrent() const;
    void askFreeSpace();
    void showCount(Tfield field, std::int64_t value);

    std::array<QLabel*, eIF_COUNT> fields{};
    // What the figures were last counted for; countsValid is cleared when they may be out
    // of date (many tags changed, the window shown again).
    bool countsValid = false;
    const Tdisk* countedDisk = nullptr;
    const TdirEntry* countedDir = nullptr;
    std::int32_t countedWholeBranch = 0;
    const Tfilter* countedFilter = nullptr;
    std::string countedSpec;
    std::uint64_t countedStamp = 0;
    // Where the free space was last asked; spaceValid is cleared when the window is shown.
    bool spaceValid = false;
    const Tdisk* spaceDisk = nullptr;
    std::uint64_t spaceStamp = 0;
};

}  // namespace corvane
