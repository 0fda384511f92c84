// The keyboard as the canvas reads it: which keys are down, by their
// virtual-key codes, built from every key event of the GUI thread; and the
// game window's Esc and key-pressed event.

#include "platform/toolkit/keyboard.h"

#include "platform/toolkit/application.h"
#include "platform/toolkit/canvas_widget.h"
#include "platform/toolkit/game_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <memory>
#include <optional>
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

// The virtual-key code of a key's own symbol, the one it has without modifiers.
std::int32_t virtualKeyOfKeysym(xkb_keysym_t keysym)
{
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24)
        return 112 + static_cast<std::int32_t>(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return 96 + static_cast<std::int32_t>(keysym - XKB_KEY_KP_0);
    if ((keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) || (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z))
        return static_cast<std::int32_t>(keysym);
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return static_cast<std::int32_t>(keysym - XKB_KEY_a + XKB_KEY_A);
    if (const std::int32_t code = lookUp(keyCodes, &KeyCode::keysym, keysym))
        return code;
    return lookUp(keypadCodes, &KeyCode::keysym, keysym);
}

struct XkbUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, XkbUnref>;

// The keyboard map by which a key's native code gives its own symbol; null
// where there is none.
Keymap newKeymap()
{
    const std::unique_ptr<xkb_context, XkbUnref> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    if (!context)
        return nullptr;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The X server's own map, for the core keyboard whose key codes Qt hands on.
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection
            || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return nullptr;
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device == -1)
            return nullptr;
        return Keymap{xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS)};
    }
    // Elsewhere (Wayland) native codes are evdev codes plus 8, the numbering
    // of XKB's default map, and the keys the game reads are the same in
    // every layout.
    return Keymap{xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)};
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
    std::optional<Keymap> keymap;   // made at the first key with a native code
};

Keyboard& keyboard()
{
    static Keyboard theKeyboard;
    return theKeyboard;
}

// The watched key is the key itself: F1 is F1 whatever modifiers are held,
// where Qt's key code follows the symbol they make of it (Ctrl+Alt+F1 is a
// console switch on X11, Shift+Alt is Meta). Where the platform gives no
// native code, Qt's key code is all there is.
std::int32_t keyCodeOf(const QKeyEvent& event)
{
    Keyboard& k = keyboard();
    if (const xkb_keycode_t keycode = event.nativeScanCode(); keycode != 0) {
        if (!k.keymap)
            k.keymap = newKeymap();
        const xkb_keysym_t* symbols = nullptr;
        if (*k.keymap && xkb_keymap_key_get_syms_by_level(k.keymap->get(), keycode, 0, 0, &symbols) > 0)
            if (const std::int32_t code = virtualKeyOfKeysym(symbols[0]))
                return code;
    }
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
