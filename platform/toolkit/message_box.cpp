// The game's message box: modal for the whole program, shown in the middle
// of the handler that asks for it.

#include "platform/toolkit/application.h"
#include "platform/toolkit/desktop_platform.h"
#include "platform/toolkit/game_window.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <cstdio>

namespace toolkit {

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
    // On Wayland a box without a parent is a toplevel like any other, which
    // a click on the game window may raise over it; as the game window's
    // child the compositor keeps it above. X11 window managers keep the
    // program's dialogs with it as they are.
    if (GameWindow* window = gameWindow(); onWayland() && window && window->isVisible()) {
        box.winId();
        box.windowHandle()->setTransientParent(window->windowHandle());
    }
    box.exec();
    return 1;
}

} // namespace toolkit
