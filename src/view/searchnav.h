#pragma once

// Hit navigation for the text and binary views: the next hit after a position (SPACE,
// and the view's top after a new search), the previous hit before one (BACKSPACE), and
// the answers when there is none. It scans through the engine as far as it must and
// tells the view where to go; the view scrolls and shows the message, if any, in a box
// captioned kSearchResultsCaption with the information icon.

#include "model/searchcontext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class TfileEntry;
class TsearchScanner;

inline constexpr std::string_view kSearchResultsCaption = "Search Results";
inline constexpr std::string_view kLastHitInFile = "Last hit in file.";
inline constexpr std::string_view kNoHitsInFile = "No hits in file.";
inline constexpr std::string_view kFirstHitInFile = "First hit in file.";
// In place of "Last hit in file." and "No hits in file." when a line of the file was too
// long for the regular expression: the file is not known to hold no further hit.
inline constexpr std::string_view kLineTooLongInFile = "Line too long to search in file.";

// What a step came to: a hit to scroll to, or one of the messages.
enum TsearchStep { eSS_FOUND, eSS_LAST_HIT, eSS_NO_HITS, eSS_FIRST_HIT, eSS_LINE_TOO_LONG };

struct TsearchStepResult {
    TsearchStep step = eSS_NO_HITS;
    TsearchHit hit;  // eSS_FOUND: the hit to scroll to

    // The text to show, empty for eSS_FOUND.
    std::string_view message() const;
};

// The unit of a view's positions: the text view counts lines (a hit is after x when its
// line > x), the binary view bytes (after x when its offset >= x).
enum TsearchUnit { eSU_LINES, eSU_BYTES };

class TsearchNavigator {
public:
    TsearchNavigator(TsearchScanner& scanner, TsearchUnit unit) : engine(&scanner), unit(unit) {}

    // Forgets the hit cursor; for a view that shows another file.
    void reset();

    // Scans the file at least up to `targetOffset` (before painting that far); the hit
    // cursor is rebuilt when a scan ran. Returns what TsearchScanner::scanFile returned.
    int scanTo(const std::string& hostPath, TsearchContext*& context, std::int64_t targetOffset);

    // The first hit after `base`, scanning further as long as the file may hold one. A
    // file that cannot be read is answered once, from the hits known, never in a loop.
    TsearchStepResult next(const std::string& hostPath, TsearchContext*& context,
                           std::int64_t base);

    // The last hit before `base` among the hits already found; when there is none the
    // cursor goes back to the first hit and the answer is eSS_FIRST_HIT.
    TsearchStepResult previous(TsearchContext* context, std::int64_t base);

    // Puts the cursor on the first hit at or after `base` (not before it), or on the
    // first hit when there is none; the view does this before it paints from `base`.
    // Returns the cursor's index, the number of hits when there is no hit at all.
    std::size_t placeAt(const TsearchContext* context, std::int64_t base);

    // The same for a file entry of the image: its host path and its pSearchContext.
    int scanTo(TfileEntry& entry, std::int64_t targetOffset);
    TsearchStepResult next(TfileEntry& entry, std::int64_t base);
    TsearchStepResult previous(TfileEntry& entry, std::int64_t base);

    // Whether the cursor stands on a hit of the current search, and which.
    bool hasCursor(const TsearchContext* context) const;
    std::optional<TsearchHit> currentHit(const TsearchContext* context) const;

    // Where a view puts its top so that a hit found by previous() ends on the page's
    // last line or row: the text view in lines, the binary view in bytes (16 a row).
    static std::int64_t textTopEndingAt(const TsearchHit& hit, std::int64_t pageHeight);
    static std::int64_t binaryTopEndingAt(const TsearchHit& hit, std::int64_t pageHeight);

private:
    bool isAfter(const TsearchHit& hit, std::int64_t base) const;
    bool isBefore(const TsearchHit& hit, std::int64_t base) const;
    // The index of the first hit after `base`, and of the first hit not before it; the
    // hits are in ascending order, so both are found by binary search.
    std::size_t firstAfter(const TsearchContext& context, std::int64_t base) const;
    std::size_t firstNotBefore(const TsearchContext& context, std::int64_t base) const;
    void makeCursor(const TsearchContext* context);

    TsearchScanner* engine;
    TsearchUnit unit;
    // The cursor: the context it walks, the search it was made under and the index of
    // the current hit (the number of hits stands beyond the last).
    const TsearchContext* cursorContext = nullptr;
    std::uint64_t cursorGeneration = 0;
    std::size_t current = 0;
};

}  // namespace corvane
