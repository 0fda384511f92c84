/*
 * Picks Qt's platform plugin from the environment before Qt starts, and tells afterwards whether
 * Qt ended up on native Wayland. platformToChoose depends only on its three arguments;
 * choosePlatform feeds it the real environment and writes any answer back into QT_QPA_PLATFORM.
 */
#include "platform/toolkit/desktop_platform.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <string>

namespace toolkit {

namespace {

// An unset variable and an empty one count alike as not set.
bool isSet(const char* variable) { return variable && *variable; }

} // namespace

std::optional<std::string_view> platformToChoose(const char* qtPlatform, const char* display,
                                                 const char* waylandDisplay)
{
    // A platform the player chose is left as it is.
    if (isSet(qtPlatform))
        return std::nullopt;
    // Where the X display cannot be reached after all, Qt goes on to the next one.
    if (isSet(display))
        return isSet(waylandDisplay) ? "xcb;wayland" : "xcb";
    if (isSet(waylandDisplay))
        return "wayland";
    return std::nullopt;
}

void choosePlatform()
{
    const std::optional<std::string_view> platform = platformToChoose(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (platform)
        setenv("QT_QPA_PLATFORM", std::string{*platform}.c_str(), 1);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace toolkit
