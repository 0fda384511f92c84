// The game's message box: modal for the whole program, shown in the middle
// of the handler that asks for it.

#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/win32/application.h"
#include "platform/toolkit/win32/game_window.h"

#include <windows.h>

namespace toolkit {

std::int32_t messageBox(std::string_view text, std::int32_t /*style*/)
{
    // Owned by no window and task-modal: Windows disables every top-level
    // window of the thread while it is open, the game window among them.
    // Its modal loop dispatches the canvas's WM_TIMER, so the flag waves on
    // and F1 restarts the game while it is open; the call returns only once
    // the box is gone, as the game relies on.
    const HWND active = GetActiveWindow();
    const int result = MessageBoxW(nullptr, wideOf(text).c_str(), L"信息：", MB_OK | MB_TASKMODAL);
    // A box owned by nobody gives the activation back to nobody in
    // particular; the game window had it, so it takes it back.
    if (GameWindow* window = gameWindow(); window && active == window->handle())
        SetForegroundWindow(window->handle());
    return result;
}

} // namespace toolkit
