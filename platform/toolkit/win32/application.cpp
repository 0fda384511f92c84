#include "platform/toolkit/win32/application.h"

#include "platform/sound/sound.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/win32/canvas_window.h"
#include "platform/toolkit/win32/game_window.h"
#include "platform/toolkit/win32/keyboard.h"

#include <mmsystem.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

struct ToolkitState {
    std::optional<Form> form;
    // Kept until shutdown, also once Windows has destroyed its window, so
    // that a handler still running when the window goes finds its objects.
    std::unique_ptr<GameWindow> window;
    void (*shutdownHook)() = nullptr;
    bool timerPeriodSet = false;
    bool finished = false;   // the shutdown hook has run, the sound output is closed
};

ToolkitState& state()
{
    static ToolkitState toolkitState;
    return toolkitState;
}

// What shutdown does before the window object goes: the shutdown hook
// once, the sound output closed, the system's timer period given back.
void finish()
{
    ToolkitState& s = state();
    if (s.finished)
        return;
    s.finished = true;
    if (const auto hook = std::exchange(s.shutdownHook, nullptr))
        hook();
    sound::close();
    stopKeyboard();
    if (std::exchange(s.timerPeriodSet, false))
        timeEndPeriod(1);
}

// The messages already waiting in the thread's queue, before the window is shown.
void processWaitingMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));   // for the event loop to see
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// An icon's mask: every bit clear, so the colour bitmap's alpha alone says
// what shows.
HBITMAP emptyMask(int width, int height)
{
    const std::vector<BYTE> bits(static_cast<std::size_t>((width + 15) / 16 * 2) * static_cast<std::size_t>(height), 0);
    return CreateBitmap(width, height, 1, 1, bits.data());
}

} // namespace

GameWindow* gameWindow()
{
    GameWindow* window = state().window.get();
    return window && window->handle() ? window : nullptr;
}

std::wstring wideOf(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

HICON iconOf(canvas::Bytes picture, int width, int height)
{
    const canvas::DecodedPicture decoded = canvas::decodePicture(picture);
    if (!decoded || width <= 0 || height <= 0)
        return nullptr;
    const canvas::RawFrame frame = decoded.picture->frames.front().unpacked();
    // A top-down 32-bit DIB with alpha at the icon's size; the picture,
    // drawn at its nearest pixels, fills it whole.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                            &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour || !bits)
        return nullptr;
    auto* to = static_cast<canvas::Pixel*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t from = static_cast<std::size_t>(y * frame.height / height) * static_cast<std::size_t>(frame.width)
                + static_cast<std::size_t>(x * frame.width / width);
            to[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                frame.pixels[from];
        }
    const HBITMAP mask = emptyMask(width, height);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

void endWithSession()
{
    // After WM_ENDSESSION returns the system may end the process at any
    // moment, so the game is closed and shut down here and now; the event
    // loop, should it still run, then ends as usual.
    if (GameWindow* window = gameWindow())
        DestroyWindow(window->handle());
    finish();
}

void initialise(const Form& form)
{
    ToolkitState& s = state();
    s.form = form;
    s.finished = false;
    // The canvas tick asks for 5 ms; at the system's default timer period
    // of 15.6 ms its timer would come at a third of that pace.
    if (!s.timerPeriodSet)
        s.timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    watchKeyboard();
}

void registerShutdownHook(void (*hook)()) { state().shutdownHook = hook; }

void loadFirstWindow(Control window)
{
    ToolkitState& s = state();
    if (!mayLoadFirstWindow(s.form ? &*s.form : nullptr, window, s.window != nullptr))
        return;

    s.window = std::make_unique<GameWindow>(*s.form);
    GameWindow* created = gameWindow();
    if (!created) {
        std::fprintf(stderr, "loadFirstWindow: Windows made no window (error %lu).\n", GetLastError());
        return;
    }
    connectEvents(created->canvasWindow().canvas(), s.form->canvas.events);
    processWaitingMessages();
    if (const auto onCreated = s.form->window.events.created)
        onCreated();
    if (!gameWindow() || !s.form->window.visible)
        return;
    // The sound output opens once the window is on the screen: loading the
    // sound libraries and reaching the device would only delay it.
    created->canvasWindow().afterFirstPaint = [] { sound::open(); };
    created->show();
}

int runEventLoop()
{
    if (!state().window) {
        std::fputs("runEventLoop: there is no window to run.\n", stderr);
        return 0;
    }
    MSG message{};
    BOOL got = 0;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 0;
}

void shutdown()
{
    finish();
    // The window goes as it came, its Windows window first if it still has one.
    state().window.reset();
}

} // namespace toolkit
