#pragma once

// Which of Qt's platforms the game runs on, and what that platform lets a
// client do. On a Wayland desktop whose compositor draws the windows' frames
// itself (KWin, sway and the other wlroots compositors) the game runs
// natively: it gets the desktop's own title bar, the box stays over the game
// and the picture is drawn at the screen's scale. Where the compositor leaves
// the frames to its clients (mutter, GNOME Shell, weston) Qt would draw a
// title bar of its own, so the game goes through XWayland when there is an X
// display. A platform the player chose is never second-guessed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// What a Wayland compositor said when asked for its globals.
enum class Compositor {
    unknown,                  // not asked (no Wayland display), or it did not answer
    drawsFrames,              // offers xdg-decoration or KDE's server decorations
    leavesFramesToClients,
};

// Everything the choice depends on: the environment's variables as it has
// them (null when unset), the compositor, and which of Qt's platform plugins
// are installed.
struct PlatformSituation {
    const char* qtPlatform = nullptr;   // QT_QPA_PLATFORM
    const char* display = nullptr;      // DISPLAY
    const char* waylandDisplay = nullptr;
    Compositor compositor = Compositor::unknown;
    bool waylandPlugin = true;
    bool xcbPlugin = true;
};

struct PlatformChoice {
    // Handed to Qt as its platform (a list tried in turn); nothing where the
    // player chose one or where Qt's own choice stands.
    std::optional<std::string_view> platform;
    // Set where the game cannot start: the Debian package that would let it.
    std::string_view missingPackage;
};

PlatformChoice platformToChoose(const PlatformSituation& situation);

// Asks the Wayland compositor named by WAYLAND_DISPLAY for its globals: one
// round trip, a millisecond; unknown when it cannot be reached in time.
Compositor askCompositor();

// Whether one of the given folders of platform plugins holds Qt's plugin
// for "wayland" or "xcb".
bool platformPluginInstalled(std::string_view platform, const std::vector<std::string>& folders);

// The platform to run on, before the application object exists: the value
// for Qt's -platform argument, or nothing. Leaves the environment as it is,
// so programs the game starts see the desktop the player has. Where the
// plugin the desktop needs is missing it says which package to install and
// ends the program with exit code 1.
std::optional<std::string> choosePlatform();

// Whether the running application is a native Wayland client.
bool onWayland();

} // namespace toolkit
