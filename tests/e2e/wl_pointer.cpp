// A pointer for a wlroots compositor, through its virtual-pointer protocol:
// moves to absolute positions and the left button, as a mouse gives them.
//
//   okandu-wl-pointer WIDTH HEIGHT COMMAND...
//
// WIDTH and HEIGHT are the compositor's layout, so that positions are its
// pixels. Commands: `move X Y`, `press`, `release`, `sleep MS`. Exits 2
// where the compositor offers no virtual pointer.

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

// Holds the first seat announced and the virtual-pointer manager; either may stay null after the
// first roundtrip.
struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

// The announced version is ignored; both globals are bound at version 1.
void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    // Only the first seat is taken; later seats are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

// Event timestamp in milliseconds on the steady clock; the cast keeps the low 32 bits, so the
// value wraps every 2^32 ms, about 49.7 days.
std::uint32_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Parses a decimal argument; empty text or trailing characters such as "7x" end the program with
// status 1.
std::uint32_t number(const char* text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // For an empty string `end` stays on the terminator, so it needs its own test.
    if (!*text || *end) {
        std::fprintf(stderr, "okandu-wl-pointer: not a number: %s\n", text);
        std::exit(1);
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

int main(int argc, char** argv)
{
    // WIDTH and HEIGHT are required even when no command follows.
    if (argc < 3) {
        std::fputs("usage: okandu-wl-pointer WIDTH HEIGHT [move X Y | press | release | sleep MS]...\n", stderr);
        return 1;
    }
    // Sizes are parsed before connecting, so a bad size exits 1 without touching the display.
    const std::uint32_t width = number(argv[1]);
    const std::uint32_t height = number(argv[2]);

    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("okandu-wl-pointer: no Wayland display\n", stderr);
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    // A missing seat is not an error here; the null `globals.seat` then goes into the request as
    // it stands.
    if (!globals.pointers) {
        std::fputs("okandu-wl-pointer: the compositor offers no virtual pointer\n", stderr);
        return 2;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers,
                                                                                               globals.seat);
    // The compositor sets the new device up as the request arrives; motion
    // sent before that may be dropped.
    wl_display_roundtrip(display);

    // Commands start after the two size arguments.
    for (int i = 3; i < argc; ++i) {
        const std::string_view command = argv[i];
        if (command == "move" && i + 2 < argc) {
            const std::uint32_t x = number(argv[++i]);
            const std::uint32_t y = number(argv[++i]);
            // The compositor receives x and y together with the extent width by height, so when
            // the extent matches the layout, x 960 on a width of 1920 is the middle column.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x, y, width, height);
        } else if (command == "press" || command == "release") {
            // Each button event carries its own timestamp, taken on the same clock as the motion.
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), BTN_LEFT,
                                           command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                              : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (command == "sleep" && i + 1 < argc) {
            // The roundtrip sends queued events and waits until they are handled before the pause;
            // `continue` skips the frame and the flush because a sleep sends no event.
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(number(argv[++i])));
            continue;
        } else {
            std::fprintf(stderr, "okandu-wl-pointer: unknown command: %s\n", argv[i]);
            return 1;
        }
        // Closes a frame after each move or button, so every command is one pointer frame of its
        // own.
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_flush(display);
    }
    // Lets the compositor handle the last events before the pointer is destroyed.
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    // Delivers the destroy requests before disconnecting.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
