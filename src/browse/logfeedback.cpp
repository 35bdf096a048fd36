/*
 * Drives the progress window and the closing messages of one logging run. The constructor opens
 * the window with texts that read `totals`; `advance` refreshes these counts and passes back
 * whether to go on. Either `listingGivenUp` or `finish` takes the window down before a message box
 * appears, and `givenUp` keeps the user from being told twice.
 */
#include "browse/logfeedback.h"

#include "model/fileent.h"
#include "platform/ascii.h"
#include "ui/dialogs.h"
#include "ui/nametext.h"

namespace corvane {

namespace {

QString count(std::uint64_t value)
{
    // The padding to 18 places is trimmed again, so only the grouped digits remain.
    return QString::fromStdString(formatGroupedNumber(static_cast<std::int64_t>(value), 18)).trimmed();
}

}  // namespace

TlogFeedback::TlogFeedback(QWidget* logOwner, std::string_view path)
    : owner(logOwner), shownPath(nameText(upperAscii(path)))
{
    progress.emplace(logOwner, QStringLiteral("Logging"));
    progress->setText(0, QStringLiteral("Reading '") + shownPath + QStringLiteral("'"));
    progress->setText(1, [this] {
        return count(totals.directories) + QStringLiteral(" directories and ") +
               count(totals.files) + QStringLiteral(" files read");
    });
}

bool TlogFeedback::advance(const TlogCounts& counts)
{
    totals = counts;
    // Once the window has been closed by `listingGivenUp`, this answers true, so a logging that
    // carries on is not stopped from here.
    return !progress || progress->poll();
}

void TlogFeedback::listingGivenUp(std::string_view path, std::string_view operation)
{
    givenUp = true;
    progress.reset();
    messageBox(owner,
               QStringLiteral("Unable to read '") + nameText(upperAscii(path)) +
                   QStringLiteral("'.\nThe drive does not answer."),
               QString::fromLatin1(operation.data(), static_cast<qsizetype>(operation.size())), eMI_STOP);
}

void TlogFeedback::finish(int result)
{
    progress.reset();
    // A nonzero result means there was no stop to report.
    if (result != 0 || givenUp)
        return;
    messageBox(owner,
               QStringLiteral("Logging of '") + shownPath + QStringLiteral("' stopped after ") +
                   count(totals.directories) + QStringLiteral(" directories and ") +
                   count(totals.files) +
                   QStringLiteral(" files.\nThe directories not read are marked \"+\"."),
               QStringLiteral("Logging Stopped"), eMI_INFORMATION);
}

}  // namespace corvane
