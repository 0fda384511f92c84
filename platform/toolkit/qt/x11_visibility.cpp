/*
 * Keeps track of whether the X server reports one window as fully covered. The constructor adds
 * visibility reports to this client's event mask on that window and installs the object as a
 * native event filter. The filter then passes each xcb event through coveredAfter and runs changed
 * only when the covered state flips. Off X11, or when the attributes cannot be read, nothing is
 * installed and the window never counts as covered.
 */
#include "platform/toolkit/qt/x11_visibility.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace toolkit {

X11Visibility::X11Visibility(QWindow* window, std::function<void()> changed)
    : window_(window)
    , changed_(std::move(changed))
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return;
    // winId() makes the native window if it has none yet, so the id is valid here.
    windowId_ = static_cast<std::uint32_t>(window->winId());
    // The events a client selects on a window are one mask of its own:
    // Qt's, with visibility changes added.
    const xcb_get_window_attributes_cookie_t asked = xcb_get_window_attributes(connection, windowId_);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, asked, nullptr), &std::free);
    if (!attributes)
        return;
    // Qt's own bits are kept: writing the visibility bit alone would replace this client's mask
    // and cut Qt off from its events.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, windowId_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
}

X11Visibility::~X11Visibility()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool coveredAfter(const xcb_generic_event_t& event, std::uint32_t window, bool covered)
{
    // Masking with 0x7F drops the flag the server sets on events sent by another client, so those
    // are read like the server's own.
    switch (event.response_type & 0x7F) {
    case XCB_VISIBILITY_NOTIFY: {
        const auto& report = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
        // A report for another window leaves the state as it was; partly covered and not covered
        // both count as not covered.
        return report.window == window ? report.state == XCB_VISIBILITY_FULLY_OBSCURED : covered;
    }
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t&>(event).window == window ? false : covered;
    default:
        return covered;
    }
}

bool X11Visibility::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || windowId_ == 0)
        return false;
    const bool covered = coveredAfter(*static_cast<const xcb_generic_event_t*>(message), windowId_, fullyCovered_);
    // changed_ runs only on a flip, not on every report.
    if (covered != fullyCovered_) {
        fullyCovered_ = covered;
        if (changed_)
            changed_();
    }
    return false;   // Qt sees it as ever
}

} // namespace toolkit
