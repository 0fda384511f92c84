// The floor under the game on X11: a bare Xlib program doing the game's
// visible job. An 800 x 800 white window; on each pointer motion a 24 x 26
// box moves to 10 pixels up and left of the pointer (the old place filled
// white, the new one green); and a 69 x 47 flag of eight frames put twenty
// times a second on a fixed 50 ms beat, while the window can be seen.
// Reports "first_frame_ns" once its first exposure is painted; quits when
// its standard input ends.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int size = 800;
constexpr int boxWidth = 24, boxHeight = 26;
constexpr int flagX = 732, flagY = 500, flagWidth = 69, flagHeight = 47;
constexpr long long framePeriodNs = 50'000'000;

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("no X display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const unsigned long white = WhitePixel(display, screen);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, size, size, 0,
                                              BlackPixel(display, screen), white);
    XStoreName(display, window, "bare Xlib");
    // Found by its process id, as window managers and tools find windows.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window,
                 ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask
                     | VisibilityChangeMask);
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = size;
    hints.min_height = hints.max_height = size;
    XSetWMNormalHints(display, window, &hints);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    // The flag's frames: a red cloth whose stripe moves, as a stand-in for the game's GIF.
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    std::array<XImage*, 8> frames{};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        auto* pixels = static_cast<std::uint32_t*>(std::malloc(flagWidth * flagHeight * 4));
        for (int y = 0; y < flagHeight; ++y)
            for (int x = 0; x < flagWidth; ++x)
                pixels[y * flagWidth + x] = (x / 8 + static_cast<int>(f)) % 2 ? 0xFFD02020u : 0xFFFFFFFFu;
        frames[f] = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), flagWidth, flagHeight, 32, 0);
    }

    int boxX = 100, boxY = 100;
    std::size_t frame = 0;
    bool mapped = false, obscured = false, reported = false;
    long long due = 0;
    const auto paintBox = [&] {
        XSetForeground(display, gc, 0x20A040);
        XFillRectangle(display, window, gc, boxX, boxY, boxWidth, boxHeight);
    };
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) {
                    XClearWindow(display, window);
                    paintBox();
                    XPutImage(display, window, gc, frames[frame], 0, 0, flagX, flagY, flagWidth, flagHeight);
                    XFlush(display);
                    if (!reported) {
                        XSync(display, False);
                        std::printf("first_frame_ns %lld\n", monotonicNs());
                        std::fflush(stdout);
                        reported = true;
                    }
                }
                break;
            case MotionNotify:
                XSetForeground(display, gc, white);
                XFillRectangle(display, window, gc, boxX, boxY, boxWidth, boxHeight);
                boxX = event.xmotion.x - 10;
                boxY = event.xmotion.y - 10;
                paintBox();
                XFlush(display);
                break;
            case MapNotify:
                mapped = true;
                due = monotonicNs();
                break;
            case UnmapNotify:
                mapped = false;
                break;
            case VisibilityNotify:
                obscured = event.xvisibility.state == VisibilityFullyObscured;
                due = monotonicNs();
                break;
            default:
                break;
            }
        }
        const bool waving = mapped && !obscured;
        const long long now = monotonicNs();
        if (waving && now >= due) {
            frame = (frame + 1) % frames.size();
            XPutImage(display, window, gc, frames[frame], 0, 0, flagX, flagY, flagWidth, flagHeight);
            XFlush(display);
            due += framePeriodNs;
            if (due <= now)
                due = now + framePeriodNs;   // asleep meanwhile: the beat starts anew
        }
        std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
        timespec wait{};
        const long long left = due - monotonicNs();
        wait.tv_sec = left > 0 ? left / 1000000000 : 0;
        wait.tv_nsec = left > 0 ? left % 1000000000 : 0;
        if (ppoll(fds.data(), fds.size(), waving ? &wait : nullptr, nullptr) > 0 && fds[1].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    for (XImage* image : frames)
        XDestroyImage(image);
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
