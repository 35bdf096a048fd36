#pragma once

// TlogFeedback: what the user sees while a logging runs. Handed to the logging as its
// progress, it shows the wait cursor at once and, once the work has taken half a second, a
// small "Logging" window that counts the directories and files read, repainted a few times
// a second. Esc or Cancel there stops the logging once the directory being read is
// complete; `finish` then tells the user what the stop left unread. The same window serves
// while the logging waits for a file system: Esc there gives the wait up, and the user is
// told at once that the directory could not be read.
//
//   TlogFeedback feedback(this, dir->path);
//   feedback.finish(dir->log(0x6, &feedback));

#include <QString>

#include <optional>
#include <string_view>

#include "model/logprogress.h"
#include "ui/progress.h"

class QWidget;

namespace corvane {

class TlogFeedback final : public TlogProgress {
public:
    // `owner`: the window the logging runs for; `path`: what is logged, in the image's form
    // ('c:\work').
    TlogFeedback(QWidget* owner, std::string_view path);

    bool advance(const TlogCounts& counts) override;
    void listingGivenUp(std::string_view path, std::string_view operation) override;

    // After the logging, which returned `result`: closes the window and, when the logging
    // was stopped (and not given up, which was told already), says so.
    void finish(int result);

    const TlogCounts& counts() const { return totals; }

private:
    QWidget* owner;
    QString shownPath;
    TlogCounts totals;  // read by the window's texts, so made before it
    bool givenUp = false;
    std::optional<Tprogress> progress;
};

}  // namespace corvane
