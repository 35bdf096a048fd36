#pragma once

// Scanning the file a view shows for the current search, as far as the view needs the
// hits. A short scan is done on the spot, also inside a paint; a long one (a large file,
// a page far from where the last scan stopped) belongs to the key that needs it: it runs
// in steps with the progress window, and Esc or Cancel stops it with the hits found so
// far kept.

#include <cstdint>
#include <functional>

class QWidget;

namespace corvane {

class TfileEntry;
class TsearchContext;
class TsearchNavigator;

// The most a paint scans at once; a longer scan is left to the key that moved the view.
inline constexpr std::int64_t kPaintScanLimit = 1 << 20;
// The bytes scanned between two looks at the progress window.
inline constexpr std::int64_t kHitScanStep = 8 << 20;

// Scans `entry` (a file of `fileSize` bytes) in steps, with the progress window owned by
// `owner`, until `enough` holds for its context of the current search or the whole file
// is scanned. False when the user stopped it; a file that cannot be read ends it with the
// hits known.
bool scanHitsUntil(QWidget* owner, TsearchNavigator& navigator, TfileEntry& entry,
                   std::int64_t fileSize, const std::function<bool(const TsearchContext&)>& enough);

// Before a page is painted: the hits of the current search up to `end`, with the
// progress window when that takes long.
void scanHitsBefore(QWidget* owner, TsearchNavigator& navigator, TfileEntry& entry,
                    std::int64_t fileSize, std::int64_t end);

// Inside a paint: the hits up to `offset`, unless that is a long scan.
void scanHitsInPaint(TsearchNavigator& navigator, TfileEntry& entry, std::int64_t offset);

}  // namespace corvane
