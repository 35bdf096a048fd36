#pragma once

// Key messages: what a window's key handlers receive. The key layer (keylayer.h) turns
// each Qt key press into one or two of these, in the order a person's key produces them:
//
//   key down         a key went down without Alt held: `key` is its virtual key (TvirtualKey)
//   character        the character the key typed without Alt: `key` is its code
//   system key down  a key went down while Alt is held: `key` is its virtual key
//   system character the character typed while Alt is held: the letter in the case typed
//
// Character codes: printable characters are their Unicode code points. With Ctrl held a
// letter arrives as its control code, Ctrl-A = 1 to Ctrl-Z = 26, with `ctrl` set; so
// Ctrl-M is 13 with `ctrl` set while Enter is 13 without it (Ctrl+Enter is 10). Backspace
// is 8 (Ctrl+Backspace 127), Tab 9, Escape 27. Ctrl with any other key types nothing.
//
// Key repeat repeats: every auto-repeated press arrives as a new key down (and character),
// with `repeat` set. Key releases are not delivered.

#include <cstdint>

class QKeyEvent;

namespace corvane {

// Virtual key codes. Letters and digits are their upper-case ASCII codes ('A', '7').
enum TvirtualKey : std::uint32_t {
    eVK_NONE = 0x00,
    eVK_BACK = 0x08,
    eVK_TAB = 0x09,
    eVK_CLEAR = 0x0C,
    eVK_RETURN = 0x0D,
    eVK_SHIFT = 0x10,
    eVK_CONTROL = 0x11,
    eVK_MENU = 0x12,  // Alt
    eVK_PAUSE = 0x13,
    eVK_CAPITAL = 0x14,
    eVK_ESCAPE = 0x1B,
    eVK_SPACE = 0x20,
    eVK_PRIOR = 0x21,  // Page Up
    eVK_NEXT = 0x22,   // Page Down
    eVK_END = 0x23,
    eVK_HOME = 0x24,
    eVK_LEFT = 0x25,
    eVK_UP = 0x26,
    eVK_RIGHT = 0x27,
    eVK_DOWN = 0x28,
    eVK_INSERT = 0x2D,
    eVK_DELETE = 0x2E,
    eVK_NUMPAD0 = 0x60,  // to eVK_NUMPAD0 + 9
    eVK_MULTIPLY = 0x6A,
    eVK_ADD = 0x6B,
    eVK_SUBTRACT = 0x6D,
    eVK_DECIMAL = 0x6E,
    eVK_DIVIDE = 0x6F,
    eVK_F1 = 0x70,  // F1 to F24 follow in order
    eVK_F2, eVK_F3, eVK_F4, eVK_F5, eVK_F6, eVK_F7, eVK_F8, eVK_F9, eVK_F10, eVK_F11, eVK_F12,
    eVK_NUMLOCK = 0x90,
    eVK_SCROLL = 0x91,
    eVK_OEM_1 = 0xBA,       // ; :
    eVK_OEM_PLUS = 0xBB,    // = +
    eVK_OEM_COMMA = 0xBC,   // , <
    eVK_OEM_MINUS = 0xBD,   // - _
    eVK_OEM_PERIOD = 0xBE,  // . >
    eVK_OEM_2 = 0xBF,       // / ?
    eVK_OEM_3 = 0xC0,       // ` ~
    eVK_OEM_4 = 0xDB,       // [ {
    eVK_OEM_5 = 0xDC,       // \ |
    eVK_OEM_6 = 0xDD,       // ] }
    eVK_OEM_7 = 0xDE,       // ' "
};

enum TkeyMsgKind { eKM_KEYDOWN, eKM_CHAR, eKM_SYSKEYDOWN, eKM_SYSCHAR };

struct TkeyMsg {
    TkeyMsgKind kind = eKM_KEYDOWN;
    std::uint32_t key = 0;  // virtual key (key downs) or character code (characters)
    bool ctrl = false;      // Ctrl was held when the key went down
    bool alt = false;
    bool shift = false;
    bool repeat = false;  // an auto-repeated press

    bool isKeyDown() const { return kind == eKM_KEYDOWN || kind == eKM_SYSKEYDOWN; }
    bool isChar() const { return kind == eKM_CHAR || kind == eKM_SYSCHAR; }
    // Whether this is the key down (plain or system) of the given virtual key.
    bool isKey(std::uint32_t virtualKey) const { return isKeyDown() && key == virtualKey; }
    // Whether this is the character typed without Ctrl and Alt ('F', '+', or Enter's 13).
    bool isTyped(std::uint32_t character) const
    {
        return kind == eKM_CHAR && !ctrl && key == character;
    }
    // Whether this is Ctrl with a letter ('A' to 'Z'): its control code, typed with Ctrl
    // held, so that Ctrl-M is not Enter and Ctrl-I not Tab.
    bool isCtrlLetter(char letter) const
    {
        return kind == eKM_CHAR && ctrl && key == static_cast<std::uint32_t>(letter - 'A' + 1);
    }
    // Whether this is Alt with a letter typed in lower case ('s'); Alt with Shift is not.
    bool isAltLetter(char letter) const
    {
        return kind == eKM_SYSCHAR && key == static_cast<std::uint32_t>(letter);
    }

    friend bool operator==(const TkeyMsg&, const TkeyMsg&) = default;
};

// A key as a key map names it: a key down, a character typed without Ctrl and Alt, Ctrl
// with a letter, or Alt with a lower-case letter (see TkeyMsg's tests of the same names).
struct TkeyChord {
    enum Tkind : std::uint8_t { eKC_KEY, eKC_TYPED, eKC_CTRL_LETTER, eKC_ALT_LETTER };

    Tkind kind = eKC_KEY;
    std::uint32_t key = 0;  // virtual key, character, or the letter

    bool matches(const TkeyMsg& msg) const
    {
        switch (kind) {
        case eKC_KEY: return msg.kind == eKM_KEYDOWN && msg.key == key;
        case eKC_TYPED: return msg.isTyped(key);
        case eKC_CTRL_LETTER: return msg.isCtrlLetter(static_cast<char>(key));
        case eKC_ALT_LETTER: return msg.isAltLetter(static_cast<char>(key));
        }
        return false;
    }
};

constexpr TkeyChord keyDown(std::uint32_t virtualKey) { return {TkeyChord::eKC_KEY, virtualKey}; }
constexpr TkeyChord typed(std::uint32_t character) { return {TkeyChord::eKC_TYPED, character}; }
constexpr TkeyChord ctrlLetter(char letter)
{
    return {TkeyChord::eKC_CTRL_LETTER, static_cast<std::uint32_t>(letter)};
}
constexpr TkeyChord altLetter(char letter)
{
    return {TkeyChord::eKC_ALT_LETTER, static_cast<std::uint32_t>(letter)};
}

// The messages one Qt key press produces, at most a key down and a character.
struct TkeyMsgPair {
    TkeyMsg messages[2];
    int count = 0;
};

// Translates a key press; a release or an unknown key without text gives no message.
TkeyMsgPair translateKeyEvent(const QKeyEvent& event);

// The virtual key of a Qt key code (Qt::Key), eVK_NONE when it has none.
std::uint32_t virtualKeyOf(int qtKey, bool keypad);

// The live state of Ctrl and Alt, read from the window system at the moment of the call
// (QGuiApplication::queryKeyboardModifiers), for "while Ctrl is held" checks and timers.
bool ctrlHeld();
bool altHeld();

}  // namespace corvane
