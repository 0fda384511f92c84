// Lays a black window over part of the screen for a while, as a tooltip or
// a notification lies over a window: outside the window manager's care, so
// it takes no focus, and the window beneath is exposed when it goes.
//
//   okandu-x11-cover <x> <y> <width> <height> <seconds>

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: okandu-x11-cover <x> <y> <width> <height> <seconds>\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("okandu-x11-cover: no X display\n", stderr);
        return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), std::atoi(argv[1]), std::atoi(argv[2]),
                                       static_cast<unsigned>(std::atoi(argv[3])),
                                       static_cast<unsigned>(std::atoi(argv[4])), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    usleep(static_cast<useconds_t>(std::atof(argv[5]) * 1e6));
    XDestroyWindow(display, cover);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
