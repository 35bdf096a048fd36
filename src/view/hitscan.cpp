/*
 * Moves a file's search scan forward through the navigator, in steps for a key and in a single
 * call for a paint. The functions learn how far the scan has come from the entry's search context,
 * which counts only while it belongs to the scanner's current search.
 */
#include "view/hitscan.h"

#include "model/fileent.h"
#include "ui/nametext.h"
#include "ui/progress.h"
#include "view/search.h"
#include "view/searchnav.h"

#include <memory>

namespace corvane {

bool scanHitsUntil(QWidget* owner, TsearchNavigator& navigator, TfileEntry& entry,
                   std::int64_t fileSize, const std::function<bool(const TsearchContext&)>& enough)
{
    TsearchScanner& scanner = TsearchScanner::instance();
    if (!scanner.hasSearch())
        return true;
    std::unique_ptr<Tprogress> progress;
    for (;;) {
        const TsearchContext* context = entry.pSearchContext;
        const bool current = context != nullptr && scanner.isCurrentSearch(*context);
        // Tested before the progress window is made, so a view whose hits are already known opens
        // none.
        if (current && (context->complete || enough(*context)))
            return true;
        const std::int64_t from = current ? context->resumeOffset : 0;
        if (!progress) {
            progress = std::make_unique<Tprogress>(owner, QStringLiteral("Search"));
            progress->setText(0, QStringLiteral("Searching '") + nameText(entry.fullPath()) +
                                     QStringLiteral("'"));
        }
        progress->setBytes(std::uint64_t(from), std::uint64_t(fileSize));
        if (!progress->poll())
            return false;
        // A scan resumed at 20 MiB asks for the hits up to 28 MiB.
        if (navigator.scanTo(entry, from + kHitScanStep) == TsearchScanner::eSR_FAILED)
            return true;
    }
}

void scanHitsBefore(QWidget* owner, TsearchNavigator& navigator, TfileEntry& entry,
                    std::int64_t fileSize, std::int64_t end)
{
    if (!TsearchScanner::instance().hasSearch())
        return;
    scanHitsUntil(owner, navigator, entry, fileSize,
                  [end](const TsearchContext& context) { return context.resumeOffset >= end; });
}

void scanHitsInPaint(TsearchNavigator& navigator, TfileEntry& entry, std::int64_t offset)
{
    const TsearchScanner& scanner = TsearchScanner::instance();
    const TsearchContext* context = entry.pSearchContext;
    // The distance counts from where the scan stopped: with resumeOffset at 5 MiB an offset of 6
    // MiB is still scanned, one byte more is not.
    if (scanner.hasSearch() && context != nullptr && scanner.isCurrentSearch(*context) &&
        !context->complete && offset - context->resumeOffset > kPaintScanLimit)
        return;
    navigator.scanTo(entry, offset);
}

}  // namespace corvane
