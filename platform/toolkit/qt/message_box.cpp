// The game's message box: modal for the whole program, shown in the middle
// of the handler that asks for it.

#include "platform/toolkit/qt/application.h"
#include "platform/toolkit/qt/desktop_platform.h"
#include "platform/toolkit/qt/game_window.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace toolkit {

namespace {

// While the box is open the game answers nothing else, so the player must
// never lose it: minimised (where a title bar or a key still offers that),
// it comes back at once; maximised, it takes its size back; and whenever the
// game window is activated (restored, clicked, Alt+Tab) the box is raised
// over it and takes the keyboard, so that Return and Esc reach it.
class BoxKeeper : public QObject {
public:
    BoxKeeper(QMessageBox& box, QWidget* game) : box_(box), game_(game)
    {
        box_.installEventFilter(this);
        if (game_)
            game_->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            if (gameHasFocus(focus))
                bringBackLater();
        });
        settle_.setSingleShot(true);
        settle_.setInterval(300);
        connect(&settle_, &QTimer::timeout, this, [this] {
            if (box_.isVisible() && gameHasFocus(QGuiApplication::focusWindow()))
                showAnew();
        });
    }
    ~BoxKeeper() override
    {
        if (game_)
            game_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        constexpr Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (watched == &box_ && event->type() == QEvent::WindowStateChange && box_.isMinimized())
            QTimer::singleShot(0, this, [this] { showAnew(); });   // not in the middle of the change
        else if (watched == &box_ && event->type() == QEvent::WindowStateChange && (box_.windowState() & grown))
            box_.setWindowState(box_.windowState() & ~grown);   // Qt's own title bar offers maximise
        else if (watched == game_ && event->type() == QEvent::WindowActivate)
            bringBackLater();
        return false;
    }

private:
    bool gameHasFocus(QWindow* focus) const { return focus && game_ && focus == game_->windowHandle(); }

    void bringBackLater() { QTimer::singleShot(0, this, [this] { bringBack(); }); }

    void bringBack()
    {
        if (!box_.isVisible())
            return;
        if (box_.isMinimized()) {
            showAnew();
            return;
        }
        box_.raise();
        box_.activateWindow();
        // A Wayland compositor does not tell a client that it minimised one
        // of its windows, and may leave it minimised however it is asked to
        // activate it (mutter does). Where the game still has the keyboard
        // a moment later, the box is shown anew.
        settle_.start();
    }

    // Hidden and shown again, the box is a new window, which every
    // compositor shows and gives the keyboard. Not more than once a second,
    // should a compositor never give it the keyboard.
    void showAnew()
    {
        if (!box_.isVisible() || (shownAnew_.isValid() && shownAnew_.elapsed() < 1000))
            return;
        shownAnew_.start();
        box_.hide();
        box_.setWindowState(box_.windowState() & ~Qt::WindowMinimized);
        box_.show();
        box_.raise();
        box_.activateWindow();
    }

    QMessageBox& box_;
    QPointer<QWidget> game_;
    QTimer settle_;
    QElapsedTimer shownAnew_;
};

} // namespace

std::int32_t messageBox(std::string_view text, std::int32_t /*style*/)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fputs("messageBox: the toolkit is not initialised.\n", stderr);
        return 0;
    }
    // Shown right here, in the middle of whatever handler asked for it: the
    // game relies on the call returning only once the box is gone. Its modal
    // loop keeps the canvas ticking meanwhile.
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("信息："));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());   // some styles give buttons icons; the box has none
    // Wide enough for the title bar to show the caption beside its buttons.
    box.setStyleSheet(QStringLiteral("QLabel { min-width: 10em; }"));
    box.setWindowModality(Qt::ApplicationModal);
    // A dialog's title bar with the close box only: no window manager
    // offers to minimise or maximise it. (Qt 6.4's own title bar, on
    // Wayland desktops that leave the frame to the program, draws both
    // buttons whatever the box asks for; the keeper below answers them.)
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint);
    // On Wayland a box without a parent is a toplevel like any other, which
    // a click on the game window may raise over it; as the game window's
    // child the compositor keeps it above. On X11 the window manager keeps
    // a program's dialog above its other windows as it is.
    GameWindow* window = gameWindow();
    if (onWayland() && window && window->isVisible()) {
        box.winId();
        box.windowHandle()->setTransientParent(window->windowHandle());
    }
    // The box's own loop, which ends when the box is answered or the game
    // quits; unlike exec()'s, not when the box is hidden to be shown again.
    BoxKeeper keeper(box, window);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec(QEventLoop::DialogExec);
    // The keyboard goes back to the game, which a window manager that saw
    // the box shown anew may leave with no window at all (mutter on XWayland).
    if (window && window->isVisible() && !QApplication::activeWindow())
        window->activateWindow();
    return 1;
}

} // namespace toolkit
