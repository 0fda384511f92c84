// The keyboard as the canvas reads it, from the GUI thread's own keyboard
// state; and the game window's Esc and key-pressed event.

#include "platform/toolkit/win32/keyboard.h"

#include "platform/toolkit/win32/application.h"
#include "platform/toolkit/win32/canvas_window.h"
#include "platform/toolkit/win32/game_window.h"

namespace toolkit {

namespace {

struct Keyboard {
    HHOOK hook = nullptr;
    canvas::KeyboardState state;
};

Keyboard& keyboard()
{
    static Keyboard theKeyboard;
    return theKeyboard;
}

// Called for every key message the thread takes from its queue, in the
// game's own loop or a message box's. A key going down may be a watched
// one, so the canvas's tick must look at once, even if it was resting.
LRESULT CALLBACK keyMessageSeen(int code, WPARAM virtualKey, LPARAM flags)
{
    const bool goingDown = (flags & (LPARAM{1} << 31)) == 0;
    const bool repeat = (flags & (LPARAM{1} << 30)) != 0;
    if (code == HC_ACTION && goingDown && !repeat)
        if (GameWindow* window = gameWindow())
            window->canvasWindow().keyGoingDown();
    return CallNextHookEx(nullptr, code, virtualKey, flags);
}

bool isDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

} // namespace

void watchKeyboard()
{
    Keyboard& k = keyboard();
    if (!k.hook)
        k.hook = SetWindowsHookExW(WH_KEYBOARD, keyMessageSeen, nullptr, GetCurrentThreadId());
}

void stopKeyboard()
{
    Keyboard& k = keyboard();
    if (k.hook)
        UnhookWindowsHookEx(k.hook);
    k.hook = nullptr;
}

const canvas::KeyboardState& keyboardState()
{
    canvas::KeyboardState& state = keyboard().state;
    state.releaseAll();
    // A key is the game's only while one of its windows has the focus: a
    // key let go in another program never reaches the thread, whose state
    // would hold it down for good.
    BYTE keys[256] = {};
    if (GetFocus() == nullptr || !GetKeyboardState(keys))
        return state;
    for (int key = 1; key < 256; ++key)
        if (keys[key] & 0x80)
            state.setDown(key, true);
    return state;
}

std::int32_t modifierBits()
{
    return (isDown(VK_CONTROL) ? canvas::modifier::ctrl : 0) | (isDown(VK_SHIFT) ? canvas::modifier::shift : 0)
        | (isDown(VK_MENU) ? canvas::modifier::alt : 0);
}

bool windowKeyDown(WPARAM virtualKey)
{
    GameWindow* window = gameWindow();
    if (!window)
        return false;
    const WindowForm& form = window->form();
    const auto keyCode = static_cast<std::int32_t>(virtualKey);
    const std::int32_t modifiers = modifierBits();
    if (keyCode == canvas::vk::escape && modifiers == 0 && form.escClosesWindow) {
        // Taken before the window's key-pressed event: the window closes as by its close button.
        window->close();
        return true;
    }
    if (form.events.keyPressed)
        form.events.keyPressed(keyCode, modifiers);
    return false;   // the handler reports no result, so the key goes on
}

} // namespace toolkit
