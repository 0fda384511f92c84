// The keyboard as the canvas reads it: which keys are down, by their
// virtual-key codes, built from every key event of the GUI thread; and the
// game window's Esc and key-pressed event.

#include "platform/toolkit/qt/keyboard.h"

#include "platform/toolkit/qt/application.h"
#include "platform/toolkit/qt/canvas_widget.h"
#include "platform/toolkit/qt/game_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string_view>
#include <unordered_map>

namespace toolkit {

namespace {

struct KeyCode {
    int qtKey = 0;                 // the key as Qt names it, with the modifiers applied; 0: none
    xkb_keysym_t keysym = 0;       // the key's own symbol, without modifiers; 0: none
    std::int32_t virtualKey = 0;
};

// Keys whose virtual-key code is not their Qt code or their symbol's.
// Punctuation follows the US layout, where the game's key codes come from;
// shifted symbols (Qt's names only) name the key they are typed on.
constexpr std::array keyCodes = {
    KeyCode{Qt::Key_Backspace, XKB_KEY_BackSpace, 8},
    KeyCode{Qt::Key_Tab, XKB_KEY_Tab, 9},
    KeyCode{Qt::Key_Backtab, XKB_KEY_ISO_Left_Tab, 9},
    KeyCode{Qt::Key_Clear, XKB_KEY_Clear, 12},
    KeyCode{Qt::Key_Return, XKB_KEY_Return, 13},
    KeyCode{Qt::Key_Enter, XKB_KEY_KP_Enter, 13},
    KeyCode{Qt::Key_Shift, XKB_KEY_Shift_L, 16},
    KeyCode{0, XKB_KEY_Shift_R, 16},
    KeyCode{Qt::Key_Control, XKB_KEY_Control_L, 17},
    KeyCode{0, XKB_KEY_Control_R, 17},
    KeyCode{Qt::Key_Alt, XKB_KEY_Alt_L, 18},
    KeyCode{0, XKB_KEY_Alt_R, 18},
    KeyCode{0, XKB_KEY_Meta_L, 18},   // Alt with Shift held
    KeyCode{0, XKB_KEY_Meta_R, 18},
    KeyCode{Qt::Key_AltGr, XKB_KEY_ISO_Level3_Shift, 18},
    KeyCode{Qt::Key_Pause, XKB_KEY_Pause, 19},
    KeyCode{Qt::Key_CapsLock, XKB_KEY_Caps_Lock, 20},
    KeyCode{Qt::Key_Escape, XKB_KEY_Escape, 27},
    KeyCode{Qt::Key_Space, XKB_KEY_space, 32},
    KeyCode{Qt::Key_PageUp, XKB_KEY_Prior, 33},
    KeyCode{Qt::Key_PageDown, XKB_KEY_Next, 34},
    KeyCode{Qt::Key_End, XKB_KEY_End, 35},
    KeyCode{Qt::Key_Home, XKB_KEY_Home, 36},
    KeyCode{Qt::Key_Left, XKB_KEY_Left, 37},
    KeyCode{Qt::Key_Up, XKB_KEY_Up, 38},
    KeyCode{Qt::Key_Right, XKB_KEY_Right, 39},
    KeyCode{Qt::Key_Down, XKB_KEY_Down, 40},
    KeyCode{Qt::Key_Print, XKB_KEY_Print, 44},
    KeyCode{Qt::Key_SysReq, XKB_KEY_Sys_Req, 44},
    KeyCode{Qt::Key_Insert, XKB_KEY_Insert, 45},
    KeyCode{Qt::Key_Delete, XKB_KEY_Delete, 46},
    KeyCode{Qt::Key_Meta, XKB_KEY_Super_L, 91},
    KeyCode{0, XKB_KEY_Super_R, 92},
    KeyCode{Qt::Key_Menu, XKB_KEY_Menu, 93},
    KeyCode{Qt::Key_NumLock, XKB_KEY_Num_Lock, 144},
    KeyCode{Qt::Key_ScrollLock, XKB_KEY_Scroll_Lock, 145},
    KeyCode{Qt::Key_ParenRight, 0, 48},
    KeyCode{Qt::Key_Exclam, 0, 49},
    KeyCode{Qt::Key_At, 0, 50},
    KeyCode{Qt::Key_NumberSign, 0, 51},
    KeyCode{Qt::Key_Dollar, 0, 52},
    KeyCode{Qt::Key_Percent, 0, 53},
    KeyCode{Qt::Key_AsciiCircum, 0, 54},
    KeyCode{Qt::Key_Ampersand, 0, 55},
    KeyCode{Qt::Key_Asterisk, 0, 56},
    KeyCode{Qt::Key_ParenLeft, 0, 57},
    KeyCode{Qt::Key_Semicolon, XKB_KEY_semicolon, 186},
    KeyCode{Qt::Key_Colon, 0, 186},
    KeyCode{Qt::Key_Equal, XKB_KEY_equal, 187},
    KeyCode{Qt::Key_Plus, 0, 187},
    KeyCode{Qt::Key_Comma, XKB_KEY_comma, 188},
    KeyCode{Qt::Key_Less, 0, 188},
    KeyCode{Qt::Key_Minus, XKB_KEY_minus, 189},
    KeyCode{Qt::Key_Underscore, 0, 189},
    KeyCode{Qt::Key_Period, XKB_KEY_period, 190},
    KeyCode{Qt::Key_Greater, 0, 190},
    KeyCode{Qt::Key_Slash, XKB_KEY_slash, 191},
    KeyCode{Qt::Key_Question, 0, 191},
    KeyCode{Qt::Key_QuoteLeft, XKB_KEY_grave, 192},
    KeyCode{Qt::Key_AsciiTilde, 0, 192},
    KeyCode{Qt::Key_BracketLeft, XKB_KEY_bracketleft, 219},
    KeyCode{Qt::Key_BraceLeft, 0, 219},
    KeyCode{Qt::Key_Backslash, XKB_KEY_backslash, 220},
    KeyCode{Qt::Key_Bar, 0, 220},
    KeyCode{Qt::Key_BracketRight, XKB_KEY_bracketright, 221},
    KeyCode{Qt::Key_BraceRight, 0, 221},
    KeyCode{Qt::Key_Apostrophe, XKB_KEY_apostrophe, 222},
    KeyCode{Qt::Key_QuoteDbl, 0, 222},
};

// The number pad has codes of its own for its digits and operators. Its
// other keys, as they are without Num Lock, are the keys they stand for.
constexpr std::array keypadCodes = {
    KeyCode{Qt::Key_Asterisk, XKB_KEY_KP_Multiply, 106},
    KeyCode{Qt::Key_Plus, XKB_KEY_KP_Add, 107},
    KeyCode{Qt::Key_Minus, XKB_KEY_KP_Subtract, 109},
    KeyCode{Qt::Key_Period, XKB_KEY_KP_Decimal, 110},
    KeyCode{Qt::Key_Comma, XKB_KEY_KP_Separator, 110},
    KeyCode{Qt::Key_Slash, XKB_KEY_KP_Divide, 111},
    KeyCode{0, XKB_KEY_KP_Begin, 12},
    KeyCode{0, XKB_KEY_KP_Prior, 33},
    KeyCode{0, XKB_KEY_KP_Next, 34},
    KeyCode{0, XKB_KEY_KP_End, 35},
    KeyCode{0, XKB_KEY_KP_Home, 36},
    KeyCode{0, XKB_KEY_KP_Left, 37},
    KeyCode{0, XKB_KEY_KP_Up, 38},
    KeyCode{0, XKB_KEY_KP_Right, 39},
    KeyCode{0, XKB_KEY_KP_Down, 40},
    KeyCode{0, XKB_KEY_KP_Insert, 45},
    KeyCode{0, XKB_KEY_KP_Delete, 46},
};

template<std::size_t N, typename Field>
std::int32_t lookUp(const std::array<KeyCode, N>& table, Field KeyCode::*field, Field value)
{
    if (value == 0)
        return 0;   // 0 marks a row without that name
    for (const KeyCode& k : table)
        if (k.*field == value)
            return k.virtualKey;
    return 0;
}

// The main block of a PC keyboard by place, as the US layout has it: each
// row from its first evdev key code (X11's and Wayland's native key codes
// less 8). Windows gives these keys the same codes on layouts of other
// scripts (Russian, Greek...), and its digits row gives digits on every
// layout.
struct KeyRow {
    quint32 firstKey = 0;
    std::string_view keys;
};
constexpr std::array keyRows = {
    KeyRow{2, "1234567890-="},
    KeyRow{16, "qwertyuiop[]"},
    KeyRow{30, "asdfghjkl;'`"},
    KeyRow{43, "\\zxcvbnm,./"},
};

// The US layout's symbol at a key's place, 0 outside the main block.
char usKeyAt(quint32 nativeScanCode)
{
    const quint32 evdev = nativeScanCode - 8;   // codes below 8, which no key has, wrap to far outside
    for (const KeyRow& row : keyRows)
        if (evdev >= row.firstKey && evdev - row.firstKey < row.keys.size())
            return row.keys[evdev - row.firstKey];
    return 0;
}

// The code a symbol names by itself, whatever key it is on: function keys,
// the named keys, the number pad, Latin letters and digits. Ctrl+Alt with
// F1 to F12 gives the console switch's symbol, which stands for the key.
// 0 for punctuation and other characters, whose code depends on the key.
std::int32_t virtualKeyOfSymbol(xkb_keysym_t keysym)
{
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24)
        return 112 + static_cast<std::int32_t>(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_XF86Switch_VT_1 && keysym <= XKB_KEY_XF86Switch_VT_12)
        return 112 + static_cast<std::int32_t>(keysym - XKB_KEY_XF86Switch_VT_1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return 96 + static_cast<std::int32_t>(keysym - XKB_KEY_KP_0);
    if ((keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) || (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z))
        return static_cast<std::int32_t>(keysym);
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return static_cast<std::int32_t>(keysym - XKB_KEY_a + XKB_KEY_A);
    if (keysym == XKB_KEY_space || keysym > 0xff00)   // named keys; punctuation lies below
        if (const std::int32_t code = lookUp(keyCodes, &KeyCode::keysym, keysym))
            return code;
    return lookUp(keypadCodes, &KeyCode::keysym, keysym);
}

// A letter of a script other than Latin: Cyrillic, Greek, Hebrew...
bool isOtherScript(xkb_keysym_t keysym)
{
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    return character >= 0x370 && (character < 0xe000 || character > 0xf8ff);   // past Latin, not private use
}

// The virtual-key code of a key as the keyboard map in force has it, from
// the symbol Qt resolved with that map (and the modifiers held) and the
// key's native code. Letters and named keys go by their symbol, wherever
// the map puts them; the digits row gives digits whatever it types (the
// French layout's '&', or with Shift); the US layout's punctuation goes by
// its symbol; a letter of another script goes by its place, as on Windows.
// Anything else is no key rather than another key.
std::int32_t virtualKeyOfEvent(xkb_keysym_t keysym, quint32 nativeScanCode)
{
    if (const std::int32_t code = virtualKeyOfSymbol(keysym))
        return code;
    const char usKey = usKeyAt(nativeScanCode);
    if (usKey >= '0' && usKey <= '9')
        return usKey;
    if (keysym < 0x80)   // ASCII punctuation: only the US layout's unshifted symbols have a code of their own
        return lookUp(keyCodes, &KeyCode::keysym, keysym);
    if (usKey == 0 || !isOtherScript(keysym))
        return 0;
    if (usKey >= 'a' && usKey <= 'z')
        return usKey - 'a' + 'A';
    return lookUp(keyCodes, &KeyCode::keysym, static_cast<xkb_keysym_t>(usKey));
}

std::int32_t modifierBitsOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ControlModifier) ? canvas::modifier::ctrl : 0)
        | (modifiers.testFlag(Qt::ShiftModifier) ? canvas::modifier::shift : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? canvas::modifier::alt : 0);
}

// Builds the keyboard state from every key event of the GUI thread, whatever
// window it is for, and gives the game window its Esc and key-pressed event.
class KeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool keyEvent(QWidget* receiver, const QKeyEvent& event);
};

struct Keyboard {
    QPointer<KeyFilter> filter;
    canvas::KeyboardState state;
    // The code each key went down with, by its scan code, so that the
    // release lifts the same key even if Shift changed its symbol meanwhile.
    std::unordered_map<quint32, std::int32_t> downByScanCode;
};

Keyboard& keyboard()
{
    static Keyboard theKeyboard;
    return theKeyboard;
}

// The watched key is the key itself: F1 is F1 whatever modifiers are held
// and whatever keyboard map is in force, however often it changes (another
// layout, a remote or on-screen keyboard that brings its own map). Qt has
// already resolved the key's symbol from the live map, the X server's or
// the Wayland compositor's; where the platform gives no native symbol, Qt's
// key code is all there is.
std::int32_t keyCodeOf(const QKeyEvent& event)
{
    if (const xkb_keysym_t keysym = event.nativeVirtualKey(); keysym != 0)
        return virtualKeyOfEvent(keysym, event.nativeScanCode());
    return virtualKeyOf(event.key(), event.modifiers());
}

void releaseAllKeys()
{
    keyboard().state.releaseAll();
    keyboard().downByScanCode.clear();
}

// Qt hands a key event to the focus widget first and then, while nobody
// takes it, to each parent in turn; the game sees it once, on the first.
bool isFirstDelivery(const QWidget* receiver)
{
    if (const QWidget* grabber = QWidget::keyboardGrabber())
        return receiver == grabber;
    const QWidget* window = receiver->window();
    const QWidget* focus = window->focusWidget();
    return receiver == (focus ? focus : window);
}

bool KeyFilter::eventFilter(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (receiver->isWidgetType())
            return keyEvent(static_cast<QWidget*>(receiver), *static_cast<QKeyEvent*>(event));
        break;
    // A key let go while another program has the focus never reaches us.
    case QEvent::ApplicationDeactivate:
        releaseAllKeys();
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            releaseAllKeys();
        break;
    default:
        break;
    }
    return QObject::eventFilter(receiver, event);
}

bool KeyFilter::keyEvent(QWidget* receiver, const QKeyEvent& event)
{
    Keyboard& k = keyboard();
    GameWindow* window = gameWindow();
    const bool press = event.type() == QEvent::KeyPress;
    const quint32 scanCode = event.nativeScanCode();
    std::int32_t keyCode = keyCodeOf(event);
    if (press) {
        if (scanCode != 0 && keyCode != 0)
            k.downByScanCode[scanCode] = keyCode;
        k.state.setDown(keyCode, true);
        if (window)
            window->canvasWidget().tickSoonerIfNeeded();   // a watched key may be down now
    } else if (!event.isAutoRepeat()) {
        // A held key's repeats come as release and press pairs; it stays down.
        if (const auto it = k.downByScanCode.find(scanCode); scanCode != 0 && it != k.downByScanCode.end()) {
            keyCode = it->second;
            k.downByScanCode.erase(it);
        }
        k.state.setDown(keyCode, false);
    }

    if (!press || !window || receiver->window() != window || !isFirstDelivery(receiver))
        return false;
    const WindowForm& form = window->form();
    const bool withModifier = modifierBitsOf(event.modifiers()) != 0;
    if (event.key() == Qt::Key_Escape && !withModifier && form.escClosesWindow) {
        // Taken before any widget sees it: the window closes as by its close button.
        window->close();
        return true;
    }
    if (form.events.keyPressed && keyCode != 0)
        form.events.keyPressed(keyCode, modifierBitsOf(event.modifiers()));
    return false;   // the handler reports no result, so the key goes on
}

} // namespace

std::int32_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        if (const std::int32_t code = lookUp(keypadCodes, &KeyCode::qtKey, qtKey))
            return code;
    }
    // Digits and letters have the same codes in both numberings.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    return lookUp(keyCodes, &KeyCode::qtKey, qtKey);
}

const canvas::KeyboardState& keyboardState() { return keyboard().state; }

void watchKeyboard()
{
    Keyboard& k = keyboard();
    if (k.filter || !QCoreApplication::instance())
        return;
    k.filter = new KeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(k.filter);
}

} // namespace toolkit
