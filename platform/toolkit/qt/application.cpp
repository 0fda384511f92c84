#include "platform/toolkit/qt/application.h"

#include "platform/sound/sound.h"
#include "platform/toolkit/qt/canvas_widget.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/qt/desktop_platform.h"
#include "platform/toolkit/qt/game_window.h"
#include "platform/toolkit/qt/keyboard.h"
#include "platform/toolkit/qt/signals.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace toolkit {

namespace {

struct ToolkitState {
    std::optional<Form> form;
    QPointer<QApplication> ownApplication;   // made by initialise, deleted by shutdown
    QPointer<QTranslator> qtTranslator;
    QPointer<GameWindow> window;
    void (*shutdownHook)() = nullptr;
    bool quitRequested = false;   // by a signal, maybe before the event loop runs
};

ToolkitState& state()
{
    static ToolkitState toolkitState;
    return toolkitState;
}

QApplication* application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

QString qStringOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Qt's own texts, the message box's OK button among them, follow the
// desktop's language when Qt's translations are installed; without them
// they stay English.
void loadQtTranslations(ToolkitState& s)
{
    if (s.qtTranslator)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        s.qtTranslator = translator;
    } else {
        delete translator;
    }
}

// A signal ends the game as the close box does. An open message box would
// hold the exit back (its window still counts, and its loop runs inside a
// handler), so every event loop is told to end, the box's too.
void quitOnSignal()
{
    ToolkitState& s = state();
    s.quitRequested = true;
    if (s.window)
        s.window->close();
    QCoreApplication::exit(0);
}

} // namespace

GameWindow* gameWindow() { return state().window; }

QImage imageOf(canvas::Bytes picture)
{
    const canvas::DecodedPicture decoded = canvas::decodePicture(picture);
    if (!decoded)
        return {};
    const canvas::RawFrame frame = decoded.picture->frames.front().unpacked();
    // The canvas's pixels are laid out as Format_ARGB32's; the copy owns them.
    return QImage(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                  qsizetype{frame.width} * qsizetype{sizeof(canvas::Pixel)}, QImage::Format_ARGB32)
        .copy();
}


void initialise(const Form& form)
{
    ToolkitState& s = state();
    s.form = form;
    if (!QCoreApplication::instance()) {
        // The game reads no command line: Qt gets the program's name and,
        // where the game chooses the platform, that choice as -platform
        // rather than in QT_QPA_PLATFORM, which programs started by the
        // game or its libraries would inherit.
        static std::string programName{form.program.executableName};
        static std::string platformOption{"-platform"};
        static std::string platform;
        static int argc = 1;
        static char* argv[] = {programName.data(), nullptr, nullptr, nullptr};
        // A scaled screen draws each canvas pixel as a whole block of screen
        // pixels: 1:1 on a screen scaled by 1.5, 2 x 2 from 1.75 up. Rounding
        // 1.5 down keeps the fixed 808 x 830 window whole on the common 1.5
        // screens of 1440 lines, which it would overflow at 2.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
        if (std::optional<std::string> chosen = choosePlatform()) {
            platform = std::move(*chosen);
            argv[1] = platformOption.data();
            argv[2] = platform.data();
            argc = 3;
        }
        s.ownApplication = new QApplication(argc, argv);
    }
    if (!application()) {
        std::fputs("The toolkit needs a QApplication, and another kind of application object exists.\n", stderr);
        return;
    }
    const ProgramForm& program = form.program;
    QCoreApplication::setApplicationName(qStringOf(program.name));
    QCoreApplication::setApplicationVersion(qStringOf(program.version));
    QGuiApplication::setDesktopFileName(qStringOf(program.desktopFileName));
    loadQtTranslations(s);
    const QImage icon = imageOf(program.icon);
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    watchKeyboard();
    quitOnSignals(quitOnSignal);
}

void registerShutdownHook(void (*hook)()) { state().shutdownHook = hook; }

void loadFirstWindow(Control window)
{
    ToolkitState& s = state();
    if (!mayLoadFirstWindow(s.form && application() ? &*s.form : nullptr, window, s.window != nullptr))
        return;

    // Built hidden, so no input reaches the canvas before the scene exists.
    auto* created = new GameWindow(*s.form);
    s.window = created;
    connectEvents(created->canvasWidget().canvas(), s.form->canvas.events);
    QCoreApplication::processEvents();
    if (const auto onCreated = s.form->window.events.created)
        onCreated();
    if (!s.window || !s.form->window.visible || s.quitRequested)
        return;
    // The sound output opens once the window is on the screen: loading the
    // sound libraries and reaching the device would only delay it.
    created->canvasWidget().afterFirstPaint = [] { sound::open(); };
    created->show();
    // A Wayland client can neither raise nor activate itself; the compositor does both.
    if (!onWayland()) {
        created->raise();
        created->activateWindow();
    }
}

int runEventLoop()
{
    if (state().quitRequested)
        return 0;
    if (!application() || !state().window) {
        std::fputs("runEventLoop: there is no window to run.\n", stderr);
        return 0;
    }
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

void shutdown()
{
    ToolkitState& s = state();
    if (const auto hook = std::exchange(s.shutdownHook, nullptr))
        hook();
    sound::close();
    // The application goes as it came, but never from inside its own event loop.
    if (s.ownApplication && QThread::currentThread()->loopLevel() == 0) {
        delete s.window;
        delete s.ownApplication;
    }
}

} // namespace toolkit
