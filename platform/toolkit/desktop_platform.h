#pragma once

// Which of Qt's platforms the game runs on, and what that platform lets a
// client do. On a Wayland desktop that also offers an X display (XWayland)
// the game runs on X11, where its window is placed centred and the window
// manager keeps the message box with it; natively on Wayland no client can
// place its own window.

#include <optional>
#include <string_view>

namespace toolkit {

// The platform to ask Qt for, given QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY as the environment has them (null when unset); nothing
// where the player chose one, or where neither display is there.
std::optional<std::string_view> platformToChoose(const char* qtPlatform, const char* display,
                                                 const char* waylandDisplay);

// Sets QT_QPA_PLATFORM by platformToChoose; before the application object exists.
void choosePlatform();

// Whether the running application is a native Wayland client.
bool onWayland();

} // namespace toolkit
