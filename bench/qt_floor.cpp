// The least a Qt program can do for the bare Xlib program's job
// (bare_xlib.cpp): Qt's event loop and Qt's input delivery, as the game
// keeps them, and nothing of Qt's painting. A plain QWindow with no backing
// store, drawn with the same few X requests the bare program sends, on Qt's
// own X connection: on each pointer motion Qt hands the window, the box's
// old place filled white and the new one green; the flag's frame put on a
// 50 ms beat from a periodic timer, while the window is exposed and not
// covered whole. What it costs above the bare program is what Qt itself
// costs, below anything a Qt program can take away.
// Reports "first_frame_ns" once its first exposure is painted; quits when
// its standard input ends.

#include "platform/toolkit/qt/x11_visibility.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWindow>

#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int side = 800;
constexpr int boxWidth = 24, boxHeight = 26;
constexpr int flagX = 732, flagY = 500, flagWidth = 69, flagHeight = 47;
constexpr std::uint32_t white = 0xFFFFFF, green = 0x20A040;

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

class Floor : public QWindow {
public:
    Floor()
    {
        setTitle(QStringLiteral("Qt floor"));
        setMinimumSize(QSize(side, side));
        setMaximumSize(QSize(side, side));
        resize(side, side);
        for (std::size_t f = 0; f < frames_.size(); ++f) {
            frames_[f].resize(flagWidth * flagHeight);
            for (int y = 0; y < flagHeight; ++y)
                for (int x = 0; x < flagWidth; ++x)
                    frames_[f][y * flagWidth + x] = (x / 8 + static_cast<int>(f)) % 2 ? 0xFFD02020u : 0xFFFFFFFFu;
        }
        beat_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        beatRang_ = std::make_unique<QSocketNotifier>(beat_, QSocketNotifier::Read);
        QObject::connect(beatRang_.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expirations = 0;
            if (::read(beat_, &expirations, sizeof expirations) > 0) {
                frame_ = (frame_ + 1) % frames_.size();
                putFlag();
                xcb_flush(connection_);
            }
        });
    }

    ~Floor() override { ::close(beat_); }

    void connectToServer()
    {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 ? x11->connection() : nullptr;
        if (!connection_) {
            std::fputs("not on X11\n", stderr);
            std::exit(1);
        }
        window_ = static_cast<xcb_window_t>(winId());
        gc_ = xcb_generate_id(connection_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        visibility_ = std::make_unique<toolkit::X11Visibility>(this, [this] { wave(); });
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        wave();
        if (!isExposed())
            return;
        fill(white, 0, 0, side, side);
        fill(green, boxX_, boxY_, boxWidth, boxHeight);
        putFlag();
        xcb_flush(connection_);
        if (!reported_) {
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));   // drawn
            std::printf("first_frame_ns %lld\n", monotonicNs());
            std::fflush(stdout);
            reported_ = true;
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        fill(white, boxX_, boxY_, boxWidth, boxHeight);
        boxX_ = static_cast<int>(event->position().x()) - 10;
        boxY_ = static_cast<int>(event->position().y()) - 10;
        fill(green, boxX_, boxY_, boxWidth, boxHeight);
        xcb_flush(connection_);
    }

private:
    void fill(std::uint32_t colour, int x, int y, int width, int height)
    {
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t area{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                   static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
        xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &area);
    }

    void putFlag()
    {
        const std::vector<std::uint32_t>& pixels = frames_[frame_];
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, flagWidth, flagHeight, flagX, flagY, 0,
                      24, static_cast<std::uint32_t>(pixels.size() * sizeof pixels[0]),
                      reinterpret_cast<const std::uint8_t*>(pixels.data()));
    }

    // The beat runs while the window can be seen, from the moment it can.
    void wave()
    {
        const bool waving = isExposed() && !(visibility_ && visibility_->fullyCovered());
        if (waving == waving_)
            return;
        waving_ = waving;
        itimerspec beat{};
        if (waving) {
            beat.it_interval.tv_nsec = 50'000'000;
            beat.it_value = beat.it_interval;
        }
        timerfd_settime(beat_, 0, &beat, nullptr);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::unique_ptr<toolkit::X11Visibility> visibility_;
    std::array<std::vector<std::uint32_t>, 8> frames_;
    std::size_t frame_ = 0;
    int boxX_ = 100, boxY_ = 100;
    int beat_ = -1;
    std::unique_ptr<QSocketNotifier> beatRang_;
    bool waving_ = false;
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Floor floor;
    floor.create();
    floor.connectToServer();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QGuiApplication::quit();
        }
    });
    floor.show();
    return app.exec();
}
