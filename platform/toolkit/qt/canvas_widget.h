#pragma once

// The sprite canvas as a Qt widget: it paints the canvas's frame buffer,
// hands it the left button and pointer movements in canvas pixels, and runs
// its tick.

#include "platform/canvas/sprite_canvas.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/qt/x11_visibility.h"
#include "platform/toolkit/qt/x11_window_painter.h"

#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace toolkit {

class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(const CanvasForm& form, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    canvas::SpriteCanvas& canvas() { return *canvas_; }
    // How many ticks have run, for tests.
    std::uint64_t tickCount() const { return tickCount_; }

    // The tick timer waits while ticks would have nothing to do; a key
    // going down or a change the canvas made wakes it when it must.
    void tickSoonerIfNeeded();
    // Whether the canvas can be seen: not while its window is minimised,
    // the window system says it is not exposed, or the X server says other
    // windows cover it whole. Unseen, only a watched key going down wakes
    // the tick.
    bool isSeen() const { return seen_; }

    // Run once, from the event loop, after the canvas has first been painted.
    std::function<void()> afterFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Calls into the canvas, then paints what it changed.
    template<typename Call>
    void forwardToCanvas(Call call);
    bool isOnCanvas(int x, int y) const;
    void buttonPressed(const QMouseEvent& event, bool qtSaysDoubleClick);
    bool isSecondPressOfDoubleClick(const QMouseEvent& event, bool qtSaysDoubleClick);
    void tick();
    std::optional<std::uint32_t> msUntilTickMatters(std::uint32_t now) const;
    void tickAt(std::uint32_t due);
    void stopTicks();
    void paintChanges();
    bool canPaintStraightToTheWindow() const;
    void paintFrame(QPainter& painter, const QRegion& region, QPoint offset) const;
    bool copyFrame(QPaintDevice* device, const QRegion& region, QPoint offset) const;
    void watchWindow();
    void lookAgainWhetherSeen();

    // Shared so that a handler that closes the window mid-event cannot pull
    // the canvas out from under the call that raised it.
    std::shared_ptr<canvas::SpriteCanvas> canvas_;
    // The tick's alarm: a timer of the kernel's, set to the very millisecond
    // a tick is due (a flag frame's due time) rather than to an interval
    // from whenever the last tick happened to run.
    int alarm_ = -1;
    QSocketNotifier* alarmRang_ = nullptr;
    bool ticking_ = false;            // the alarm is set
    std::uint32_t nextTickAt_ = 0;    // when, on the tick count
    std::uint64_t tickCount_ = 0;
    bool seen_ = true;
    bool painted_ = false;   // the first paint event has come
    QPointer<QWindow> watchedWindow_;
    std::unique_ptr<X11Visibility> visibility_;   // of the watched window
    std::unique_ptr<X11WindowPainter> x11Painter_;   // of the watched window, on X11
    // Where changes have gone to the window past its backing store (canvas
    // pixels, bounds): painted afresh there before Qt shows it again.
    QRect backingStoreBehind_;

    // The last press on the canvas, while it may still be the first of a
    // double-click: no press has gone anywhere else since.
    struct Press {
        Qt::MouseButton button = Qt::NoButton;
        quint64 timestamp = 0;
        QPointF globalPosition;
        bool qtCalledItADoubleClick = false;   // then Qt pairs no later press with it
    };
    std::optional<Press> lastPress_;
};

} // namespace toolkit
