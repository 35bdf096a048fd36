#pragma once

// Tprogress: the feedback of long work done on the user-interface thread (logging,
// copying and moving, deleting branches, searching, comparing).
//
// A command creates one around its loop and polls it once per item:
//
//   std::int64_t done = 0;            // what the texts read: declared before the progress
//   QString current;
//   Tprogress progress(this, "Copy Files");
//   progress.setText(0, [&] { return "Copying '" + current + "'"; });
//   progress.setText(1, [&] { return QString("%1 of %2 files").arg(done).arg(count); });
//   for (TfileEntry* file : files) {
//       if (!progress.poll())
//           break;                    // Cancel or Esc: stop before the next item
//       current = nameText(...);
//       progress.setBytes(bytesDone, bytesTotal);
//       ...copy the file...
//       ++done;
//   }
//
// What the user sees:
//
// - From construction to destruction the wait cursor shows (a ThourGlass).
// - Nothing else while the work is short: the window appears only once the work has run
//   for kShowDelayMs. It is centred, titled with the caption, and shows the text lines,
//   a bar when a total is known (bytes when a byte total is given, else items), under it
//   the bytes done of all with the rate and the time left when bytes are given, and the
//   buttons Pause and Cancel.
// - While it is up it is application-modal: input meant for every other window is dropped
//   by Qt (keys, clicks, closing the main window), so no other command can start in the
//   middle of this one. Message boxes and dialogs the loop opens (an overwrite question)
//   stack above it and work as usual.
// - Cancel, Esc or closing the window request a stop. Nothing is interrupted: poll()
//   returns false from then on and the loop ends at its next item, reporting what it
//   stopped as it reports anything else. Enter does nothing: typed out of habit, it must
//   neither stop nor pause the work.
// - Pause, or the key P, holds the work: poll() does not return while the window is
//   paused, until Resume (the same button, or P again) or a stop, so the loop waits at the
//   points where Cancel would end it. Meanwhile the event loop runs: the window repaints,
//   takes Resume, Cancel and Esc, and "Paused" shows left of the buttons. A stop ends the
//   pause, whoever asks for it, and so does the window going with its owner (nothing could
//   resume it then).
//
// The rate and the time left leave paused time out: they are measured on a clock of work
// that stops while the window is paused.
// - The rate is the bytes done over the samples of the last kRateWindowMs (a sample at
//   every refresh), shown once the samples span kRateMinimumSpanMs; the first sample is
//   the first setBytes, so bytes done before the work began (a scan that resumes) are not
//   counted as done now.
// - The time left is the bytes still to go at that rate. It shows only while the rate is
//   steady: it has been known for kSteadySpanMs and every rate measured over that span
//   lies within kSteadyTolerance of the rate now. A steady copy so shows its time left
//   after about two and a half seconds; a change of speed hides it until the new speed
//   has held for a while, instead of foretelling from a rate that is going away.
//
// Cost: the setters only store values, and a text given as a function is called only
// when the window repaints, so they may be called for every item. poll() reads the clock
// and returns at once until a refresh is due; a refresh happens at most every
// kRepaintIntervalMs however often poll() is called. Once the window is up, each refresh
// repaints it and lets Qt process pending events (so Esc, Cancel, Pause and repaints of
// other windows get through); before that, poll() processes nothing.
//
// Work waiting on a helper thread (the byte copying of one large file) keeps polling while
// it waits, reading the helper's count, without the hold: it passes the pause on to the
// helper instead, which holds between its blocks.
//
//   while (copied.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
//       progress.setBytes(base + bytesCopied.load(), bytesTotal);
//       if (!progress.pollWithoutHolding())
//           cancelCopy.store(true);   // the helper sees it and gives up
//       pauseCopy.store(progress.isPaused());
//   }
//
// Nesting: a Tprogress made inside another's loop works on its own (its window, if it
// comes up, stacks above the other's); current() is the innermost. All of it belongs to
// the user-interface thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace corvane {

// Milliseconds of a monotonic clock.
using TprogressClock = std::function<std::int64_t()>;

// Replaces the clock every Tprogress reads (an empty function restores the steady clock)
// and returns the one in force before. Tests drive time with it.
TprogressClock setProgressClock(TprogressClock clock);

// A byte count as the progress window shows it: "999 bytes", "1.50 kB", "12.3 MB",
// "1.00 GB" (decimal units, three significant digits).
QString byteSizeText(std::uint64_t bytes);

// A time left as the progress window shows it: "0:07", "12:34", "1:02:03".
QString timeLeftText(std::int64_t seconds);

// Whether the window offers Pause. A wait that holds nothing of its own (a call on a disk
// that does not answer runs on whatever the window does) offers only Cancel.
enum class TprogressPause { offered, notOffered };

class Tprogress {
public:
    static constexpr std::int64_t kShowDelayMs = 500;
    static constexpr std::int64_t kRepaintIntervalMs = 40;  // at most 25 refreshes a second
    // The rate and the time left (above); times are of work, pauses left out.
    static constexpr std::int64_t kRateWindowMs = 3000;
    static constexpr std::int64_t kRateMinimumSpanMs = 500;
    static constexpr std::int64_t kSteadySpanMs = 2000;
    static constexpr double kSteadyTolerance = 0.2;  // a fifth of the rate, either way

    using TtextSource = std::function<QString()>;

    // owner: the window the command runs for (its screen centres the progress window);
    // caption: the progress window's title, such as "Copy Files".
    Tprogress(QWidget* owner, const QString& caption,
              TprogressPause pause = TprogressPause::offered);
    ~Tprogress();
    Tprogress(const Tprogress&) = delete;
    Tprogress& operator=(const Tprogress&) = delete;

    // Text line `line` (0, 1, 2, ... from the top; lines not set stay empty). A source is
    // called at each refresh of the shown window; it must stay callable until the
    // Tprogress ends.
    void setText(int line, const QString& text);
    void setText(int line, TtextSource source);

    // Items done of all: drive the bar when no byte total is given. A total of 0 means
    // unknown (no bar).
    void setItems(std::int64_t done, std::int64_t total);
    // Bytes done of all: drive the bar, the bytes line, the rate and the time left.
    void setBytes(std::uint64_t done, std::uint64_t total);

    // Once per item: refreshes the window when due and, while it is paused, holds until
    // Resume or a stop. Returns false once a stop was requested.
    bool poll();
    // The same without the hold, for a loop that only waits for work done elsewhere and
    // holds that work itself while isPaused().
    bool pollWithoutHolding();
    // Whether the next poll refreshes: a loop that shows its progress in its own windows
    // too (the current file moving) updates them only then.
    bool refreshDue() const;

    bool stopRequested() const { return stopping; }
    // What Cancel and Esc do; callers and tests may ask for it too.
    void requestStop();

    // Whether the window is paused (Pause, or P).
    bool isPaused() const;

    // Whether the window is up.
    bool isShown() const;
    // The window, once shown; null before.
    QWidget* window() const;

    // The innermost live Tprogress, or null.
    static Tprogress* current();

private:
    class Tstate;

    void refresh(std::int64_t now);
    // What Pause and Resume do. Pausing needs a shown window that offers Pause and no stop
    // requested.
    void pause();
    void resume();
    void holdWhilePaused();

    std::unique_ptr<Tstate> state;
    std::int64_t nextRefresh = 0;
    bool stopping = false;
};

}  // namespace corvane
