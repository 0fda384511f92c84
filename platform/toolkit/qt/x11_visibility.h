#pragma once

// Whether the X server says a window is fully covered by other windows.
// Qt turns the server's visibility reports into nothing, so a covered
// window would go on painting what nobody sees; this asks the server for
// them on that one window and reads them as they pass, leaving every event
// to Qt as it is.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

namespace toolkit {

// Whether window is covered whole after the server's event, given whether
// it was before. The server sends a window's visibility report before the
// exposures that come of the same change, and exposes no part of a window
// covered whole: so an exposure means it is not, even should Qt have set
// the window's events anew and with them left out its visibility reports.
// Read in the order the server sent them; Qt hands its own exposure events
// to the window later, so a report read meanwhile would come before an
// exposure that went before it.
bool coveredAfter(const xcb_generic_event_t& event, std::uint32_t window, bool covered);

class X11Visibility : public QAbstractNativeEventFilter {
public:
    // Does nothing unless the program runs on X11. changed runs when the
    // window becomes fully covered, and when it stops being so.
    X11Visibility(QWindow* window, std::function<void()> changed);
    ~X11Visibility() override;
    X11Visibility(const X11Visibility&) = delete;
    X11Visibility& operator=(const X11Visibility&) = delete;

    bool fullyCovered() const { return fullyCovered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWindow> window_;
    std::uint32_t windowId_ = 0;
    std::function<void()> changed_;
    bool fullyCovered_ = false;
    bool installed_ = false;
};

} // namespace toolkit
