#pragma once

// Whether the X server says a window is fully covered by other windows.
// Qt turns the server's visibility reports into nothing, so a covered
// window would go on painting what nobody sees; this asks the server for
// them on that one window and reads them as they pass, leaving every event
// to Qt as it is.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <functional>

namespace toolkit {

class X11Visibility : public QAbstractNativeEventFilter {
public:
    // Does nothing unless the program runs on X11. changed runs when the
    // window becomes fully covered, and when it stops being so.
    X11Visibility(QWindow* window, std::function<void()> changed);
    ~X11Visibility() override;
    X11Visibility(const X11Visibility&) = delete;
    X11Visibility& operator=(const X11Visibility&) = delete;

    bool fullyCovered() const { return fullyCovered_; }
    // The server exposes no part of a window covered whole: an exposure
    // means it is not, even should Qt have set the window's events anew
    // and with them left out its visibility reports.
    void exposed() { fullyCovered_ = false; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWindow> window_;
    std::uint32_t windowId_ = 0;
    std::function<void()> changed_;
    bool fullyCovered_ = false;
    bool installed_ = false;
};

} // namespace toolkit
