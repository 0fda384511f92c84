#include "platform/toolkit/win32/game_window.h"

#include "platform/toolkit/controls.h"
#include "platform/toolkit/win32/application.h"
#include "platform/toolkit/win32/canvas_window.h"
#include "platform/toolkit/win32/keyboard.h"
#include "platform/toolkit/win32/window_procedure.h"

#include <algorithm>
#include <string>

namespace toolkit {

namespace {

// The platform's own class for game windows, where the form names none.
constexpr wchar_t defaultClassName[] = L"SpriteGameWindow";
// The program icon in the executable's resources.
constexpr WORD programIconId = 1;

void registerClass(const std::wstring& name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);   // fails harmlessly when a first window registered it
}

} // namespace

DWORD windowStyleOf(const WindowForm& form)
{
    // No WS_THICKFRAME: the frame is the fixed kind, and the window cannot be sized.
    DWORD style = WS_CLIPCHILDREN;
    style |= form.border == Border::none ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION;
    if (form.controlBox)
        style |= WS_SYSMENU;
    if (form.minimizeButton)
        style |= WS_MINIMIZEBOX;
    if (form.maximizeButton)
        style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD windowExStyleOf(const WindowForm& form) { return form.alwaysOnTop ? WS_EX_TOPMOST : 0; }

GameWindow::GameWindow(const Form& form)
    : form_(form.window)
    , canvasId_(form.canvas.id)
    , canvasGeometry_(form.canvas.geometry)
{
    const std::wstring className = form_.windowClassName.empty() ? defaultClassName : wideOf(form_.windowClassName);
    registerClass(className, windowProcedure);
    if (form_.backColour) {
        // The form's colour is 0xRRGGBB; GDI's is 0x00BBGGRR.
        const canvas::Colour rgb = *form_.backColour;
        background_ = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    const Geometry& outer = form_.geometry;
    // Built hidden, so no input reaches the canvas before the scene exists.
    CreateWindowExW(windowExStyleOf(form_), className.c_str(), wideOf(form_.title).c_str(), windowStyleOf(form_),
                    outer.left, outer.top, outer.width, outer.height, nullptr, nullptr, GetModuleHandleW(nullptr),
                    this);
    if (!window_)
        return;
    const int dpi = static_cast<int>(GetDpiForWindow(window_));
    canvasWindow_ = std::make_unique<CanvasWindow>(form.canvas, window_, canvasScaleOf(dpi));
    placeAndSize(dpi, nullptr);
    setIcons(form, dpi);
    EnableWindow(window_, !form_.disabled);

    for (const TemplateForm& t : form.templates) {
        templates_.push_back({t.id, std::make_unique<canvas::PreparedTemplate>(t.properties)});
        bindTemplate(t.id, templates_.back().prepared.get());
    }
    bindCanvas(canvasId_, &canvasWindow_->canvas());
}

GameWindow::~GameWindow()
{
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        unbindControls();
        DestroyWindow(window_);
    }
    canvasWindow_.reset();
    for (HICON icon : {bigIcon_, smallIcon_})
        if (icon)
            DestroyIcon(icon);
    if (background_)
        DeleteObject(background_);
}

// The client area is exactly what the canvas covers, at the screen's whole
// scale, and it never changes but with the scale. The frame around it is
// Windows' own, so the outer size is what the frame makes of it. Centred,
// the form's outer size goes into the centring formula, taken at the scale.
void GameWindow::placeAndSize(int dpi, const RECT* suggested)
{
    const int scale = canvasScaleOf(dpi);
    canvasWindow_->setScale(scale);
    const Geometry& at = canvasGeometry_;
    const canvas::SpriteCanvas& shown = canvasWindow_->canvas();
    RECT frame{0, 0, std::max((at.left + shown.width()) * scale, 1), std::max((at.top + shown.height()) * scale, 1)};
    AdjustWindowRectExForDpi(&frame, windowStyleOf(form_), FALSE, windowExStyleOf(form_), static_cast<UINT>(dpi));
    POINT topLeft{form_.geometry.left, form_.geometry.top};
    if (suggested)
        topLeft = {suggested->left, suggested->top};
    else if (form_.startPosition == StartPosition::centreScreen)
        topLeft = centredTopLeft(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 form_.geometry.width * scale, form_.geometry.height * scale);
    SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window's own icon where its form has one; otherwise the program icon
// of the executable's resources, at the sizes the title bar and the taskbar
// take, or drawn from the program form's picture where there is no such
// resource.
void GameWindow::setIcons(const Form& form, int dpi)
{
    const canvas::Bytes picture = form_.icon.empty() ? form.program.icon : form_.icon;
    const auto iconAt = [&](int sizeMetric) -> HICON {
        const int side = GetSystemMetricsForDpi(sizeMetric, static_cast<UINT>(dpi));
        if (form_.icon.empty())
            if (HANDLE loaded = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(programIconId), IMAGE_ICON,
                                           side, side, LR_DEFAULTCOLOR))
                return static_cast<HICON>(loaded);
        return iconOf(picture, side, side);
    };
    bigIcon_ = iconAt(SM_CXICON);
    smallIcon_ = iconAt(SM_CXSMICON);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

void GameWindow::show()
{
    if (!window_ || !form_.visible)
        return;
    canvasWindow_->composeForShowing();
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    if (HWND canvas = canvasWindow_->handle())
        SetFocus(canvas);
    UpdateWindow(window_);
}

void GameWindow::close()
{
    if (window_)
        SendMessageW(window_, WM_CLOSE, 0, 0);
}

void GameWindow::unbindControls()
{
    // Unbind only what is still this window's own.
    if (canvasWindow_ && findCanvas(canvasId_) == &canvasWindow_->canvas())
        bindCanvas(canvasId_, nullptr);
    for (const Template& t : templates_)
        if (findTemplate(t.id) == t.prepared.get())
            bindTemplate(t.id, nullptr);
}

LRESULT CALLBACK GameWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return handToOwner(window, message, wParam, lParam, &GameWindow::window_, &GameWindow::handleMessage);
}

LRESULT GameWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        // The canvas is the window's one control that takes the focus.
        if (canvasWindow_ && canvasWindow_->handle())
            SetFocus(canvasWindow_->handle());
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (windowKeyDown(wParam))
            return 0;
        break;
    case WM_WINDOWPOSCHANGED: {
        // Minimised, hidden or shown again: the flag waits while unseen.
        const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
        if (canvasWindow_)
            canvasWindow_->lookAgainWhetherSeen();
        return result;
    }
    case WM_DPICHANGED:
        // Moved to a screen of another scale: the canvas takes its whole
        // scale there, and the window the size that gives it.
        if (canvasWindow_)
            placeAndSize(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ERASEBKGND:
        // Only the strips the canvas does not cover (WS_CLIPCHILDREN).
        if (background_) {
            RECT client{};
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
            return 1;
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;   // nothing to save: the session may end
    case WM_ENDSESSION:
        if (wParam)
            endWithSession();
        return 0;
    case WM_DESTROY:
        // The program's only window: with it gone the event loop ends, code 0.
        unbindControls();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace toolkit
