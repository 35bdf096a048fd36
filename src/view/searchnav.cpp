/*
 * Steps a cursor through the hits of a file and answers with a hit or a reason why there is none.
 * next() has the engine scan further when the known hits do not reach past the position, while
 * previous() looks just at hits already found. The cursor holds as long as the context, the
 * engine's generation and the current search still match, so the methods test hasCursor() before
 * they rely on it. Lines and byte offsets share the same code, with isAfter() and isBefore()
 * choosing the comparison by `unit`.
 */
#include "view/searchnav.h"

#include "view/search.h"

#include "model/fileent.h"

#include <algorithm>

namespace corvane {

std::string_view TsearchStepResult::message() const
{
    switch (step) {
    case eSS_LAST_HIT:
        return kLastHitInFile;
    case eSS_NO_HITS:
        return kNoHitsInFile;
    case eSS_FIRST_HIT:
        return kFirstHitInFile;
    case eSS_LINE_TOO_LONG:
        return kLineTooLongInFile;
    default:
        return {};
    }
}

namespace {
TsearchStepResult answer(TsearchStep step)
{
    TsearchStepResult result;
    result.step = step;
    return result;
}

TsearchStepResult found(const TsearchHit& hit)
{
    TsearchStepResult result;
    result.step = eSS_FOUND;
    result.hit = hit;
    return result;
}
}  // namespace

// Clearing the context pointer is enough, since hasCursor() fails without it; next() uses this to
// force another scan.
void TsearchNavigator::reset()
{
    cursorContext = nullptr;
}

// The pointers are compared first, so the context is dereferenced only when it is not null and is
// the one the cursor was made for.
bool TsearchNavigator::hasCursor(const TsearchContext* context) const
{
    // A cursor made under an earlier search may point into a context that was replaced.
    return cursorContext && cursorContext == context &&
           cursorGeneration == engine->generation() && engine->isCurrentSearch(*context);
}

std::optional<TsearchHit> TsearchNavigator::currentHit(const TsearchContext* context) const
{
    // `current` may equal size(), which stands for no hit.
    if (!hasCursor(context) || current >= context->size())
        return std::nullopt;
    return (*context)[current];
}

// A null context is accepted and leaves the navigator without a cursor.
void TsearchNavigator::makeCursor(const TsearchContext* context)
{
    cursorContext = context;
    cursorGeneration = engine->generation();
    current = 0;
}

bool TsearchNavigator::isAfter(const TsearchHit& hit, std::int64_t base) const
{
    return unit == eSU_LINES ? hit.line > base : hit.offset >= base;
}

bool TsearchNavigator::isBefore(const TsearchHit& hit, std::int64_t base) const
{
    return unit == eSU_LINES ? hit.line < base : hit.offset < base;
}

std::size_t TsearchNavigator::firstAfter(const TsearchContext& context, std::int64_t base) const
{
    return context.firstWhere([&](const TsearchHit& hit) { return isAfter(hit, base); });
}

std::size_t TsearchNavigator::firstNotBefore(const TsearchContext& context,
                                             std::int64_t base) const
{
    return context.firstWhere([&](const TsearchHit& hit) { return !isBefore(hit, base); });
}

std::size_t TsearchNavigator::placeAt(const TsearchContext* context, std::int64_t base)
{
    if (!hasCursor(context))
        makeCursor(context);
    if (!context)
        return 0;
    current = firstNotBefore(*context, base);
    // Without hits, `current` stays at size(), which is 0, and currentHit() then gives nothing.
    if (current == context->size() && !context->empty())
        current = 0;
    return current;
}

int TsearchNavigator::scanTo(const std::string& hostPath, TsearchContext*& context,
                             std::int64_t targetOffset)
{
    const int result = engine->scanFile(hostPath, context, false, targetOffset);
    // The scan gets the context by reference and may change the pointer, so the cursor is made
    // from its value afterwards. When nothing was scanned, the old cursor stays.
    if (result != TsearchScanner::eSR_NOTHING)
        makeCursor(context);
    return result;
}

TsearchStepResult TsearchNavigator::next(const std::string& hostPath, TsearchContext*& context,
                                         std::int64_t base)
{
    bool unreadable = false;
    for (;;) {
        // A missing cursor is the loop's signal to scan. A round without a fitting hit either ends
        // in an answer or drops the cursor, which brings the next scan.
        if (!hasCursor(context)) {
            unreadable = engine->scanFile(hostPath, context, true, 0) == TsearchScanner::eSR_FAILED;
            makeCursor(context);
        }
        if (!context)
            return answer(eSS_NO_HITS);
        const std::size_t target = firstAfter(*context, base);
        if (target < context->size()) {
            current = target;
            return found((*context)[target]);
        }
        // A failed scan need not leave the context complete, so without `unreadable` the loop
        // could scan the same file again and again.
        if (context->complete || unreadable) {
            if (context->lineTooLong)
                return answer(eSS_LINE_TOO_LONG);
            return answer(context->empty() ? eSS_NO_HITS : eSS_LAST_HIT);
        }
        reset();  // scan further
    }
}

TsearchStepResult TsearchNavigator::previous(TsearchContext* context, std::int64_t base)
{
    // Hits found by any scan of the current search count, also one the view did not
    // make itself (the search over the tagged files).
    if (!hasCursor(context) && context && engine->isCurrentSearch(*context))
        makeCursor(context);
    if (!hasCursor(context) || context->empty())
        return answer(eSS_NO_HITS);
    const std::size_t notBefore = firstNotBefore(*context, base);
    if (notBefore == 0) {
        current = 0;
        return answer(eSS_FIRST_HIT);
    }
    current = notBefore - 1;
    return found((*context)[current]);
}

int TsearchNavigator::scanTo(TfileEntry& entry, std::int64_t targetOffset)
{
    return scanTo(entry.hostPath(), entry.pSearchContext, targetOffset);
}

TsearchStepResult TsearchNavigator::next(TfileEntry& entry, std::int64_t base)
{
    return next(entry.hostPath(), entry.pSearchContext, base);
}

TsearchStepResult TsearchNavigator::previous(TfileEntry& entry, std::int64_t base)
{
    return previous(entry.pSearchContext, base);
}

std::int64_t TsearchNavigator::textTopEndingAt(const TsearchHit& hit, std::int64_t pageHeight)
{
    return std::max<std::int64_t>(0, hit.line - pageHeight + 1);
}

std::int64_t TsearchNavigator::binaryTopEndingAt(const TsearchHit& hit, std::int64_t pageHeight)
{
    // Takes the offset just past the hit down to its row: offset 256 and length 4 give row 256,
    // and with 10 rows the top is 256 - 144 = 112.
    const std::int64_t endRow = (hit.offset + hit.length) / 16 * 16;
    return std::max<std::int64_t>(0, endRow - 16 * (pageHeight - 1));
}

}  // namespace corvane
