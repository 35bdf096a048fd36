// The progress window of long work: when it appears, how often it repaints, how it
// stops and pauses, what it shows, and that nothing else takes input while it is up.

#include "support/keysender.h"
#include "ui/dialogs.h"
#include "ui/hourglass.h"
#include "ui/keylayer.h"
#include "ui/progress.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

namespace corvane {
namespace {

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = setProgressClock([this] { return clock; });
    }
    void TearDown() override { setProgressClock(previous); }

    // Moves the clock on to `ms` after the start and polls once.
    bool pollAt(Tprogress& progress, std::int64_t ms)
    {
        clock = start + ms;
        return progress.poll();
    }

    // Brings a progress window up.
    void showNow(Tprogress& progress) { ASSERT_TRUE(pollAt(progress, Tprogress::kShowDelayMs)); }

    static QStringList visibleTexts(const Tprogress& progress)
    {
        QStringList texts;
        for (const QLabel* label : progress.window()->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts << label->text();
        }
        return texts;
    }

    static QPushButton* button(const Tprogress& progress, const QString& text)
    {
        for (QPushButton* found : progress.window()->findChildren<QPushButton*>()) {
            if (found->text() == text)
                return found;
        }
        return nullptr;
    }
    static QPushButton* cancelButton(const Tprogress& progress)
    {
        return button(progress, QStringLiteral("Cancel"));
    }

    // P as the user types it, with Shift or Caps Lock ("P") or without ("p").
    static void typeP(const Tprogress& progress, bool capital = true)
    {
        test::sendKey(*progress.window(), Qt::Key_P, capital ? Qt::ShiftModifier : Qt::NoModifier,
                      capital ? QStringLiteral("P") : QStringLiteral("p"));
    }

    // Runs `action` inside the next poll's hold. Should the action not end the hold, the
    // work is stopped a little later, so that the test fails instead of hanging.
    void duringTheHold(Tprogress& progress, std::function<void()> action)
    {
        QTimer::singleShot(0, &timers, std::move(action));
        QTimer::singleShot(3000, &timers, [&progress] {
            if (progress.isPaused())
                progress.requestStop();
        });
    }

    // Polls every 5 ms from the clock's time through `toMs` after the start, with the bytes
    // done that `bytesAt` gives for each time. The window shows the bytes of its last
    // refresh, every kRepaintIntervalMs from the first poll after a gap.
    using TbytesAt = std::function<std::uint64_t(std::int64_t ms)>;
    void copyUntil(Tprogress& progress, std::int64_t toMs, const TbytesAt& bytesAt,
                   std::uint64_t total)
    {
        for (std::int64_t ms = clock - start; ms <= toMs; ms += 5) {
            clock = start + ms;
            progress.setBytes(bytesAt(ms), total);
            ASSERT_TRUE(progress.poll());
        }
    }

    static std::string bytesLine(const Tprogress& progress)
    {
        for (const QString& text : visibleTexts(progress)) {
            if (text.contains(QStringLiteral(" of ")))
                return text.toStdString();
        }
        return {};
    }

    const std::int64_t start = 100'000;
    std::int64_t clock = start;
    TprogressClock previous;
    QObject timers;  // the test's timers go with it
};

// Counts the paint events a widget receives.
class TpaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window that counts the input it is given.
class TinputWindow : public Twindow {
public:
    int keys = 0;
    int clicks = 0;

    void EvChar(const TkeyMsg&) override { ++keys; }

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(ProgressTest, ShortWorkShowsOnlyTheWaitCursor)
{
    const int nestingBefore = ThourGlass::nesting();
    {
        Tprogress progress(nullptr, QStringLiteral("Work"));
        progress.setText(0, QStringLiteral("Reading"));
        EXPECT_EQ(ThourGlass::nesting(), nestingBefore + 1);
        for (std::int64_t ms = 0; ms < Tprogress::kShowDelayMs; ms += 7)
            EXPECT_TRUE(pollAt(progress, ms));
        EXPECT_FALSE(progress.isShown());
        EXPECT_EQ(progress.window(), nullptr);
    }
    EXPECT_EQ(ThourGlass::nesting(), nestingBefore);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgressTest, AppearsAfterTheDelayAsAModalWindowWithItsTexts)
{
    int itemsDone = 3;
    const QString longPath = QStringLiteral("c:\\") + QString(400, QLatin1Char('d')) +
                             QStringLiteral("\\last.txt");
    Tprogress progress(nullptr, QStringLiteral("Copy Files"));
    progress.setText(0, QStringLiteral("Copying"));
    progress.setText(1, longPath);
    progress.setText(2, [&] { return QStringLiteral("%1 of 10 files").arg(itemsDone); });
    progress.setItems(itemsDone, 10);

    EXPECT_TRUE(pollAt(progress, Tprogress::kShowDelayMs - 1));
    EXPECT_FALSE(progress.isShown());
    showNow(progress);
    ASSERT_TRUE(progress.isShown());
    QWidget* window = progress.window();
    EXPECT_EQ(window->windowTitle(), "Copy Files");
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), window);

    const QStringList texts = visibleTexts(progress);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Copying");
    // A long path is shortened in the middle: both of its ends stay readable.
    EXPECT_LT(texts[1].size(), longPath.size());
    EXPECT_TRUE(texts[1].startsWith("c:\\ddd"));
    EXPECT_TRUE(texts[1].endsWith("\\last.txt"));
    EXPECT_EQ(texts[2], "3 of 10 files");
    const auto* bar = window->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 300);

    // The texts follow the work at the next refresh.
    itemsDone = 7;
    progress.setItems(itemsDone, 10);
    EXPECT_TRUE(pollAt(progress, Tprogress::kShowDelayMs + Tprogress::kRepaintIntervalMs));
    EXPECT_EQ(visibleTexts(progress)[2], "7 of 10 files");
    EXPECT_EQ(bar->value(), 700);
}

TEST_F(ProgressTest, RepaintsAtASteadyRateHoweverOftenItIsUpdated)
{
    int sourceCalls = 0;
    std::int64_t item = 0;
    Tprogress progress(nullptr, QStringLiteral("Work"));
    progress.setText(0, [&] {
        ++sourceCalls;
        return QString::number(item);
    });
    showNow(progress);
    TpaintCounter counter;
    QLabel* line = nullptr;
    for (QLabel* label : progress.window()->findChildren<QLabel*>()) {
        if (label->isVisible())
            line = label;
    }
    ASSERT_NE(line, nullptr);
    line->installEventFilter(&counter);
    sourceCalls = 0;

    // Ten updates per millisecond for four seconds.
    constexpr std::int64_t kSpanMs = 4000;
    for (item = 0; item < kSpanMs * 10; ++item) {
        clock = start + Tprogress::kShowDelayMs + item / 10;
        progress.setItems(item, kSpanMs * 10);
        ASSERT_TRUE(progress.poll());
    }
    const std::int64_t most = kSpanMs / Tprogress::kRepaintIntervalMs + 1;
    EXPECT_LE(sourceCalls, most);
    EXPECT_GE(sourceCalls, most - 2);
    EXPECT_LE(counter.paints, most);
    EXPECT_GE(counter.paints, most / 2);
}

TEST_F(ProgressTest, CancelEscAndClosingTheWindowStopAtTheNextPoll)
{
    const std::vector<std::pair<const char*, std::function<void(Tprogress&)>>> ways = {
        {"Cancel", [](Tprogress& p) { QTest::mouseClick(cancelButton(p), Qt::LeftButton); }},
        {"Esc", [](Tprogress& p) { test::sendKey(*p.window(), Qt::Key_Escape); }},
        {"close", [](Tprogress& p) { p.window()->close(); }},
    };
    for (const auto& [name, stop] : ways) {
        SCOPED_TRACE(name);
        clock = start;
        Tprogress progress(nullptr, QStringLiteral("Work"));
        showNow(progress);
        EXPECT_TRUE(pollAt(progress, 600));
        EXPECT_TRUE(cancelButton(progress)->isEnabled());

        stop(progress);
        EXPECT_TRUE(progress.stopRequested());
        EXPECT_FALSE(progress.poll());
        // The window stays until the loop ends, saying that the stop was heard.
        EXPECT_TRUE(progress.isShown());
        EXPECT_FALSE(cancelButton(progress)->isEnabled());
    }
}

TEST_F(ProgressTest, EnterDoesNotStopOrPauseTheWork)
{
    Tprogress progress(nullptr, QStringLiteral("Work"));
    showNow(progress);
    test::sendKey(*progress.window(), Qt::Key_Return);
    test::sendKey(*progress.window(), Qt::Key_Enter);
    test::sendKey(*progress.window(), Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_FALSE(progress.stopRequested());
    EXPECT_FALSE(progress.isPaused());
    EXPECT_TRUE(progress.poll());
}

TEST_F(ProgressTest, PHoldsTheLoopUntilPAgain)
{
    for (const bool capital : {true, false}) {
        SCOPED_TRACE(capital ? "P" : "p");
        clock = start;
        Tprogress progress(nullptr, QStringLiteral("Work"));
        showNow(progress);
        QPushButton* pause = button(progress, QStringLiteral("Pause"));
        ASSERT_NE(pause, nullptr);
        EXPECT_FALSE(visibleTexts(progress).contains("Paused"));

        typeP(progress, capital);
        EXPECT_TRUE(progress.isPaused());
        EXPECT_TRUE(visibleTexts(progress).contains("Paused"));
        EXPECT_EQ(pause->text(), "Resume");
        // A loop that only waits for work done elsewhere is not held: it holds that work.
        EXPECT_TRUE(progress.pollWithoutHolding());
        EXPECT_TRUE(progress.isPaused());

        // The loop makes no progress while paused, though the window takes its events.
        int done = 0;
        int doneWhilePaused = -1;
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks < 3)
                return;
            tick.stop();
            doneWhilePaused = done;
            typeP(progress, capital);
        });
        duringTheHold(progress, [&] { tick.start(1); });
        for (int item = 0; item < 5; ++item) {
            clock += 1;
            if (!progress.poll())
                break;
            ++done;
        }
        EXPECT_EQ(doneWhilePaused, 0);
        EXPECT_EQ(done, 5);
        EXPECT_FALSE(progress.isPaused());
        EXPECT_FALSE(progress.stopRequested());
        EXPECT_FALSE(visibleTexts(progress).contains("Paused"));
        EXPECT_EQ(pause->text(), "Pause");
    }
}

TEST_F(ProgressTest, CancelAndEscStopAPausedLoop)
{
    const std::vector<std::pair<const char*, std::function<void(Tprogress&)>>> ways = {
        {"Cancel", [](Tprogress& p) { QTest::mouseClick(cancelButton(p), Qt::LeftButton); }},
        {"Esc", [](Tprogress& p) { test::sendKey(*p.window(), Qt::Key_Escape); }},
    };
    for (const auto& [name, stop] : ways) {
        SCOPED_TRACE(name);
        clock = start;
        Tprogress progress(nullptr, QStringLiteral("Work"));
        showNow(progress);
        QPushButton* pause = button(progress, QStringLiteral("Pause"));
        ASSERT_NE(pause, nullptr);
        QTest::mouseClick(pause, Qt::LeftButton);
        ASSERT_TRUE(progress.isPaused());

        duringTheHold(progress, [&progress, stop = stop] { stop(progress); });
        EXPECT_FALSE(progress.poll());
        EXPECT_TRUE(progress.stopRequested());
        EXPECT_FALSE(progress.isPaused());
        EXPECT_FALSE(visibleTexts(progress).contains("Paused"));
        // Stopping cannot be paused.
        EXPECT_FALSE(pause->isEnabled());
        typeP(progress);
        EXPECT_FALSE(progress.isPaused());
        EXPECT_FALSE(progress.poll());
    }
}

TEST_F(ProgressTest, APauseEndsWithItsWindow)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    Tprogress progress(owner.get(), QStringLiteral("Work"));
    showNow(progress);
    typeP(progress);
    ASSERT_TRUE(progress.isPaused());
    // Nothing could resume the work once the window went with its owner.
    duringTheHold(progress, [&] { owner.reset(); });
    EXPECT_TRUE(progress.poll());
    EXPECT_FALSE(progress.isPaused());
    EXPECT_EQ(progress.window(), nullptr);
}

TEST_F(ProgressTest, OtherWindowsTakeNoInputWhileItIsUp)
{
    ASSERT_TRUE(installKeyLayer());
    TinputWindow other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.resize(200, 100);
    ASSERT_TRUE(test::showWithFocus(other, &other));
    {
        Tprogress progress(&other, QStringLiteral("Work"));
        showNow(progress);
        for (int refresh = 1; refresh <= 3; ++refresh) {
            test::sendKey(other, Qt::Key_A, {}, QStringLiteral("a"));
            QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
            EXPECT_TRUE(pollAt(progress, Tprogress::kShowDelayMs +
                                             refresh * Tprogress::kRepaintIntervalMs));
        }
        EXPECT_EQ(other.keys, 0);
        EXPECT_EQ(other.clicks, 0);
        EXPECT_FALSE(progress.stopRequested());
    }
    // Once the work is over, the same input arrives.
    ASSERT_TRUE(test::showWithFocus(other, &other));
    test::sendKey(other, Qt::Key_A, {}, QStringLiteral("a"));
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(other.keys, 1);
    EXPECT_EQ(other.clicks, 1);
}

TEST_F(ProgressTest, AQuestionFromTheLoopTakesItsAnswerAboveTheWindow)
{
    Tprogress progress(nullptr, QStringLiteral("Copy Files"));
    showNow(progress);
    QWidget* answered = nullptr;
    // Return on the question (its default button is Yes); should the key not arrive, the
    // box is closed a little later, which answers No, so the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
        answered = QApplication::activeModalWidget();
        if (answered != nullptr && answered != progress.window())
            test::sendKey(*answered, Qt::Key_Return);
    });
    QTimer::singleShot(3000, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    const TmessageAnswer answer =
        messageBox(nullptr, QStringLiteral("Overwrite?"), QStringLiteral("Verify Overwrite"),
                   eMI_QUESTION, eMB_YESNO);
    EXPECT_NE(answered, progress.window());
    EXPECT_EQ(answer, eMA_YES);
    EXPECT_EQ(QApplication::activeModalWidget(), progress.window());
    EXPECT_TRUE(progress.poll());
}

TEST_F(ProgressTest, BytesShowTheirRateAndTheTimeLeft)
{
    constexpr std::uint64_t kTotal = 100'000'000;
    // 10 MB/s, with ten seconds of nothing (a question the loop asked) after 3020 ms.
    const TbytesAt bytesAt = [](std::int64_t ms) {
        return static_cast<std::uint64_t>(ms < 13'000 ? std::min<std::int64_t>(ms, 3020)
                                                      : ms - 9980) * 10'000;
    };
    Tprogress progress(nullptr, QStringLiteral("Copy Files"));
    progress.setItems(1, 1000);  // bytes drive the bar when both are given
    copyUntil(progress, 3020, bytesAt, kTotal);
    ASSERT_TRUE(progress.isShown());
    EXPECT_EQ(bytesLine(progress), "30.2 MB of 100 MB, 10.0 MB/s, 0:07 left");
    EXPECT_EQ(progress.window()->findChild<QProgressBar*>()->value(), 302);

    // After the gap the rate is that of the work again within a few seconds, and the time
    // left comes back once that rate has held.
    clock = start + 13'000;
    copyUntil(progress, 17'000, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "70.2 MB of 100 MB, 10.0 MB/s");
    copyUntil(progress, 18'520, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "85.4 MB of 100 MB, 10.0 MB/s, 0:02 left");
}

TEST_F(ProgressTest, TheTimeLeftWaitsForASteadyRateAndFollowsTheRecentOne)
{
    constexpr std::uint64_t kTotal = 200'000'000;
    // 20 MB/s for five seconds, then 5 MB/s.
    const TbytesAt bytesAt = [](std::int64_t ms) {
        return ms <= 5000 ? static_cast<std::uint64_t>(ms) * 20'000
                          : 100'000'000 + static_cast<std::uint64_t>(ms - 5000) * 5'000;
    };
    Tprogress progress(nullptr, QStringLiteral("Copy Files"));
    // The rate shows at once, the time left once the rate has held for two seconds.
    copyUntil(progress, 2380, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "47.6 MB of 200 MB, 20.0 MB/s");
    copyUntil(progress, 2540, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "50.8 MB of 200 MB, 20.0 MB/s, 0:08 left");

    // While the rate falls there is no time left to tell.
    for (const std::int64_t ms : {6500, 7020, 9020}) {
        copyUntil(progress, ms, bytesAt, kTotal);
        EXPECT_EQ(bytesLine(progress).find("left"), std::string::npos)
            << ms << ": " << bytesLine(progress);
    }
    // Once 5 MB/s has held, the time left is the 72.5 MB still to go at that rate, not
    // at the 12.1 MB/s of the whole copy so far.
    copyUntil(progress, 10'500, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "128 MB of 200 MB, 5.00 MB/s, 0:15 left");
}

TEST_F(ProgressTest, BytesDoneBeforeTheWorkBeganAreNotCountedInTheRate)
{
    // A scan that resumes half way through its file, at 10 MB/s.
    Tprogress progress(nullptr, QStringLiteral("Search"));
    copyUntil(progress, 1020, [](std::int64_t ms) { return 500'000'000 + ms * 10'000; },
              1'000'000'000);
    EXPECT_EQ(bytesLine(progress), "510 MB of 1.00 GB, 10.0 MB/s");
}

TEST_F(ProgressTest, TheRateAndTimeLeftLeaveThePausedTimeOut)
{
    constexpr std::uint64_t kTotal = 100'000'000;
    constexpr std::int64_t kPauseMs = 20'000;
    // 10 MB/s, paused for twenty seconds after 3020 ms.
    const TbytesAt bytesAt = [](std::int64_t ms) {
        return static_cast<std::uint64_t>(ms <= 3020 ? ms : ms - kPauseMs) * 10'000;
    };
    Tprogress progress(nullptr, QStringLiteral("Copy Files"));
    copyUntil(progress, 3020, bytesAt, kTotal);
    ASSERT_EQ(bytesLine(progress), "30.2 MB of 100 MB, 10.0 MB/s, 0:07 left");

    typeP(progress);
    ASSERT_TRUE(progress.isPaused());
    EXPECT_EQ(bytesLine(progress), "30.2 MB of 100 MB");  // no rate while nothing moves
    duringTheHold(progress, [&] {
        clock += kPauseMs;
        typeP(progress);
    });
    ASSERT_TRUE(progress.poll());
    ASSERT_FALSE(progress.isPaused());

    // The rate is that of the work, right after the pause and later on.
    copyUntil(progress, 23'100, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "31.0 MB of 100 MB, 10.0 MB/s, 0:07 left");
    copyUntil(progress, 27'020, bytesAt, kTotal);
    EXPECT_EQ(bytesLine(progress), "70.2 MB of 100 MB, 10.0 MB/s, 0:03 left");
}

TEST_F(ProgressTest, TheInnermostIsCurrent)
{
    EXPECT_EQ(Tprogress::current(), nullptr);
    Tprogress outer(nullptr, QStringLiteral("Outer"));
    EXPECT_EQ(Tprogress::current(), &outer);
    {
        Tprogress inner(nullptr, QStringLiteral("Inner"));
        EXPECT_EQ(Tprogress::current(), &inner);
        inner.requestStop();
        EXPECT_FALSE(inner.poll());
        EXPECT_TRUE(outer.poll());
    }
    EXPECT_EQ(Tprogress::current(), &outer);
}

TEST(ProgressTexts, ByteSizesAndTimesLeft)
{
    const std::vector<std::pair<std::uint64_t, const char*>> sizes = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.00 kB"},
        {1536, "1.54 kB"},
        {99'949, "99.9 kB"},
        {999'499, "999 kB"},
        {999'999, "1.00 MB"},
        {12'345'678, "12.3 MB"},
        {1'000'000'000, "1.00 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "18.4 EB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(byteSizeText(bytes), text) << bytes;

    const std::vector<std::pair<std::int64_t, const char*>> times = {
        {-5, "0:00"}, {7, "0:07"}, {60, "1:00"}, {754, "12:34"}, {3723, "1:02:03"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(timeLeftText(seconds), text) << seconds;
}

}  // namespace
}  // namespace corvane
