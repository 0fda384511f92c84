#pragma once

// The sprite canvas as a Windows child window: it paints the canvas's frame
// buffer, hands it the left button and pointer movements in canvas pixels,
// and runs its tick.

#include "platform/canvas/sprite_canvas.h"
#include "platform/toolkit/form.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace toolkit {

class CanvasWindow {
public:
    // Made as a child of parent; each canvas pixel is scale x scale pixels
    // of the screen.
    CanvasWindow(const CanvasForm& form, HWND parent, int scale);
    ~CanvasWindow();
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    HWND handle() const { return window_; }   // null once Windows has destroyed it
    canvas::SpriteCanvas& canvas() { return *canvas_; }
    int scale() const { return scale_; }
    void setScale(int scale);
    // How many ticks have run, for tests.
    std::uint64_t tickCount() const { return tickCount_; }

    // Composes the whole canvas, for the first time the window is shown.
    void composeForShowing();
    // The tick timer waits while ticks would have nothing to do; a key
    // going down or a change the canvas made wakes it when it must.
    void tickSoonerIfNeeded();
    // A key is going down (the keyboard hook sees it as the thread takes it
    // from its queue): a tick follows as soon as the thread's keyboard state
    // has it down, before the key's release is taken in, so that even a
    // short tap of a watched key is seen.
    void keyGoingDown();
    // Whether the canvas can be seen: not while its window is minimised or
    // hidden. Unseen, only a watched key going down wakes the tick.
    bool isSeen() const { return seen_; }
    void lookAgainWhetherSeen();

    // Run once, from the event loop, after the canvas has first been painted.
    std::function<void()> afterFirstPaint;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    struct CanvasPoint {
        int x = 0;
        int y = 0;
    };
    CanvasPoint canvasPointOf(LPARAM position) const;
    bool isOnCanvas(CanvasPoint at) const;
    // Calls into the canvas, then repaints what it changed.
    template<typename Call>
    void forwardToCanvas(Call call);
    void tick();
    std::optional<int> intervalUntilTickMatters(std::uint32_t now) const;
    void startTimer(int intervalMs, std::uint32_t now);
    void stopTimer();
    void repaintChanged();
    void paint();

    HWND window_ = nullptr;
    // Shared so that a handler that closes the window mid-event cannot pull
    // the canvas out from under the call that raised it.
    std::shared_ptr<canvas::SpriteCanvas> canvas_;
    int scale_ = 1;
    std::uint64_t tickCount_ = 0;
    bool timerRunning_ = false;
    int timerInterval_ = 0;
    std::uint32_t nextTickAt_ = 0;   // when the running timer fires next, on the tick count
    bool seen_ = true;
    bool painted_ = false;   // the first WM_PAINT has come
};

} // namespace toolkit
