#include "platform/toolkit/win32/canvas_window.h"

#include "platform/toolkit/win32/keyboard.h"
#include "platform/toolkit/win32/window_procedure.h"

#include <windowsx.h>
#include <mmsystem.h>

#include <algorithm>
#include <span>
#include <utility>

namespace toolkit {

namespace {

constexpr int tickIntervalMs = 5;
constexpr UINT_PTR tickTimerId = 1;
// Posted by the first paint, so that what waits for it runs from the event
// loop, after the picture is on the screen.
constexpr UINT firstPaintDone = WM_APP + 1;
// Posted when a key goes down. Posted messages come before input in the
// thread's queue, so it is handled right after the key's WM_KEYDOWN has
// been taken in, and before its WM_KEYUP.
constexpr UINT keyWentDown = WM_APP + 2;
constexpr wchar_t className[] = L"SpriteCanvas";

// The system's millisecond tick count, wrapping at 32 bits as the canvas
// expects; to the millisecond, where GetTickCount moves in steps of the
// system's timer period.
std::uint32_t tickCountNow() { return static_cast<std::uint32_t>(timeGetTime()); }

// Floor division: a pixel left of or above the canvas stays off it.
int canvasCoordinate(int windowCoordinate, int scale)
{
    return windowCoordinate >= 0 ? windowCoordinate / scale : -((-windowCoordinate + scale - 1) / scale);
}

void registerClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A second press within the double-click time comes as WM_LBUTTONDBLCLK,
    // the canvas's double-click, in place of a press.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;   // the frame buffer covers every pixel: nothing to erase
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);   // fails harmlessly when a first canvas registered it
}

} // namespace

CanvasWindow::CanvasWindow(const CanvasForm& form, HWND parent, int scale)
    : canvas_(std::make_shared<canvas::SpriteCanvas>(std::max(form.geometry.width, 0),
                                                     std::max(form.geometry.height, 0), form.BackColor))
    , scale_(std::max(scale, 1))
{
    registerClass(windowProcedure);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (form.visible)
        style |= WS_VISIBLE;
    if (form.tabStop)
        style |= WS_TABSTOP;
    CreateWindowExW(0, className, L"", style, form.geometry.left * scale_, form.geometry.top * scale_,
                    canvas_->width() * scale_, canvas_->height() * scale_, parent, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!window_)
        return;
    EnableWindow(window_, !form.disabled);
    canvas_->events.tickWorkAdded = [this] { tickSoonerIfNeeded(); };
    startTimer(tickIntervalMs, tickCountNow());
}

CanvasWindow::~CanvasWindow()
{
    canvas_->events.tickWorkAdded = nullptr;
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK CanvasWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return handToOwner(window, message, wParam, lParam, &CanvasWindow::window_, &CanvasWindow::handleMessage);
}

// One flat switch, as a window procedure reads best: each message handed to
// the canvas core in canvas pixels, or answered here.
LRESULT CanvasWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        // A press on an inactive window both activates it and counts as a press.
        SetFocus(window_);
        const CanvasPoint at = canvasPointOf(lParam);
        if (isOnCanvas(at))
            forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonPressed(at.x, at.y); });
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        SetFocus(window_);
        const CanvasPoint at = canvasPointOf(lParam);
        if (isOnCanvas(at))
            forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonDoubleClicked(at.x, at.y); });
        return 0;
    }
    case WM_LBUTTONUP: {
        const CanvasPoint at = canvasPointOf(lParam);
        if (isOnCanvas(at))
            forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonReleased(at.x, at.y); });
        return 0;
    }
    case WM_MOUSEMOVE: {
        // The canvas does not capture the mouse: moves and the release come
        // only while the pointer is over it.
        const CanvasPoint at = canvasPointOf(lParam);
        const bool leftButtonDown = (wParam & MK_LBUTTON) != 0;
        if (isOnCanvas(at))
            forwardToCanvas([at, leftButtonDown](canvas::SpriteCanvas& c) { c.pointerMoved(at.x, at.y, leftButtonDown); });
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (windowKeyDown(wParam))
            return 0;
        break;
    case WM_TIMER:
        if (wParam == tickTimerId) {
            tick();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;   // painted whole by WM_PAINT: erasing first would flicker
    case WM_PAINT:
        paint();
        return 0;
    case keyWentDown:
        tick();
        return 0;
    case firstPaintDone:
        if (afterFirstPaint)
            std::exchange(afterFirstPaint, nullptr)();
        return 0;
    case WM_NCDESTROY:
        // Windows kills the window's timer with it; the canvas itself stays
        // until the toolkit shuts down, for handlers still running.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        timerRunning_ = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

CanvasWindow::CanvasPoint CanvasWindow::canvasPointOf(LPARAM position) const
{
    return {canvasCoordinate(GET_X_LPARAM(position), scale_), canvasCoordinate(GET_Y_LPARAM(position), scale_)};
}

bool CanvasWindow::isOnCanvas(CanvasPoint at) const
{
    return at.x >= 0 && at.y >= 0 && at.x < canvas_->width() && at.y < canvas_->height();
}

template<typename Call>
void CanvasWindow::forwardToCanvas(Call call)
{
    const std::shared_ptr<canvas::SpriteCanvas> keepAlive = canvas_;
    call(*keepAlive);
    if (window_) {
        repaintChanged();
        tickSoonerIfNeeded();
    }
}

void CanvasWindow::setScale(int scale)
{
    scale_ = std::max(scale, 1);
    if (!window_)
        return;
    SetWindowPos(window_, nullptr, 0, 0, canvas_->width() * scale_, canvas_->height() * scale_,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, FALSE);
}

void CanvasWindow::composeForShowing()
{
    canvas_->composeAll();
    if (window_)
        InvalidateRect(window_, nullptr, FALSE);
}

void CanvasWindow::lookAgainWhetherSeen()
{
    if (!window_)
        return;
    const HWND top = GetAncestor(window_, GA_ROOT);
    const bool seen = IsWindowVisible(top) && !IsIconic(top);
    if (seen == seen_)
        return;
    seen_ = seen;
    if (seen) {
        tick();
        return;
    }
    if (!intervalUntilTickMatters(tickCountNow()))
        stopTimer();
}

void CanvasWindow::tick()
{
    ++tickCount_;
    const std::uint32_t now = tickCountNow();
    const std::shared_ptr<canvas::SpriteCanvas> keepAlive = canvas_;
    keepAlive->tick(now, keyboardState());
    if (!window_)
        return;
    repaintChanged();
    // Ticks that would find nothing to do are skipped, so that the game
    // costs next to nothing while it waits: the timer sleeps, in whole tick
    // periods, until the flag's next frame, or until a key goes down.
    const std::optional<int> interval = intervalUntilTickMatters(now);
    if (!interval) {
        stopTimer();
        return;
    }
    if (timerInterval_ != *interval || !timerRunning_)
        startTimer(*interval, now);
    else
        nextTickAt_ = now + static_cast<std::uint32_t>(*interval);
}

std::optional<int> CanvasWindow::intervalUntilTickMatters(std::uint32_t now) const
{
    const std::optional<std::uint32_t> wait = canvas_->msUntilTickMatters(
        now, keyboardState(), seen_ ? canvas::SpriteCanvas::Sight::seen : canvas::SpriteCanvas::Sight::unseen);
    if (!wait)
        return std::nullopt;
    constexpr std::uint32_t longest = 1000;
    const std::uint32_t periods = (std::min(*wait, longest) + tickIntervalMs - 1) / tickIntervalMs;
    return static_cast<int>(std::max<std::uint32_t>(periods, 1) * tickIntervalMs);
}

void CanvasWindow::keyGoingDown()
{
    if (window_)
        PostMessageW(window_, keyWentDown, 0, 0);
}

void CanvasWindow::tickSoonerIfNeeded()
{
    if (!window_)
        return;
    const std::uint32_t now = tickCountNow();
    const std::optional<int> interval = intervalUntilTickMatters(now);
    if (!interval)
        return;   // a running timer looks again at its next tick
    const bool soonEnough = timerRunning_ && static_cast<std::int32_t>(nextTickAt_ - now) <= *interval;
    if (!soonEnough)
        startTimer(*interval, now);
}

// SetTimer with the same id replaces the running timer. Windows raises
// intervals below 10 ms to 10 ms, so the 5 ms tick comes as often as the
// system allows. Its WM_TIMER comes through whatever loop runs, a message
// box's included, so the flag waves and F1 works while a box is open.
void CanvasWindow::startTimer(int intervalMs, std::uint32_t now)
{
    if (!window_)
        return;
    timerRunning_ = SetTimer(window_, tickTimerId, static_cast<UINT>(intervalMs), nullptr) != 0;
    timerInterval_ = intervalMs;
    nextTickAt_ = now + static_cast<std::uint32_t>(intervalMs);
}

void CanvasWindow::stopTimer()
{
    if (window_ && timerRunning_)
        KillTimer(window_, tickTimerId);
    timerRunning_ = false;
}

void CanvasWindow::repaintChanged()
{
    for (const canvas::Rect& area : canvas_->composeDirty()) {
        const RECT changed{area.x * scale_, area.y * scale_, (area.x + area.width) * scale_,
                           (area.y + area.height) * scale_};
        InvalidateRect(window_, &changed, FALSE);
    }
}

// Copies the canvas pixels under the area to repaint straight from the
// frame buffer, whose 32-bit pixels are what a 32-bit DIB holds: blue,
// green, red and a byte GDI ignores. Scaled up, each canvas pixel becomes a
// hard-edged block: COLORONCOLOR stretches without blending.
void CanvasWindow::paint()
{
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(window_, &ps);
    const std::span<const canvas::Pixel> pixels = canvas_->frameBuffer();
    const int width = canvas_->width();
    const int height = canvas_->height();
    if (dc && !pixels.empty()) {
        const RECT& area = ps.rcPaint;
        const int left = std::clamp(canvasCoordinate(area.left, scale_), 0, width);
        const int top = std::clamp(canvasCoordinate(area.top, scale_), 0, height);
        const int right = std::clamp(canvasCoordinate(area.right + scale_ - 1, scale_), 0, width);
        const int bottom = std::clamp(canvasCoordinate(area.bottom + scale_ - 1, scale_), 0, height);
        const int columns = right - left;
        const int rows = bottom - top;
        if (columns > 0 && rows > 0) {
            // The band of rows to paint as a top-down DIB of its own, so that
            // its source rows need no counting from either end.
            BITMAPINFO band{};
            band.bmiHeader.biSize = sizeof band.bmiHeader;
            band.bmiHeader.biWidth = width;
            band.bmiHeader.biHeight = -rows;
            band.bmiHeader.biPlanes = 1;
            band.bmiHeader.biBitCount = 32;
            band.bmiHeader.biCompression = BI_RGB;
            const canvas::Pixel* firstRow = pixels.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(width);
            if (scale_ == 1) {
                SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(columns), static_cast<DWORD>(rows), left, 0, 0,
                                  static_cast<UINT>(rows), firstRow, &band, DIB_RGB_COLORS);
            } else {
                SetStretchBltMode(dc, COLORONCOLOR);
                StretchDIBits(dc, left * scale_, top * scale_, columns * scale_, rows * scale_, left, 0, columns, rows,
                              firstRow, &band, DIB_RGB_COLORS, SRCCOPY);
            }
        }
    }
    EndPaint(window_, &ps);
    if (!painted_) {
        painted_ = true;
        PostMessageW(window_, firstPaintDone, 0, 0);
    }
}

} // namespace toolkit
