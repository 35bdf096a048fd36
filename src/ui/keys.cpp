/*
 * Turns a Qt key press into the messages that key handlers receive: a key down, then the character
 * typed. translateKeyEvent settles the modifiers once, then asks virtualKeyOf for the key and
 * characterOf for the character. Both answer 0 for "none", and a 0 leaves that message out, so a
 * press gives two, one or no messages. Nothing is kept between calls.
 */
#include "ui/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace corvane {

namespace {

struct TkeyMapping {
    int qtKey;
    std::uint32_t virtualKey;
};

// Qt names the symbol a key gives, so Shift with the semicolon key arrives as Key_Colon. Both
// symbols of such a key lead to the same virtual key, paired as on a US keyboard.
constexpr TkeyMapping keyMappings[] = {
    {Qt::Key_Backspace, eVK_BACK},     {Qt::Key_Tab, eVK_TAB},
    {Qt::Key_Backtab, eVK_TAB},        {Qt::Key_Clear, eVK_CLEAR},
    {Qt::Key_Return, eVK_RETURN},      {Qt::Key_Enter, eVK_RETURN},
    {Qt::Key_Shift, eVK_SHIFT},        {Qt::Key_Control, eVK_CONTROL},
    {Qt::Key_Alt, eVK_MENU},           {Qt::Key_Pause, eVK_PAUSE},
    {Qt::Key_CapsLock, eVK_CAPITAL},   {Qt::Key_Escape, eVK_ESCAPE},
    {Qt::Key_Space, eVK_SPACE},        {Qt::Key_PageUp, eVK_PRIOR},
    {Qt::Key_PageDown, eVK_NEXT},      {Qt::Key_End, eVK_END},
    {Qt::Key_Home, eVK_HOME},          {Qt::Key_Left, eVK_LEFT},
    {Qt::Key_Up, eVK_UP},              {Qt::Key_Right, eVK_RIGHT},
    {Qt::Key_Down, eVK_DOWN},          {Qt::Key_Insert, eVK_INSERT},
    {Qt::Key_Delete, eVK_DELETE},      {Qt::Key_NumLock, eVK_NUMLOCK},
    {Qt::Key_ScrollLock, eVK_SCROLL},  {Qt::Key_Semicolon, eVK_OEM_1},
    {Qt::Key_Colon, eVK_OEM_1},        {Qt::Key_Equal, eVK_OEM_PLUS},
    {Qt::Key_Plus, eVK_OEM_PLUS},      {Qt::Key_Comma, eVK_OEM_COMMA},
    {Qt::Key_Less, eVK_OEM_COMMA},     {Qt::Key_Minus, eVK_OEM_MINUS},
    {Qt::Key_Underscore, eVK_OEM_MINUS}, {Qt::Key_Period, eVK_OEM_PERIOD},
    {Qt::Key_Greater, eVK_OEM_PERIOD}, {Qt::Key_Slash, eVK_OEM_2},
    {Qt::Key_Question, eVK_OEM_2},     {Qt::Key_QuoteLeft, eVK_OEM_3},
    {Qt::Key_AsciiTilde, eVK_OEM_3},   {Qt::Key_BracketLeft, eVK_OEM_4},
    {Qt::Key_BraceLeft, eVK_OEM_4},    {Qt::Key_Backslash, eVK_OEM_5},
    {Qt::Key_Bar, eVK_OEM_5},          {Qt::Key_BracketRight, eVK_OEM_6},
    {Qt::Key_BraceRight, eVK_OEM_6},   {Qt::Key_Apostrophe, eVK_OEM_7},
    {Qt::Key_QuoteDbl, eVK_OEM_7},
};

// Keys of the numeric keypad that have their own virtual keys.
std::uint32_t keypadVirtualKeyOf(int qtKey)
{
    // Keypad digits count up from eVK_NUMPAD0: 7 becomes 0x60 + 7 = 0x67.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return eVK_NUMPAD0 + static_cast<std::uint32_t>(qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return eVK_MULTIPLY;
    case Qt::Key_Plus: return eVK_ADD;
    case Qt::Key_Minus: return eVK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return eVK_DECIMAL;
    case Qt::Key_Slash: return eVK_DIVIDE;
    // Not the final answer: virtualKeyOf goes on to the general keys, which is how the keypad's
    // Enter or Home still gets a virtual key.
    default: return eVK_NONE;
    }
}

bool isLetterKey(int qtKey) { return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z; }

// The character a press types, 0 when it types none.
std::uint32_t characterOf(const QKeyEvent& event, bool ctrl, bool alt)
{
    const int qtKey = event.key();
    if (ctrl && !alt) {
        // Worked out from the key code, not from the event's text: M is 12 places after A and
        // gives 13.
        if (isLetterKey(qtKey))
            return static_cast<std::uint32_t>(qtKey - Qt::Key_A + 1);
        if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
            return 10;
        if (qtKey == Qt::Key_Backspace)
            return 127;
        return 0;
    }
    if (ctrl)  // Ctrl and Alt together type nothing
        return 0;
    // These must be answered before the text is looked at, since the filter on control characters
    // below would turn a 13 or a 27 into 0.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString text = event.text();
    if (!text.isEmpty()) {
        // toUcs4 joins a surrogate pair into one code point. Text after the first code point is
        // dropped, as a message carries a single character.
        const char32_t first = text.toUcs4().value(0);
        // Control characters come only from the keys above; drop the rest.
        return first < 0x20 || first == 0x7F ? 0 : static_cast<std::uint32_t>(first);
    }
    // Some platforms give Alt letters no text: type them in the case Shift asks for.
    if (isLetterKey(qtKey)) {
        // Caps Lock is not consulted here. S is 18 places after A, so Alt+S gives 97 + 18 = 115
        // and Alt+Shift+S gives 65 + 18 = 83.
        const bool upper = event.modifiers().testFlag(Qt::ShiftModifier);
        return static_cast<std::uint32_t>((upper ? 'A' : 'a') + (qtKey - Qt::Key_A));
    }
    return 0;
}

}  // namespace

std::uint32_t virtualKeyOf(int qtKey, bool keypad)
{
    // The keypad is tried first because it shares Qt codes with the main keys: Key_Plus is eVK_ADD
    // here but eVK_OEM_PLUS in the table.
    if (keypad) {
        if (const std::uint32_t key = keypadVirtualKeyOf(qtKey))
            return key;
    }
    if (isLetterKey(qtKey) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::uint32_t>(qtKey);  // Qt uses the ASCII codes too
    // F13 gives 0x70 + 12 = 0x7C; the keys after F12 have a number but no name in TvirtualKey.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return eVK_F1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    for (const TkeyMapping& mapping : keyMappings) {
        if (mapping.qtKey == qtKey)
            return mapping.virtualKey;
    }
    return eVK_NONE;
}

TkeyMsgPair translateKeyEvent(const QKeyEvent& event)
{
    TkeyMsgPair pair;
    // Other key events, such as a release, leave with count still 0.
    if (event.type() != QEvent::KeyPress)
        return pair;

    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Both messages start as copies of this one, so they agree on modifiers and repeat; kind and
    // key are then set for each.
    TkeyMsg base;
    base.ctrl = modifiers.testFlag(Qt::ControlModifier);
    base.alt = modifiers.testFlag(Qt::AltModifier);
    base.shift = modifiers.testFlag(Qt::ShiftModifier);
    base.repeat = event.isAutoRepeat();
    // Qt reports the modifier key itself as held while it goes down; it was not held
    // before, which is what a press of Ctrl "while Alt is held" asks about.
    if (event.key() == Qt::Key_Control)
        base.ctrl = false;
    if (event.key() == Qt::Key_Alt)
        base.alt = false;

    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (const std::uint32_t virtualKey = virtualKeyOf(event.key(), keypad)) {
        TkeyMsg& down = pair.messages[pair.count++];
        down = base;
        down.kind = base.alt ? eKM_SYSKEYDOWN : eKM_KEYDOWN;
        down.key = virtualKey;
    }
    // Passes the corrected flags of base, not the event's own modifiers, so both messages follow
    // the same idea of what was held.
    if (const std::uint32_t character = characterOf(event, base.ctrl, base.alt)) {
        TkeyMsg& typed = pair.messages[pair.count++];
        typed = base;
        typed.kind = base.alt ? eKM_SYSCHAR : eKM_CHAR;
        typed.key = character;
    }
    return pair;
}

bool ctrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool altHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

}  // namespace corvane
