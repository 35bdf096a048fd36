/*
 * Shows how far a long piece of work has come, driven by the work itself calling poll. The setters
 * just store figures in Tstate; when a refresh is due, it samples the rate, fills the window and
 * processes events. Clicks handled there call back into pause, resume or requestStop, so these run
 * inside the caller's own poll. poll then holds the caller while paused, and false from it tells
 * the work to stop. All times come from one replaceable clock.
 */
#include "ui/progress.h"

#include "ui/dialogs.h"
#include "ui/hourglass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The width of the text lines, in average characters.
constexpr int kTextColumns = 60;

TprogressClock& clockInForce()
{
    static TprogressClock clock;
    return clock;
}

// An empty clock means the steady clock, which does not jump when the system time is set.
std::int64_t now()
{
    if (const TprogressClock& clock = clockInForce())
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Not owned: the constructor appends and the destructor erases, so the newest progress still alive
// is last, which is what current returns.
std::vector<Tprogress*> liveProgress;

// The progress window: the text lines, the bar, the bytes line, what holds the work
// ("Paused"), Pause and Cancel. Every way of closing it (Cancel, Esc, the window's close
// button) asks for a stop instead.
class TprogressWindow : public QDialog {
public:
    TprogressWindow(QWidget* owner, const QString& caption, TprogressPause pause,
                    std::function<void()> stop, std::function<void()> togglePause)
        : QDialog(owner != nullptr ? owner->window() : nullptr), stop(std::move(stop))
    {
        setWindowTitle(caption);
        // Events are processed while the work runs, so the other windows must be kept from taking
        // input and starting something else.
        setWindowModality(Qt::ApplicationModal);
        textWidth = fontMetrics().averageCharWidth() * kTextColumns;
        layout = new QVBoxLayout(this);
        bar = new QProgressBar(this);
        // The same scale as permilleOf, 1000 being complete.
        bar->setRange(0, 1000);
        bar->setFixedWidth(textWidth);
        bar->hide();
        bytesLine = new QLabel(this);
        bytesLine->setFixedWidth(textWidth);
        bytesLine->hide();
        holdLine = new QLabel(QStringLiteral("Paused"), this);
        holdLine->hide();
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(holdLine);
        buttons->addStretch();
        if (pause == TprogressPause::offered) {
            pauseButton = makeButton(QStringLiteral("Pause"));
            buttons->addWidget(pauseButton);
            connect(pauseButton, &QPushButton::clicked, this, std::move(togglePause));
        }
        cancel = makeButton(QStringLiteral("Cancel"));
        buttons->addWidget(cancel);
        layout->addWidget(bar);
        layout->addWidget(bytesLine);
        layout->addLayout(buttons);
        // The window follows the size its contents ask for, as lines are added and the bar or
        // bytes line comes and goes.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // this->stop is the member; the constructor's parameter of the same name has already been
        // moved from.
        connect(cancel, &QPushButton::clicked, this, [this] { this->stop(); });
    }

    void setLines(const std::vector<QString>& texts)
    {
        // Labels are added but not taken away. The text lines fill the first places of the layout,
        // so with two present the third goes in at 2, pushing the bar down.
        while (lines.size() < texts.size()) {
            auto* label = new QLabel(this);
            label->setFixedWidth(textWidth);
            layout->insertWidget(static_cast<int>(lines.size()), label);
            lines.push_back(label);
        }
        for (std::size_t index = 0; index < texts.size(); ++index)
            lines[index]->setText(fontMetrics().elidedText(texts[index], Qt::ElideMiddle,
                                                           textWidth));
    }

    // permille < 0 hides the bar.
    void setBar(int permille)
    {
        bar->setVisible(permille >= 0);
        if (permille >= 0)
            bar->setValue(permille);
    }

    void setBytesLine(const QString& text)
    {
        bytesLine->setVisible(!text.isEmpty());
        bytesLine->setText(text);
    }

    void showPaused(bool paused)
    {
        holdLine->setVisible(paused);
        if (pauseButton != nullptr)
            pauseButton->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    }

    void showStopping()
    {
        cancel->setEnabled(false);
        if (pauseButton != nullptr)
            pauseButton->setEnabled(false);
    }

protected:
    // QDialog calls this for Esc. The base version is left out because it would hide the window
    // while the work still runs.
    void reject() override { stop(); }

    void closeEvent(QCloseEvent* event) override
    {
        // An ignored close event leaves the window open until the progress is destroyed.
        event->ignore();
        stop();
    }

    // P (with Shift or Caps Lock too) does what the Pause button does.
    void keyPressEvent(QKeyEvent* event) override
    {
        constexpr Qt::KeyboardModifiers kCommandModifiers =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (event->key() != Qt::Key_P || (event->modifiers() & kCommandModifiers) != 0) {
            // Needed for Esc, which QDialog turns into a call of reject.
            QDialog::keyPressEvent(event);
            return;
        }
        // Auto-repeat is left out, or holding P down would switch between paused and running.
        if (pauseButton != nullptr && pauseButton->isEnabled() && !event->isAutoRepeat())
            pauseButton->click();
    }

private:
    QPushButton* makeButton(const QString& text)
    {
        auto* button = new QPushButton(text, this);
        // Enter typed out of habit must not stop or pause the work: only a click or a key
        // of its own does.
        button->setAutoDefault(false);
        // Without the keyboard focus the button does not react to Space either.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }

    std::function<void()> stop;
    int textWidth = 0;
    QVBoxLayout* layout = nullptr;
    std::vector<QLabel*> lines;
    QProgressBar* bar = nullptr;
    QLabel* bytesLine = nullptr;
    QLabel* holdLine = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* cancel = nullptr;
};

struct TbyteSample {
    std::int64_t time;
    std::uint64_t bytes;
};

struct TrateSample {
    std::int64_t time;
    double bytesPerSecond;
};

// The rate of the work over its recent samples, and whether it holds steady enough to
// foretell the time left. Times are of work: the caller leaves paused time out.
class TrateMeter {
public:
    void sample(std::int64_t time, std::uint64_t bytes)
    {
        samples.push_back({time, bytes});
        // Looks at the second sample, so that the first stays the newest one that is at least a
        // full window old. With the window's edge at 500 and samples at 0, 400 and 600, the 0 goes
        // and the 400 stays.
        while (samples.size() > 2 && samples[1].time <= time - Tprogress::kRateWindowMs)
            samples.pop_front();
        const TbyteSample& first = samples.front();
        const std::int64_t span = time - first.time;
        // Over too short a span the figure would jump about, so the earlier rate, or "unknown",
        // stays.
        if (span < Tprogress::kRateMinimumSpanMs)
            return;
        // A count that went back gives 0; the unsigned subtraction would wrap round to a huge
        // rate.
        current = bytes <= first.bytes
                      ? 0
                      : static_cast<double>(bytes - first.bytes) * 1000.0 / static_cast<double>(span);
        rates.push_back({time, current});
        while (rates.size() > 2 && rates[1].time <= time - Tprogress::kSteadySpanMs)
            rates.pop_front();
    }

    bool started() const { return !samples.empty(); }

    // Bytes per second; negative while unknown.
    double rate() const { return current; }

    bool steady() const
    {
        // Testing current first also guards rates.back(): a rate is stored whenever current is
        // set, so a positive current means the deque is not empty. The rates must also reach back
        // over the whole steady span.
        if (current <= 0 || rates.back().time - rates.front().time < Tprogress::kSteadySpanMs)
            return false;
        // The tolerance is a share of the current rate, so fast and slow work are judged alike.
        const double tolerance = Tprogress::kSteadyTolerance * current;
        return std::all_of(rates.begin(), rates.end(), [&](const TrateSample& measured) {
            return std::abs(measured.bytesPerSecond - current) <= tolerance;
        });
    }

private:
    std::deque<TbyteSample> samples;
    std::deque<TrateSample> rates;  // each rate measured, back to kSteadySpanMs ago
    // Negative until a first rate is measured; 0 is a real rate, that of work standing still.
    double current = -1;
};

int permilleOf(std::uint64_t done, std::uint64_t total)
{
    // Also catches a total of 0, which must not reach the division.
    if (done >= total)
        return 1000;
    // The floating-point product cannot wrap as a 64-bit one could for very large counts. The
    // result is cut, not rounded: 1,999 of 2,000 gives 999, not yet 1000.
    return static_cast<int>(static_cast<long double>(done) * 1000 / total);
}

}  // namespace

class Tprogress::Tstate {
public:
    QWidget* owner = nullptr;
    QString caption;
    TprogressPause pauseOffer = TprogressPause::offered;
    std::int64_t start = 0;
    ThourGlass hourGlass;
    std::vector<TtextSource> texts;
    std::int64_t itemsDone = 0;
    std::int64_t itemsTotal = 0;
    bool bytesGiven = false;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    TrateMeter meter;
    bool paused = false;
    std::int64_t pausedSince = 0;
    std::int64_t pausedBefore = 0;  // the time of the pauses that ended
    // Guarded: the window is a child of the owner's, which could go first.
    QPointer<TprogressWindow> window;

    // The clock of work: it stands still while paused.
    std::int64_t workTime(std::int64_t time) const
    {
        // With a pause from 5000 to 8000, the result stands at 5000 throughout the pause; at 9000
        // it is 9000 - 3000 = 6000. The rate therefore does not sink because of a pause.
        return (paused ? pausedSince : time) - pausedBefore;
    }

    // False when there was no pause to end.
    bool endPause()
    {
        if (!paused)
            return false;
        paused = false;
        pausedBefore += now() - pausedSince;
        return true;
    }

    // Builds up as much as is known. With 1,500,000 of 3,000,000 bytes done at a steady 500,000 a
    // second it reads "1.50 MB of 3.00 MB, 500 kB/s, 0:03 left".
    QString bytesLine() const
    {
        if (!bytesGiven)
            return {};
        QString text = byteSizeText(bytesDone);
        if (bytesTotal > 0)
            text += QStringLiteral(" of ") + byteSizeText(bytesTotal);
        const double perSecond = meter.rate();
        if (paused || perSecond < 0)
            return text;
        text += QStringLiteral(", ") +
                byteSizeText(static_cast<std::uint64_t>(perSecond)) + QStringLiteral("/s");
        // steady implies a rate above 0, so the division below is sound. Rounding up keeps the
        // time from reading 0:00 while bytes remain.
        if (meter.steady() && bytesTotal > bytesDone) {
            const double seconds = static_cast<double>(bytesTotal - bytesDone) / perSecond;
            text += QStringLiteral(", ") +
                    timeLeftText(static_cast<std::int64_t>(std::ceil(seconds))) +
                    QStringLiteral(" left");
        }
        return text;
    }

    int barPermille() const
    {
        // Bytes take precedence over items when their total is known; with neither total the -1
        // hides the bar.
        if (bytesGiven && bytesTotal > 0)
            return permilleOf(bytesDone, bytesTotal);
        if (itemsTotal > 0)
            return permilleOf(static_cast<std::uint64_t>(std::max<std::int64_t>(itemsDone, 0)),
                              static_cast<std::uint64_t>(itemsTotal));
        return -1;
    }

    // Samples the bytes (unless paused) and shows the state of the work.
    void fill(std::int64_t time)
    {
        // Comes before bytesLine, which reads the rate measured here. The window must exist when
        // fill is called.
        if (bytesGiven && !paused)
            meter.sample(workTime(time), bytesDone);
        std::vector<QString> lines;
        lines.reserve(texts.size());
        for (const TtextSource& source : texts)
            lines.push_back(source ? source() : QString());
        window->setLines(lines);
        window->setBar(barPermille());
        window->setBytesLine(bytesLine());
    }
};

TprogressClock setProgressClock(TprogressClock clock)
{
    // Hands back the clock that was in force, so that a caller can put it back later.
    return std::exchange(clockInForce(), std::move(clock));
}

QString byteSizeText(std::uint64_t bytes)
{
    if (bytes < 1000)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte")
                                                    : QStringLiteral(" bytes"));
    static const std::array<const char*, 6> units = {"kB", "MB", "GB", "TB", "PB", "EB"};
    // Three significant digits; rounding comes before the choice of unit, so that
    // 999,999 bytes reads "1.00 MB" and not "1000 kB".
    const auto decimalsFor = [](double value) { return value < 10 ? 2 : value < 100 ? 1 : 0; };
    const auto rounded = [&](double value) {
        const double scale = std::pow(10.0, decimalsFor(value));
        return std::round(value * scale) / scale;
    };
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // The last unit is enough for 64 bits: the largest count is about 18.4 EB.
    while (rounded(value) >= 1000 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // Rounded before the decimals are chosen: 9,996 bytes become 10.0, which takes one decimal,
    // and read "10.0 kB", not "10.00 kB".
    value = rounded(value);
    return QString::number(value, 'f', decimalsFor(value)) + QLatin1Char(' ') +
           QLatin1String(units[unit]);
}

// 65 seconds read "1:05" and 3,725 read "1:02:05". The leading figure is not padded, and negative
// times count as 0.
QString timeLeftText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + secondsText;
    return QString::number(hours) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char(':') +
           secondsText;
}

Tprogress::Tprogress(QWidget* owner, const QString& caption, TprogressPause pause)
    : state(std::make_unique<Tstate>())
{
    state->owner = owner;
    state->caption = caption;
    state->pauseOffer = pause;
    state->start = now();
    // No refresh falls due before the delay is over, so short work ends without a window.
    nextRefresh = state->start + kShowDelayMs;
    liveProgress.push_back(this);
}

Tprogress::~Tprogress()
{
    std::erase(liveProgress, this);
    // The QPointer is null if the window has already gone with its owner, and deleting null does
    // nothing. Otherwise the window's destroyed handler runs here and uses state, which still
    // exists during the destructor's body.
    delete state->window.data();
}

void Tprogress::setText(int line, const QString& text)
{
    setText(line, [text] { return text; });
}

void Tprogress::setText(int line, TtextSource source)
{
    if (line < 0)
        return;
    const auto index = static_cast<std::size_t>(line);
    // Lines skipped over get an empty source, which fill shows as an empty line.
    if (state->texts.size() <= index)
        state->texts.resize(index + 1);
    state->texts[index] = std::move(source);
}

void Tprogress::setItems(std::int64_t done, std::int64_t total)
{
    state->itemsDone = done;
    state->itemsTotal = total;
}

void Tprogress::setBytes(std::uint64_t done, std::uint64_t total)
{
    // The rate counts from the bytes done when they were first given.
    if (!state->meter.started())
        state->meter.sample(state->workTime(now()), done);
    state->bytesGiven = true;
    state->bytesDone = done;
    state->bytesTotal = total;
}

bool Tprogress::refreshDue() const { return now() >= nextRefresh; }

bool Tprogress::poll()
{
    // Has to come first: the click on Pause arrives while the refresh processes events, so paused
    // is tested afterwards.
    pollWithoutHolding();
    if (state->paused)
        holdWhilePaused();
    return !stopping;
}

bool Tprogress::pollWithoutHolding()
{
    const std::int64_t time = now();
    if (time >= nextRefresh)
        refresh(time);
    return !stopping;
}

void Tprogress::refresh(std::int64_t time)
{
    // Set before events are processed, so a handler that polls again within the interval does not
    // start a refresh inside this one.
    nextRefresh = time + kRepaintIntervalMs;
    if (state->window == nullptr) {
        if (time - state->start < kShowDelayMs ||
            qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return;
        state->window = new TprogressWindow(state->owner, state->caption, state->pauseOffer,
                                            [this] { requestStop(); },
                                            [this] { isPaused() ? resume() : pause(); });
        // A window that goes with its owner can no longer resume: the pause ends with it.
        QObject::connect(state->window, &QObject::destroyed, [this] { state->endPause(); });
        // The stop may have been requested before there was a window to show it.
        if (stopping)
            state->window->showStopping();
        // Filled before it is sized, and sized before it is centred, so that the window first
        // appears with its real contents and in its place.
        state->fill(time);
        state->window->adjustSize();
        centreOnScreen(*state->window);
        state->window->show();
        state->window->raise();
        state->window->activateWindow();
    } else {
        state->fill(time);
    }
    // Paints the new figures and delivers clicks and keys; paused and stopping may have changed
    // when it returns.
    QCoreApplication::processEvents();
}

// Sleeps between events instead of spinning. The caller's work stands still inside poll for the
// whole pause.
void Tprogress::holdWhilePaused()
{
    // Resume, a stop and the window's end are events (or come from them).
    while (state->paused)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Tprogress::requestStop()
{
    // Set before resume, since pause refuses once stopping is set. Ending the pause lets
    // holdWhilePaused return, so that poll can report the stop.
    stopping = true;
    resume();
    if (state->window != nullptr)
        state->window->showStopping();
}

bool Tprogress::isPaused() const { return state->paused; }

void Tprogress::pause()
{
    // Without a window there would be no button to resume with, and poll would hold the work for
    // good.
    if (state->paused || stopping || state->pauseOffer != TprogressPause::offered ||
        state->window == nullptr)
        return;
    state->paused = true;
    state->pausedSince = now();
    state->window->showPaused(true);
    // Rewritten at once to drop the rate and the time left, because no refresh comes while poll is
    // holding.
    state->window->setBytesLine(state->bytesLine());
}

void Tprogress::resume()
{
    // endPause stands first so that the pause ends even when there is no window to update.
    if (state->endPause() && state->window != nullptr)
        state->window->showPaused(false);
}

bool Tprogress::isShown() const { return state->window != nullptr && state->window->isVisible(); }

QWidget* Tprogress::window() const { return state->window; }

Tprogress* Tprogress::current() { return liveProgress.empty() ? nullptr : liveProgress.back(); }

}  // namespace corvane
