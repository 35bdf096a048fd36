/*
 * Checks how Qt key events become TkeyMsg messages and in which order the windows get them. A key
 * down goes first to the hook, then to PreProcessMsg of the focused window and of its parents in
 * turn, and last to the focused window's own handler; if nothing took it, the character message
 * follows on the same path without the hook. The recording windows write each step into one shared
 * log, which the tests compare with the expected lines. The key layer and the hook serve the whole
 * process, so a hook must be cleared after use.
 */
#include "ui/keylayer.h"

#include "support/keysender.h"
#include "ui/dialogs.h"
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::sendKey;

std::string describe(const TkeyMsg& msg)
{
    // Indexed by msg.kind, so the order of these words has to match the values of the message
    // kinds.
    static const char* const kinds[] = {"down", "char", "sysdown", "syschar"};
    std::string text = std::string(kinds[msg.kind]) + " " + std::to_string(msg.key);
    // The flags come in a fixed order, because the tests compare whole lines such as "sysdown 121
    // ctrl alt".
    if (msg.ctrl)
        text += " ctrl";
    if (msg.alt)
        text += " alt";
    if (msg.repeat)
        text += " repeat";
    return text;
}

using Tlog = std::vector<std::string>;

// A window that writes down every key message it is offered or handed.
class TrecordingWindow : public Twindow {
public:
    TrecordingWindow(std::string name, Tlog& log, QWidget* parent = nullptr)
        : Twindow(parent), name(std::move(name)), log(log)
    {
        // A plain QWidget does not accept the focus by default, and the tests need the innermost
        // window to have it.
        setFocusPolicy(Qt::StrongFocus);
        // A child adds itself to its parent's layout, which each constructor sets as its last
        // step. Windows must therefore be built from the outside in.
        if (parent == nullptr)
            resize(400, 300);
        else
            parent->layout()->addWidget(this);
        setLayout(new QVBoxLayout);
    }

    std::function<bool(const TkeyMsg&)> takes;  // what PreProcessMsg handles

    bool PreProcessMsg(const TkeyMsg& msg) override
    {
        // Logged before the decision, so the window that takes a message still appears in the log.
        log.push_back(name + " pre " + describe(msg));
        // An unset takes means that nothing is handled; calling an empty std::function would
        // throw.
        return takes && takes(msg);
    }
    void EvKeyDown(const TkeyMsg& msg) override { record(msg); }
    void EvChar(const TkeyMsg& msg) override { record(msg); }
    void EvSysKeyDown(const TkeyMsg& msg) override { record(msg); }
    void EvSysChar(const TkeyMsg& msg) override { record(msg); }

private:
    void record(const TkeyMsg& msg) { log.push_back(name + " " + describe(msg)); }

    std::string name;
    // A reference to one log for all windows, so the order of steps between different windows can
    // be seen.
    Tlog& log;
};

class KeyLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installKeyLayer());
        ASSERT_TRUE(test::showWithFocus(frame, &file));
    }
    // A hook may hold references to a test's local variables, so it must not stay set after the
    // test.
    void TearDown() override { clearKeyHook(); }

    // The messages that reached the focused window's own handlers.
    Tlog delivered() const
    {
        Tlog result;
        // Keeps the lines of the focused window that are not offers and cuts off the five
        // characters of "file ": "file down 66" becomes "down 66".
        for (const std::string& line : log) {
            if (line.rfind("file ", 0) == 0 && line.find(" pre ") == std::string::npos)
                result.push_back(line.substr(5));
        }
        return result;
    }

    // The order of these members matters: the log exists before the windows that write to it, and
    // each parent before its child. Destruction runs the other way, so a child leaves its parent
    // before the parent would delete it.
    Tlog log;
    TrecordingWindow frame{"frame", log};
    TrecordingWindow client{"client", log, &frame};
    TrecordingWindow disk{"disk", log, &client};
    TrecordingWindow file{"file", log, &disk};
};

TEST_F(KeyLayerTest, OffersEachMessageUpTheParentsBeforeTheFocusedWindowGetsIt)
{
    sendKey(frame, Qt::Key_A, Qt::ShiftModifier, "A");
    // The key down finishes its whole way, handler included, before the character sets out.
    const Tlog expected = {
        "file pre down 65",   "disk pre down 65", "client pre down 65", "frame pre down 65",
        "file down 65",       "file pre char 65", "disk pre char 65",   "client pre char 65",
        "frame pre char 65",  "file char 65",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(KeyLayerTest, AMessageTakenByAParentGoesNoFurther)
{
    // Only the character is taken, so the key down still goes all the way. The character stops at
    // the disk window: client and frame are not asked, and the file window's handler does not get
    // it.
    disk.takes = [](const TkeyMsg& msg) { return msg.kind == eKM_CHAR && msg.key == 'F'; };
    sendKey(frame, Qt::Key_F, Qt::ShiftModifier, "F");
    const Tlog expected = {
        "file pre down 70", "disk pre down 70", "client pre down 70", "frame pre down 70",
        "file down 70",     "file pre char 70", "disk pre char 70",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(KeyLayerTest, AKeyDownTakenBeforeDispatchTypesNoCharacter)
{
    client.takes = [](const TkeyMsg& msg) { return msg.isKey(eVK_TAB); };
    sendKey(frame, Qt::Key_Tab, {}, "\t");
    // Once the client window takes the key down, the frame is not asked and the file window's
    // handler is not called. The tab character that came with the key is dropped as well.
    const Tlog expected = {"file pre down 9", "disk pre down 9", "client pre down 9"};
    EXPECT_EQ(log, expected);
}

struct TtypedKey {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    Tlog delivered;
};

TEST_F(KeyLayerTest, KeysBecomeTheMessagesOfTheirKind)
{
    // A down message carries a key code that ignores letter case, a char message the character: b
    // gives 66 and 98. Ctrl turns a letter into its place in the alphabet, so Z gives 26 even
    // without text from Qt. Alt turns both messages into their sys kinds, and a missing text is
    // made up in lower case. A key without a character, such as F5, gives a down message alone,
    // and the accented letter a char message alone.
    const TtypedKey cases[] = {
        {"lower-case letter", Qt::Key_B, {}, "b", {"down 66", "char 98"}},
        {"Ctrl letter as control code", Qt::Key_C, Qt::ControlModifier, "\x03",
         {"down 67 ctrl", "char 3 ctrl"}},
        {"Ctrl-Z is 26", Qt::Key_Z, Qt::ControlModifier, "", {"down 90 ctrl", "char 26 ctrl"}},
        {"Ctrl-M is 13 with Ctrl", Qt::Key_M, Qt::ControlModifier, "\r",
         {"down 77 ctrl", "char 13 ctrl"}},
        {"Enter is 13 without Ctrl", Qt::Key_Return, {}, "\r", {"down 13", "char 13"}},
        {"keypad Enter is Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r",
         {"down 13", "char 13"}},
        {"Ctrl+Enter is 10", Qt::Key_Return, Qt::ControlModifier, "\r",
         {"down 13 ctrl", "char 10 ctrl"}},
        {"Backspace is 8", Qt::Key_Backspace, {}, "\b", {"down 8", "char 8"}},
        {"Escape", Qt::Key_Escape, {}, "\x1b", {"down 27", "char 27"}},
        {"Alt letter in lower case", Qt::Key_S, Qt::AltModifier, "s",
         {"sysdown 83 alt", "syschar 115 alt"}},
        {"Alt letter typed with Shift", Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, "S",
         {"sysdown 83 alt", "syschar 83 alt"}},
        {"Alt letter without text", Qt::Key_D, Qt::AltModifier, "",
         {"sysdown 68 alt", "syschar 100 alt"}},
        {"Alt+F1", Qt::Key_F1, Qt::AltModifier, "", {"sysdown 112 alt"}},
        {"F5", Qt::Key_F5, {}, "", {"down 116"}},
        {"Ctrl+Alt+F10", Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier, "",
         {"sysdown 121 ctrl alt"}},
        {"Ctrl pressed while Alt is held", Qt::Key_Control,
         Qt::AltModifier | Qt::ControlModifier, "", {"sysdown 17 alt"}},
        {"Page Down", Qt::Key_PageDown, {}, "", {"down 34"}},
        {"keypad star", Qt::Key_Asterisk, Qt::KeypadModifier, "*", {"down 106", "char 42"}},
        {"plus", Qt::Key_Plus, Qt::ShiftModifier, "+", {"down 187", "char 43"}},
        {"non-ASCII character", Qt::Key_Eacute, {}, "\u00e9", {"char 233"}},
    };
    for (const TtypedKey& typed : cases) {
        // The cases share one log, so each has to start with an empty one.
        log.clear();
        sendKey(frame, typed.key, typed.modifiers, QString::fromUtf8(typed.text));
        EXPECT_EQ(delivered(), typed.delivered) << typed.what;
    }
}

TEST_F(KeyLayerTest, AutoRepeatedPressesArriveEachTime)
{
    // Press 0 is the first real press and the next two carry the repeat flag, with no release in
    // between, as for a key held down. The final release adds no message.
    for (int press = 0; press < 3; ++press)
        test::holdKey(frame, Qt::Key_Down, {}, {}, press > 0);
    test::releaseKey(frame, Qt::Key_Down);
    const Tlog expected = {"down 40", "down 40 repeat", "down 40 repeat"};
    EXPECT_EQ(delivered(), expected);
}

TEST_F(KeyLayerTest, TheHookSeesKeyDownsFirstAndMaySwallowThem)
{
    std::vector<std::string> hooked;
    // Takes F1 only as a plain key down; with Alt the kind is a sys key down, so that press passes
    // through.
    ASSERT_TRUE(setKeyHook([&](const TkeyMsg& msg) {
        hooked.push_back(describe(msg));
        return msg.kind == eKM_KEYDOWN && msg.key == eVK_F1;
    }));
    sendKey(frame, Qt::Key_F1);
    // A swallowed key down is not even offered to PreProcessMsg.
    EXPECT_TRUE(log.empty());
    sendKey(frame, Qt::Key_F1, Qt::AltModifier);
    sendKey(frame, Qt::Key_X, {}, "x");
    // There is no "char 120" here although the window received it: the hook sees both kinds of key
    // down but no characters.
    const Tlog expectedHooked = {"down 112", "sysdown 112 alt", "down 88"};
    EXPECT_EQ(hooked, expectedHooked);
    const Tlog expectedDelivered = {"sysdown 112 alt", "down 88", "char 120"};
    EXPECT_EQ(delivered(), expectedDelivered);
}

TEST_F(KeyLayerTest, LiveModifiersFollowTheWindowSystem)
{
    test::holdKey(frame, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(ctrlHeld());
    EXPECT_FALSE(altHeld());
    test::holdKey(frame, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(altHeld());
    // The modifiers given are those still held after the release: Ctrl stays when Alt is let go,
    // and nothing remains after the second release.
    test::releaseKey(frame, Qt::Key_Alt, Qt::ControlModifier);
    test::releaseKey(frame, Qt::Key_Control, {});
    EXPECT_FALSE(ctrlHeld());
    EXPECT_FALSE(altHeld());
}

// A dialog whose PreProcessMsg takes Ctrl letters; its edit is a plain Qt control.
class TrecordingDialog : public Tdialog {
public:
    explicit TrecordingDialog(Tlog& log) : Tdialog(nullptr, QStringLiteral("Test")), log(log)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
    }
    bool PreProcessMsg(const TkeyMsg& msg) override
    {
        log.push_back("dialog pre " + describe(msg));
        // Takes characters typed with Ctrl and lets their key downs through, so the log shows both
        // while the edit gets neither as text.
        return msg.kind == eKM_CHAR && msg.ctrl;
    }
    QLineEdit* edit = new QLineEdit;
    Tlog& log;
};

TEST_F(KeyLayerTest, KeysInADialogStopAtTheDialogAndReachItsControls)
{
    // Writes into the same log as the fixture's windows, so a message that went on past the dialog
    // to one of them would show up there.
    TrecordingDialog dialog(log);
    ASSERT_TRUE(test::showWithFocus(dialog, dialog.edit));
    sendKey(dialog, Qt::Key_Q, Qt::ShiftModifier, "Q");
    sendKey(dialog, Qt::Key_K, Qt::ControlModifier, "\x0b");
    EXPECT_EQ(dialog.edit->text(), QStringLiteral("Q"));
    const Tlog expected = {"dialog pre down 81", "dialog pre char 81", "dialog pre down 75 ctrl",
                           "dialog pre char 11 ctrl"};
    EXPECT_EQ(log, expected);
}

TEST(KeyHook, CannotBeSetWithoutTheKeyLayer)
{
    // An earlier test may have left the layer installed, so it is removed first to start from a
    // known state.
    removeKeyLayer();
    EXPECT_FALSE(keyLayerInstalled());
    EXPECT_FALSE(setKeyHook([](const TkeyMsg&) { return true; }));
    // The refused hook must not be kept for later, when the layer is installed again.
    EXPECT_FALSE(keyHookInstalled());
    EXPECT_TRUE(installKeyLayer());
    EXPECT_TRUE(setKeyHook([](const TkeyMsg&) { return true; }));
    EXPECT_TRUE(keyHookInstalled());
    // This hook swallows every key down and would starve the tests that run after this one.
    clearKeyHook();
}

}  // namespace
}  // namespace corvane
