/*
 * Chooses Qt's platform plugin before the application object exists. choosePlatform reads the
 * environment and looks for the platform plugins in the folders Qt searches. Only when both a
 * Wayland display and its plugin are present does it briefly connect and ask the compositor
 * whether it draws window frames. platformToChoose turns that situation into a plugin list for Qt,
 * or into the package to install. onWayland later reports what Qt actually ran on.
 */
#include "platform/toolkit/qt/desktop_platform.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace toolkit {

namespace {

// A null pointer and an empty string both count as unset.
bool isSet(const char* variable) { return variable && *variable; }

struct Globals {
    bool serverDecorations = false;
};

void onGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
              std::uint32_t /*version*/)
{
    // Either decoration manager sets the flag, and no other interface clears it, so the order in
    // which globals arrive does not matter.
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0
        || std::strcmp(interface, "org_kde_kwin_server_decoration_manager") == 0)
        static_cast<Globals*>(data)->serverDecorations = true;
}

void onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// Sets the flag whose address was registered. The sync answers only after every earlier event,
// including each registry global, has been dispatched, so the wait loop ends with the globals
// complete.
void onSyncDone(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener syncListener{onSyncDone};

} // namespace

PlatformChoice platformToChoose(const PlatformSituation& s)
{
    if (isSet(s.qtPlatform))
        return {};
    const bool x11 = isSet(s.display);
    const bool wayland = isSet(s.waylandDisplay);
    if (wayland && s.waylandPlugin) {
        // Where the X display cannot be reached after all, Qt goes on to the
        // next in the list, and the other way round.
        if (s.compositor == Compositor::drawsFrames)
            return {x11 && s.xcbPlugin ? "wayland;xcb" : "wayland", {}};
        // Reached when the compositor leaves frames to clients or is unknown. For example, with
        // both displays, both plugins and an unknown compositor, the result is "xcb;wayland";
        // without DISPLAY it is just "wayland".
        if (!x11 || !s.xcbPlugin)
            return {"wayland", {}};
        return {"xcb;wayland", {}};
    }
    if (x11 && s.xcbPlugin)
        return {"xcb", {}};
    // No plugin serves any available display, so the package named follows the display that
    // exists, with Wayland checked first.
    if (wayland)
        return {{}, "qt6-wayland"};
    if (x11)
        return {{}, "libqt6gui6"};
    return {};
}

Compositor askCompositor()
{
    // A socket handed down by the parent (WAYLAND_SOCKET) can be connected
    // to only once, and that is Qt's to do.
    if (!isSet(std::getenv("WAYLAND_DISPLAY")) || isSet(std::getenv("WAYLAND_SOCKET")))
        return Compositor::unknown;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Compositor::unknown;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // One round trip, but never more than half a second for a compositor that hangs.
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!done) {
        // A full socket buffer (EAGAIN) is retried on the next pass; any other flush error ends
        // the wait with done still false.
        if (wl_display_flush(display) < 0 && errno != EAGAIN)
            break;
        // For example, 200 ms after the start, left is 300, and poll waits at most that long; at
        // or past the deadline the loop stops.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        // A poll timeout (0), a poll failure or a failed dispatch ends the wait. Each dispatch
        // runs the registry and sync listeners.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0 || wl_display_dispatch(display) < 0)
            break;
    }
    // The objects are torn down on every path once connected, so the answer rests only on done and
    // the flag.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!done)
        return Compositor::unknown;
    return globals.serverDecorations ? Compositor::drawsFrames : Compositor::leavesFramesToClients;
}

bool platformPluginInstalled(std::string_view platform, const std::vector<std::string>& folders)
{
    // Qt's Wayland platform comes as two plugins, either of which serves "wayland".
    const std::vector<std::string_view> files = platform == "wayland"
        ? std::vector<std::string_view>{"libqwayland-generic.so", "libqwayland-egl.so"}
        : std::vector<std::string_view>{"libqxcb.so"};
    // With an error_code, exists returns false for an unreadable path instead of throwing, so such
    // a folder counts as lacking the plugin.
    std::error_code error;
    for (const std::string& folder : folders)
        for (std::string_view file : files)
            if (std::filesystem::exists(std::filesystem::path(folder) / file, error))
                return true;
    return false;
}

std::optional<std::string> choosePlatform()
{
    PlatformSituation s;
    s.qtPlatform = std::getenv("QT_QPA_PLATFORM");
    s.display = std::getenv("DISPLAY");
    s.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    // A player's choice skips the plugin search and the compositor query; platformToChoose would
    // return nothing for it anyway.
    if (isSet(s.qtPlatform))
        return std::nullopt;
    // Where Qt looks for its platform plugins: QT_QPA_PLATFORM_PLUGIN_PATH,
    // the folders in QT_PLUGIN_PATH, then its own.
    std::vector<std::string> folders;
    if (const QByteArray platformFolder = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"); !platformFolder.isEmpty())
        folders.push_back(platformFolder.toStdString());
    QStringList pluginFolders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // Qt's own plugin folder comes after every QT_PLUGIN_PATH entry, and each gets "/platforms"
    // appended.
    pluginFolders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : pluginFolders)
        folders.push_back((folder + QLatin1String("/platforms")).toStdString());
    s.waylandPlugin = platformPluginInstalled("wayland", folders);
    s.xcbPlugin = platformPluginInstalled("xcb", folders);
    // Otherwise the compositor stays unknown, which platformToChoose treats like one that leaves
    // frames to clients.
    if (isSet(s.waylandDisplay) && s.waylandPlugin)
        s.compositor = askCompositor();

    const PlatformChoice choice = platformToChoose(s);
    if (!choice.missingPackage.empty()) {
        std::fprintf(stderr, "Qt's %s platform plugin is not installed: install the package %.*s.\n",
                     isSet(s.waylandDisplay) ? "Wayland" : "X11",
                     static_cast<int>(choice.missingPackage.size()), choice.missingPackage.data());
        std::exit(1);
    }
    if (!choice.platform)
        return std::nullopt;
    return std::string{*choice.platform};
}

// A prefix match, so platform names that begin with "wayland", such as "wayland-egl", also count.
bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace toolkit
