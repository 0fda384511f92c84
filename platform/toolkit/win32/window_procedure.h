#pragma once

// The window procedure of a window that an object of ours stands behind:
// the object comes with WM_NCCREATE (CreateWindowExW's last argument), is
// kept in the window's user data, and gets every message from then on.

#include <windows.h>

namespace toolkit {

template<typename Owner>
LRESULT handToOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND Owner::*handle,
                    LRESULT (Owner::*handleMessage)(UINT, WPARAM, LPARAM))
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->*handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return (self->*handleMessage)(message, wParam, lParam);
}

} // namespace toolkit
