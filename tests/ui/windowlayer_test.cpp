// The smaller pieces of the window layer: registered messages, the help context walk,
// the wait cursor and the display of on-disk names.

#include "ui/hourglass.h"
#include "ui/messages.h"
#include "ui/nametext.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <random>
#include <set>

namespace corvane {
namespace {

TEST(RegisteredMessages, AreFourDistinctEventTypesFoundByName)
{
    registerMessages();
    const std::set<int> types = {getHelpContextMsg(), helpRequestedMsg(), fileWndSelChangeMsg(),
                                 activateWaitForAppMsg()};
    EXPECT_EQ(types.size(), 4u);
    // Qt keeps the numbers below QEvent::User for its own events, so an id down there would be
    // mistaken for one of them.
    for (int type : types)
        EXPECT_GE(type, QEvent::User);
    EXPECT_EQ(registeredMessage("GetHelpContextMsg"), getHelpContextMsg());
    EXPECT_EQ(registeredMessage("ActivateWaitForAppMsg"), activateWaitForAppMsg());
    EXPECT_EQ(registeredMessage("NoSuchMsg"), QEvent::None);
}

// Counts what reaches its handlers. A context of 0 makes it decline the help question, so a test
// can put an answering window at any height of a parent chain.
class TmessageWindow : public Twindow {
public:
    explicit TmessageWindow(std::uint32_t context, QWidget* parent = nullptr)
        : Twindow(parent), context(context)
    {
    }
    void EvGetHelpContext(std::uint32_t& answer) override
    {
        // Counted before the context is looked at, so a window that was asked and declined still
        // shows up. When it declines, answer keeps the value the caller put there.
        ++asked;
        if (context != 0)
            answer = context;
    }
    void EvHelpRequested() override { ++helpRequests; }
    void EvFileWndSelChange() override { ++selectionChanges; }
    void EvActivateWaitForApp() override { ++activations; }

    std::uint32_t context;
    int asked = 0;
    int helpRequests = 0;
    int selectionChanges = 0;
    int activations = 0;
};

TEST(RegisteredMessages, ReachTheHandlersNamedAfterThem)
{
    TmessageWindow window(0);
    sendHelpRequested(&window);
    sendFileWndSelChange(&window);
    postActivateWaitForApp(&window);
    EXPECT_EQ(window.activations, 0);  // posted: it comes from the event loop
    // Delivers what was posted for this one window at once, without running an event loop.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.helpRequests, 1);
    EXPECT_EQ(window.selectionChanges, 1);
    EXPECT_EQ(window.activations, 1);
}

TEST(HelpContextWalk, TheFirstWindowUpTheParentsThatAnswersGivesTheNumber)
{
    // Parents are declared before their children, so these stack objects are destroyed child first
    // and each leaves its parent in time. In the other order QObject would delete children that
    // live on the stack.
    TmessageWindow client(0);
    TmessageWindow disk(140, &client);
    TmessageWindow list(0, &disk);
    TmessageWindow focus(0, &list);
    EXPECT_EQ(findHelpContext(&focus, &client), 140u);
    EXPECT_EQ(focus.asked, 1);
    EXPECT_EQ(list.asked, 1);
    EXPECT_EQ(client.asked, 0);  // the walk stops before the window running it
}

TEST(HelpContextWalk, GivesZeroWhenNothingAnswers)
{
    // The client would answer 150, but it is passed as the window running the walk and so is not
    // asked, which leaves 0.
    TmessageWindow client(150);
    TmessageWindow info(0, &client);
    EXPECT_EQ(findHelpContext(&info, &client), 0u);
    EXPECT_EQ(findHelpContext(nullptr, &client), 0u);
    QWidget plain;
    EXPECT_EQ(askHelpContext(&plain), 0u);
}

TEST(HourGlass, ShowsTheWaitCursorUntilTheLastNestedOneEnds)
{
    // The count and Qt's override cursor are shared by the whole process, so one left over from
    // another test would upset the absolute numbers below.
    ASSERT_EQ(ThourGlass::nesting(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ThourGlass outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ThourGlass inner;
            EXPECT_EQ(ThourGlass::nesting(), 2);
        }
        EXPECT_EQ(ThourGlass::nesting(), 1);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(ThourGlass::nesting(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourGlass, RestoresTheCursorThatWasCurrent)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        ThourGlass hourGlass;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes off the cross cursor this test pushed; Qt keeps override cursors on a stack and would
    // carry it into the next test.
    QGuiApplication::restoreOverrideCursor();
}

TEST(NameText, DecodesNamesAndReplacesWhatCannotBeShown)
{
    const QString replacement(QChar(0xFFFD));
    // Malformed UTF-8 gives one replacement for each byte: E2 82 gives two, ED A0 80 three. A
    // well-formed character that must not be shown gives one for the whole sequence: E2 80 AE
    // decodes to U+202E and leaves a single replacement.
    const struct {
        const char* what;
        std::string bytes;
        QString text;
    } cases[] = {
        {"plain", "readme.txt", QStringLiteral("readme.txt")},
        {"UTF-8", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"four-byte character", "\xF0\x9F\x93\x81", QString::fromUtf8("\xF0\x9F\x93\x81")},
        {"invalid byte", "bad\xFF.txt", "bad" + replacement + ".txt"},
        {"cut-off sequence", "x\xE2\x82", "x" + replacement + replacement},
        {"overlong encoding", "\xC0\xAF", replacement + replacement},
        {"encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"line break", "a\nb", "a" + replacement + "b"},
        {"escape", "a\x1b[2Jb", "a" + replacement + "[2Jb"},
        {"right-to-left override", "a\xE2\x80\xAE" "txt", "a" + replacement + "txt"},
        {"NUL byte", std::string("a\0b", 3), "a" + replacement + "b"},
        {"empty", "", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameText(c.bytes), c.text) << c.what;
}

TEST(NameText, SurvivesAnyByteSequence)
{
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& b : bytes)
            b = static_cast<char>(byte(random));
        const QString text = nameText(bytes);
        // Counted in code points, since a QString holds a four-byte character as two units. A byte
        // yields at most one code point, be it decoded or replaced, so the text can't have more of
        // them than the input has bytes.
        EXPECT_LE(text.toStdU32String().size(), bytes.size());
        for (char32_t c : text.toStdU32String())
            ASSERT_FALSE(c < 0x20 || c == 0x7F) << "control character shown";
    }
}

}  // namespace
}  // namespace corvane
