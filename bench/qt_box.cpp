// The bare Xlib program's job (bare_xlib.cpp) done by a minimal Qt widget,
// as any Qt program would: update() on each pointer motion and on a 50 ms
// timer, and a paint event that fills the box and draws the flag's frame.
// Reports "first_frame_ns" after its first paint; quits when its standard
// input ends.

#include "bench/first_paint.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <array>

namespace {

class Box : public QWidget {
public:
    Box()
    {
        setFixedSize(800, 800);
        setWindowTitle(QStringLiteral("minimal Qt"));
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (std::size_t f = 0; f < frames_.size(); ++f) {
            frames_[f] = QImage(flag_.size(), QImage::Format_RGB32);
            for (int y = 0; y < flag_.height(); ++y)
                for (int x = 0; x < flag_.width(); ++x)
                    frames_[f].setPixel(x, y, (x / 8 + static_cast<int>(f)) % 2 ? 0xFFD02020u : 0xFFFFFFFFu);
        }
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            frame_ = (frame_ + 1) % frames_.size();
            update(flag_);
        });
        timer_.start(50);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        update(box_);
        box_.moveTopLeft(event->position().toPoint() - QPoint(10, 10));
        update(box_);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.fillRect(box_, QColor(0x20, 0xA0, 0x40));
        painter.drawImage(flag_.topLeft(), frames_[frame_]);
    }

private:
    QRect box_{100, 100, 24, 26};
    QRect flag_{732, 500, 69, 47};
    std::array<QImage, 8> frames_;
    std::size_t frame_ = 0;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Box box;
    firstpaint::Watch watch(&box, [] { firstpaint::report(); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    box.show();
    return app.exec();
}
