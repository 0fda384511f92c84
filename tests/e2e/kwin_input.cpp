// Pointer and keys for KWin, through its fake-input protocol: absolute
// moves in the compositor's pixels, the left button, and keys by their
// Linux input code, as a mouse and a keyboard give them.
//
//   okandu-kwin-input COMMAND...
//
// Commands: `move X Y`, `press`, `release`, `key CODE` (down and up),
// `sleep MS`. Exits 2 where the compositor offers no fake input.

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

// Holds the fake-input object bound during the first roundtrip; it stays null unless the
// compositor announces the interface at version 4 or above, and main then exits with status 2.
struct Globals {
    org_kde_kwin_fake_input* input = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    // Only version 4 of the interface is requested, even when the compositor announces a newer
    // one; an older announcement is passed over.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        globals->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

// The removal of a global is not tracked.
void onGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

// Parses a decimal argument; empty text or anything left after the digits, as in "12a", ends the
// program with status 1.
std::uint32_t number(const char* text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // An empty string leaves `end` at the terminating zero, so it needs its own test.
    if (!*text || *end) {
        std::fprintf(stderr, "okandu-kwin-input: not a number: %s\n", text);
        std::exit(1);
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

int main(int argc, char** argv)
{
    // A null name connects to the display the environment names.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("okandu-kwin-input: no Wayland display\n", stderr);
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // Once this roundtrip returns, onGlobal has seen every global the compositor announced, so a
    // null `input` really means it offers none.
    wl_display_roundtrip(display);
    if (!globals.input) {
        std::fputs("okandu-kwin-input: the compositor offers no fake input (version 4)\n", stderr);
        return 2;
    }
    // The roundtrip after this makes the compositor handle the authentication before the first
    // event request arrives.
    org_kde_kwin_fake_input_authenticate(globals.input, "okandu end-to-end test", "drives the game under test");
    wl_display_roundtrip(display);

    // Commands run left to right; each one takes its own arguments by advancing `i`.
    for (int i = 1; i < argc; ++i) {
        const std::string_view command = argv[i];
        // `i + 2 < argc` requires both coordinates; a `move` without them falls through to the
        // unknown-command branch and exits 1.
        if (command == "move" && i + 2 < argc) {
            const std::uint32_t x = number(argv[++i]);
            const std::uint32_t y = number(argv[++i]);
            // Whole pixels become 24.8 fixed-point values, so positions have no fractional part.
            org_kde_kwin_fake_input_pointer_motion_absolute(globals.input, wl_fixed_from_int(static_cast<int>(x)),
                                                            wl_fixed_from_int(static_cast<int>(y)));
        } else if (command == "press" || command == "release") {
            org_kde_kwin_fake_input_button(globals.input, BTN_LEFT,
                                           command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                              : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (command == "key" && i + 1 < argc) {
            const std::uint32_t code = number(argv[++i]);
            // The roundtrip delivers the press before the 30 ms hold; the release is sent by the
            // flush after the branch.
            org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (command == "sleep" && i + 1 < argc) {
            // The roundtrip sends everything queued before the pause and waits until the
            // compositor has handled it; `continue` skips the flush, which is already done.
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(number(argv[++i])));
            continue;
        } else {
            std::fprintf(stderr, "okandu-kwin-input: unknown command: %s\n", argv[i]);
            return 1;
        }
        // Sends the requests without waiting for the compositor to handle them.
        wl_display_flush(display);
    }
    // Lets the compositor handle every input request before the fake-input object is destroyed.
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_destroy(globals.input);
    wl_registry_destroy(registry);
    // Delivers the destroy requests before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
