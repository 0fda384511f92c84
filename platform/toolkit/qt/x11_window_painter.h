#pragma once

// Canvas pixels put straight into an X11 window: one PutImage request for
// each changed area, sent on Qt's own connection in the same pass of the
// event loop. Qt's backing store would put the area into a pixmap of its
// own on the server and then copy it into the window (or hand it over in
// shared memory and wait to hear that the server is done with it), with
// Qt's own work for it on every flag frame and every motion. The backing
// store then keeps what Qt last painted, so the window's owner has it
// painted afresh before Qt shows it again (an exposure).

#include "platform/canvas/picture.h"
#include "platform/canvas/sprite_canvas.h"

#include <QPoint>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace toolkit {

class X11WindowPainter {
public:
    // None unless window is an X11 window whose pixels are the canvas's as
    // they are: 32 bits, red, green and blue bytes in the canvas's order.
    static std::unique_ptr<X11WindowPainter> forWindow(QWindow* window);
    ~X11WindowPainter();
    X11WindowPainter(const X11WindowPainter&) = delete;
    X11WindowPainter& operator=(const X11WindowPainter&) = delete;

    // Whether it still paints window's X window: false once Qt has made the
    // window anew, or where its pixels are not the canvas's one to one.
    bool paints(const QWindow& window) const;
    // Puts the areas of a frame (frame coordinates) into the window at
    // offset, and sends them.
    void put(std::span<const canvas::Pixel> frame, int frameWidth, int frameHeight,
             std::span<const canvas::Rect> areas, QPoint offset);

private:
    X11WindowPainter(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
    std::uint8_t depth_;
    std::size_t mostBytesARequest_;
    std::vector<canvas::Pixel> rows_;   // one area's rows end to end, as PutImage takes them
};

} // namespace toolkit
