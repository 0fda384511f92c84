#include "platform/toolkit/qt/canvas_widget.h"

#include "platform/toolkit/qt/keyboard.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

namespace toolkit {

namespace {

constexpr std::uint32_t tickIntervalMs = 5;

// The system's millisecond tick count, wrapping at 32 bits as the canvas
// expects: CLOCK_MONOTONIC, which the tick's alarm counts on too.
std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::uint32_t tickCountOf(std::int64_t ns) { return static_cast<std::uint32_t>(ns / 1'000'000); }

std::uint32_t tickCountNow() { return tickCountOf(monotonicNs()); }

struct CanvasPoint {
    int x = 0;
    int y = 0;
};

// Canvas pixels are whole logical pixels; a fractional position (a scaled
// screen) belongs to the pixel it lies in. A position beyond the 32-bit
// range is held at its end, which is off the canvas as well.
CanvasPoint canvasPointOf(const QMouseEvent& event)
{
    const QPointF position = event.position();
    return {canvas::integerPart(std::floor(position.x())), canvas::integerPart(std::floor(position.y()))};
}

} // namespace

CanvasWidget::CanvasWidget(const CanvasForm& form, QWidget* parent)
    : QWidget(parent)
    , canvas_(std::make_shared<canvas::SpriteCanvas>(std::max(form.geometry.width, 0),
                                                     std::max(form.geometry.height, 0), form.BackColor))
{
    setGeometry(form.geometry.left, form.geometry.top, canvas_->width(), canvas_->height());
    setAttribute(Qt::WA_OpaquePaintEvent);   // the frame buffer covers every pixel
    setMouseTracking(true);
    setFocusPolicy(form.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    setEnabled(!form.disabled);
    if (!form.visible)
        hide();

    QCoreApplication::instance()->installEventFilter(this);

    alarm_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (alarm_ < 0)
        qFatal("The canvas cannot have a timer: %s", std::strerror(errno));
    alarmRang_ = new QSocketNotifier(alarm_, QSocketNotifier::Read, this);
    connect(alarmRang_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        if (::read(alarm_, &expirations, sizeof expirations) <= 0)
            return;   // set anew since it rang
        ticking_ = false;
        tick();
    });
    canvas_->events.tickWorkAdded = [this] { tickSoonerIfNeeded(); };
    tickAt(tickCountNow() + tickIntervalMs);
}

CanvasWidget::~CanvasWidget()
{
    delete alarmRang_;
    ::close(alarm_);
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintFrame(painter, event->region(), QPoint());
    painted_ = true;
    if (afterFirstPaint)
        QTimer::singleShot(0, this, std::exchange(afterFirstPaint, nullptr));
}

// Draws the given areas of the canvas (widget coordinates), placed at offset.
void CanvasWidget::paintFrame(QPainter& painter, const QRegion& region, QPoint offset) const
{
    const std::span<const canvas::Pixel> pixels = canvas_->frameBuffer();
    if (pixels.empty())
        return;
    // Shown in place: the canvas's pixel layout is the one QImage uses.
    const QImage frame(reinterpret_cast<const uchar*>(pixels.data()), canvas_->width(), canvas_->height(),
                       qsizetype{canvas_->width()} * qsizetype{sizeof(canvas::Pixel)}, QImage::Format_RGB32);
    // Scaled up on a high-density screen, canvas pixels stay hard-edged blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& area : region)
        painter.drawImage(area.topLeft() + offset, frame, area);
}

// What a tick changes (the flag's next frame, twenty times a second while
// nobody plays) and what a pointer movement changes (the pig, a thousand
// times a second on a fast mouse) goes straight to the window system, as a
// window without widgets paints, in the same pass of the event loop.
// Through QWidget's repaint manager each would cost an update request
// posted to the event loop, a second pass of it and the widget paint
// machinery: a fifth more of the game's whole idle CPU time, and a third of
// a drag's. On X11 the changed areas go into the window as they are, one
// request each (X11WindowPainter); elsewhere, or on a scaled screen, into
// the window's backing store, which is then flushed. Where something else
// may cover the canvas in its window, or the window has not been painted
// yet, the change takes the ordinary way.
void CanvasWidget::paintChanges()
{
    const std::vector<canvas::Rect> areas = canvas_->composeDirty();
    if (areas.empty())
        return;
    QWidget* const top = window();
    QWindow* const handle = top->windowHandle();
    const bool straight = canPaintStraightToTheWindow() && handle && handle->isExposed();
    const QPoint offset = straight ? mapTo(top, QPoint()) : QPoint();
    if (straight && x11Painter_ && x11Painter_->paints(*handle)) {
        x11Painter_->put(canvas_->frameBuffer(), canvas_->width(), canvas_->height(), areas, offset);
        for (const canvas::Rect& area : areas)
            backingStoreBehind_ |= QRect(area.x, area.y, area.width, area.height);
        return;
    }
    QRegion region;
    for (const canvas::Rect& area : areas)
        region += QRect(area.x, area.y, area.width, area.height);
    QBackingStore* const store = top->backingStore();
    if (!straight || !store || store->size() != top->size()) {
        update(region);
        return;
    }
    const QRegion inWindow = region.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice* const device = store->paintDevice();
    if (!copyFrame(device, region, offset)) {
        QPainter painter(device);
        paintFrame(painter, region, offset);
    }
    store->endPaint();
    store->flush(inWindow, handle);
}

// Where the window's image takes canvas pixels as they are, one to one and
// 32 bits each, they are copied row by row; a painter costs more than the
// copy of a flag's frame. The canvas keeps its pixels opaque, so they go as
// they are. False where the image is not such (a scaled screen), or where
// it shares its pixels with a copy, which writing would change as well.
bool CanvasWidget::copyFrame(QPaintDevice* device, const QRegion& region, QPoint offset) const
{
    if (!device || device->devType() != QInternal::Image)
        return false;
    // Read through a const image: asking a writable one for its rows makes
    // it check, row by row, whether it must first become a copy of its own.
    const QImage& image = *static_cast<const QImage*>(device);
    const QImage::Format format = image.format();
    if (image.devicePixelRatio() != 1.0 || !image.isDetached()
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const std::span<const canvas::Pixel> pixels = canvas_->frameBuffer();
    const QRect canvasArea(0, 0, canvas_->width(), canvas_->height());
    const QRect imageArea = image.rect().translated(-offset);
    const auto rowLength = static_cast<std::size_t>(canvas_->width());
    const auto imageStride = static_cast<std::size_t>(image.bytesPerLine());
    auto* const imageBits = const_cast<uchar*>(image.constBits());
    for (const QRect& area : region) {
        const QRect copied = area & canvasArea & imageArea;
        const auto rowBytes = static_cast<std::size_t>(copied.width()) * sizeof(canvas::Pixel);
        for (int y = copied.top(); y <= copied.bottom(); ++y) {
            const canvas::Pixel* from = pixels.data() + static_cast<std::size_t>(y) * rowLength + copied.left();
            uchar* to = imageBits + static_cast<std::size_t>(y + offset.y()) * imageStride
                + static_cast<std::size_t>(copied.left() + offset.x()) * sizeof(canvas::Pixel);
            std::memcpy(to, from, rowBytes);
        }
    }
    return true;
}

// The canvas is the only thing in its window where it lies: shown, painted
// once already, with no child widget and no later (so higher) sibling over it.
bool CanvasWidget::canPaintStraightToTheWindow() const
{
    if (!painted_ || !isVisible() || !updatesEnabled())
        return false;
    for (const QObject* own : children()) {
        const auto* widget = qobject_cast<const QWidget*>(own);
        if (widget && widget->isVisible())
            return false;
    }
    const QWidget* child = this;
    for (const QWidget* parent = parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling && sibling->isVisible() && !sibling->isWindow()
                && sibling->geometry().intersects(QRect(mapTo(parent, QPoint()), size())))
                return false;
        }
    }
    return true;
}

void CanvasWidget::showEvent(QShowEvent* event)
{
    // The scene is built while the window is hidden; the first paint shows it whole.
    if (!event->spontaneous())
        canvas_->composeAll();
    watchWindow();
    QWidget::showEvent(event);
}

// The window system tells the top-level window, not its children, when it
// can no longer be seen (minimised, unmapped) and when it can again. Its
// expose events reach eventFilter, which sees every event of the program.
void CanvasWidget::watchWindow()
{
    QWindow* handle = window()->windowHandle();
    if (!handle || handle == watchedWindow_)
        return;
    if (watchedWindow_)
        disconnect(watchedWindow_, nullptr, this, nullptr);
    watchedWindow_ = handle;
    connect(handle, &QWindow::windowStateChanged, this, [this] { lookAgainWhetherSeen(); });
    visibility_ = std::make_unique<X11Visibility>(handle, [this] { lookAgainWhetherSeen(); });
    x11Painter_ = X11WindowPainter::forWindow(handle);
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
        // Seen here before the window repaints what it exposes, so a flag
        // woken here is painted at its caught-up frame, never the old one.
        if (watched == watchedWindow_) {
            lookAgainWhetherSeen();
            // What Qt shows of an exposure comes from its backing store:
            // painted afresh first where changes have gone past it.
            if (!backingStoreBehind_.isEmpty())
                update(std::exchange(backingStoreBehind_, QRect()));
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press in any other widget or window of the program ends the
        // chance of a double-click here.
        if (watched != this && watched->isWidgetType())
            lastPress_.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CanvasWidget::lookAgainWhetherSeen()
{
    const bool seen = watchedWindow_ && watchedWindow_->isExposed()
        && !watchedWindow_->windowStates().testFlag(Qt::WindowMinimized)
        && !(visibility_ && visibility_->fullyCovered());
    if (seen == seen_)
        return;
    seen_ = seen;
    if (seen) {
        tick();
        return;
    }
    if (!msUntilTickMatters(tickCountNow()))
        stopTicks();
}

template<typename Call>
void CanvasWidget::forwardToCanvas(Call call)
{
    const std::shared_ptr<canvas::SpriteCanvas> keepAlive = canvas_;
    const QPointer<CanvasWidget> self = this;
    call(*keepAlive);
    if (self) {
        paintChanges();
        tickSoonerIfNeeded();
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) { buttonPressed(*event, false); }

// Qt sends this in place of the second press of a double-click.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) { buttonPressed(*event, true); }

void CanvasWidget::buttonPressed(const QMouseEvent& event, bool qtSaysDoubleClick)
{
    const bool secondPress = isSecondPressOfDoubleClick(event, qtSaysDoubleClick);
    const CanvasPoint at = canvasPointOf(event);
    if (event.button() != Qt::LeftButton || !isOnCanvas(at.x, at.y))
        return;
    if (secondPress)
        forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonDoubleClicked(at.x, at.y); });
    else
        forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonPressed(at.x, at.y); });
}

// A double-click is two presses on the canvas. Qt pairs a press with the
// program's previous press wherever that went, the message box's OK
// button included, so its word counts only when that press was here. And
// where Qt has spent a press on such a pairing, the next press here is
// paired by the same rule of time, distance and button.
bool CanvasWidget::isSecondPressOfDoubleClick(const QMouseEvent& event, bool qtSaysDoubleClick)
{
    const std::optional<Press> first = std::exchange(lastPress_, std::nullopt);
    bool second = false;
    if (first && qtSaysDoubleClick) {
        second = true;
    } else if (first && first->qtCalledItADoubleClick) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF distance = event.globalPosition() - first->globalPosition;
        second = event.button() == first->button
            && event.timestamp() - first->timestamp < static_cast<quint64>(hints->mouseDoubleClickInterval())
            && std::abs(distance.x()) <= hints->mouseDoubleClickDistance()
            && std::abs(distance.y()) <= hints->mouseDoubleClickDistance();
    }
    if (!second)
        lastPress_ = Press{event.button(), event.timestamp(), event.globalPosition(), qtSaysDoubleClick};
    return second;
}

// The window losing the focus to another program ends the chance of a
// double-click here, as a press elsewhere in the program does (eventFilter).
void CanvasWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        lastPress_.reset();
    QWidget::changeEvent(event);
}

// Qt keeps sending moves and the release to the widget the button went down
// on, wherever the pointer is. The canvas does not capture the mouse, so
// what happens off the canvas is dropped.
void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const CanvasPoint at = canvasPointOf(*event);
    if (event->button() == Qt::LeftButton && isOnCanvas(at.x, at.y))
        forwardToCanvas([at](canvas::SpriteCanvas& c) { c.leftButtonReleased(at.x, at.y); });
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    const CanvasPoint at = canvasPointOf(*event);
    const bool leftButtonDown = event->buttons().testFlag(Qt::LeftButton);
    if (isOnCanvas(at.x, at.y))
        forwardToCanvas([at, leftButtonDown](canvas::SpriteCanvas& c) { c.pointerMoved(at.x, at.y, leftButtonDown); });
}

bool CanvasWidget::isOnCanvas(int x, int y) const
{
    return x >= 0 && y >= 0 && x < canvas_->width() && y < canvas_->height();
}

void CanvasWidget::tick()
{
    ++tickCount_;
    const std::uint32_t now = tickCountNow();
    const std::shared_ptr<canvas::SpriteCanvas> keepAlive = canvas_;
    const QPointer<CanvasWidget> self = this;
    keepAlive->tick(now, keyboardState());
    if (!self)
        return;
    paintChanges();
    // Ticks that would find nothing to do are skipped, so that the game
    // costs next to nothing while it waits: the alarm sleeps until the
    // flag's next frame is due, to the millisecond, or until a key goes
    // down. A frame shown late would put every later one off the beat.
    const std::optional<std::uint32_t> wait = msUntilTickMatters(now);
    if (!wait) {
        stopTicks();
        return;
    }
    tickAt(now + (*wait == 0 ? tickIntervalMs : *wait));
}

// How long until a tick could change anything, up to a second; 0 while a
// key is watched (ticks then come every tick period).
std::optional<std::uint32_t> CanvasWidget::msUntilTickMatters(std::uint32_t now) const
{
    const std::optional<std::uint32_t> wait = canvas_->msUntilTickMatters(
        now, keyboardState(), seen_ ? canvas::SpriteCanvas::Sight::seen : canvas::SpriteCanvas::Sight::unseen);
    if (!wait)
        return std::nullopt;
    constexpr std::uint32_t longest = 1000;
    return std::min(*wait, longest);
}

// Sets the alarm for the moment the tick count reaches due: the start of
// that millisecond on the monotonic clock.
void CanvasWidget::tickAt(std::uint32_t due)
{
    const std::int64_t nowNs = monotonicNs();
    const auto ahead = static_cast<std::int32_t>(due - tickCountOf(nowNs));
    const std::int64_t dueNs = (nowNs / 1'000'000 + std::max(ahead, 0)) * 1'000'000;
    itimerspec alarm{};
    alarm.it_value.tv_sec = static_cast<time_t>(dueNs / 1'000'000'000);
    alarm.it_value.tv_nsec = static_cast<long>(dueNs % 1'000'000'000);
    if (alarm.it_value.tv_sec == 0 && alarm.it_value.tv_nsec == 0)
        alarm.it_value.tv_nsec = 1;   // all zeros would disarm it
    timerfd_settime(alarm_, TFD_TIMER_ABSTIME, &alarm, nullptr);
    ticking_ = true;
    nextTickAt_ = due;
}

void CanvasWidget::stopTicks()
{
    const itimerspec disarmed{};
    timerfd_settime(alarm_, 0, &disarmed, nullptr);
    ticking_ = false;
}

void CanvasWidget::tickSoonerIfNeeded()
{
    const std::uint32_t now = tickCountNow();
    const std::optional<std::uint32_t> wait = msUntilTickMatters(now);
    if (!wait)
        return;   // a running alarm looks again at its next tick
    const std::uint32_t due = now + (*wait == 0 ? tickIntervalMs : *wait);
    if (ticking_ && static_cast<std::int32_t>(nextTickAt_ - due) <= 0)
        return;
    tickAt(due);
}

} // namespace toolkit
