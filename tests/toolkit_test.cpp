// The Qt layer on the offscreen platform, the sound output on SDL's dummy
// driver, the control registry and the clock. The window tests use a small
// form of their own with pictures made here.

#include "platform/clock/clock.h"
#include "platform/sound/sound.h"
#include "platform/toolkit/qt/application.h"
#include "platform/toolkit/qt/canvas_widget.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/qt/desktop_platform.h"
#include "platform/toolkit/qt/game_window.h"
#include "platform/toolkit/qt/keyboard.h"
#include "platform/toolkit/qt/x11_visibility.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QBackingStore>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using ::testing::ElementsAre;

namespace {

constexpr toolkit::Control windowId{0x52010001};
constexpr toolkit::Control canvasId{0x16010004};
constexpr toolkit::Control squareTemplateId{0x16010002};
constexpr canvas::Pixel squareColour = 0xFF2040C0;

std::vector<std::uint8_t> pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// A 20 x 20 opaque square; blocks live for the whole run, as the game's do.
const std::vector<std::uint8_t>& squarePng()
{
    static const std::vector<std::uint8_t> png = [] {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(squareColour));
        return pngOf(image);
    }();
    return png;
}

// A RIFF WAVE of two seconds of 16-bit mono silence at 11025 Hz: long enough
// to be still playing when the test looks.
const std::vector<std::uint8_t>& silenceWav()
{
    static const std::vector<std::uint8_t> wav = [] {
        constexpr std::uint32_t rate = 11025;
        constexpr std::uint32_t dataSize = rate * 2 * 2;
        std::vector<std::uint8_t> bytes(44 + dataSize, 0);
        std::size_t at = 0;
        auto text = [&](std::string_view s) {
            for (const char c : s)
                bytes[at++] = static_cast<std::uint8_t>(c);
        };
        auto number = [&](std::uint32_t v, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at++] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        text("RIFF");
        number(36 + dataSize, 4);
        text("WAVE");
        text("fmt ");
        number(16, 4);
        number(1, 2);          // PCM
        number(1, 2);          // mono
        number(rate, 4);
        number(rate * 2, 4);   // byte rate
        number(2, 2);          // block align
        number(16, 2);         // bits per sample
        text("data");
        number(dataSize, 4);
        return bytes;
    }();
    return wav;
}

// What the test form's handlers saw.
struct Seen {
    int created = 0;
    bool visibleWhenCreated = true;
    bool canvasBoundWhenCreated = false;
    std::int32_t spriteCreated = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> keysPressed;
    int watchedKeyEvents = 0;
};
Seen seen;

void onCreated()
{
    ++seen.created;
    seen.visibleWhenCreated = toolkit::gameWindow() && toolkit::gameWindow()->isVisible();
    seen.canvasBoundWhenCreated = toolkit::findCanvas(canvasId) != nullptr;
    seen.spriteCreated = toolkit::createSpriteFromTemplate(canvasId, squareTemplateId, 10, 10);
}

void onKeyPressed(std::int32_t keyCode, std::int32_t modifiers) { seen.keysPressed.emplace_back(keyCode, modifiers); }
void onWatchedKey(std::int32_t, std::int32_t) { ++seen.watchedKeyEvents; }

toolkit::Form testForm()
{
    toolkit::Form form;
    form.program = {.name = "Toolkit test", .version = "0.1", .executableName = "toolkit-test",
                    .desktopFileName = "org.example.toolkit-test", .icon = squarePng()};
    form.window.id = windowId;
    form.window.geometry = {50, 50, 208, 230};
    form.window.title = "Toolkit test 窗口";
    form.window.events = {onCreated, onKeyPressed};
    form.canvas.id = canvasId;
    form.canvas.geometry = {0, 0, 200, 200};
    form.canvas.events.watchedKeyPressed = onWatchedKey;
    for (std::size_t i = 0; i < form.templates.size(); ++i) {
        form.templates[i].id = toolkit::Control{squareTemplateId.formNumber + static_cast<std::uint32_t>(i)};
        form.templates[i].geometry = {30, 30, 56, 56};
        form.templates[i].properties.picture = squarePng();
    }
    return form;
}

canvas::Pixel pixelAt(const canvas::SpriteCanvas& c, int x, int y)
{
    return c.frameBuffer()[static_cast<std::size_t>(y) * c.width() + x];
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        seen = {};
        toolkit::initialise(testForm());
    }
    void TearDown() override
    {
        delete toolkit::gameWindow();
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Keeps a broken test from hanging in an event loop.
    QTimer guard_;
    void guardLoop(int exitCode)
    {
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [exitCode] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            QCoreApplication::exit(exitCode);
        });
        guard_.start(5000);
    }
};

// The application object goes with the last test, as it goes when the game ends.
class ToolkitEnvironment : public ::testing::Environment {
public:
    void TearDown() override { toolkit::shutdown(); }
};
const ::testing::Environment* const toolkitEnvironment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

// Within the primary monitor's rectangle, wherever it lies on the desktop.
TEST(WindowPlacement, CentresOnThePrimaryByTruncationWithoutClamping)
{
    struct Case {
        QRect screen;
        QPoint topLeft;
    };
    for (const Case& c : {Case{{0, 0, 1920, 1080}, {556, 125}}, Case{{0, 0, 1024, 768}, {108, -31}},
                          Case{{0, 0, 800, 600}, {-4, -115}}, Case{{0, 0, 1023, 767}, {107, -31}},
                          Case{{1920, 0, 1280, 1024}, {1920 + 236, 97}}, Case{{-1024, 312, 1024, 768}, {-916, 281}}}) {
        EXPECT_EQ(toolkit::centredTopLeft(c.screen, 808, 830), c.topLeft)
            << c.screen.x() << "," << c.screen.y() << " " << c.screen.width() << " x " << c.screen.height();
    }
}

// Native on a Wayland desktop whose compositor draws the frames, X11 through
// XWayland where Qt would have to draw them, the other platform where a
// plugin is missing, and the player's choice always.
TEST(DesktopPlatform, ChosenByTheCompositorsFramesAndTheInstalledPlugins)
{
    using toolkit::Compositor;
    struct Case {
        const char* qtPlatform;
        const char* display;
        const char* waylandDisplay;
        Compositor compositor;
        bool waylandPlugin, xcbPlugin;
        const char* chosen;    // null: Qt's own choice stands
        const char* missing;   // the package named when the game cannot start
    };
    constexpr Compositor drawsFrames = Compositor::drawsFrames;
    constexpr Compositor leavesFrames = Compositor::leavesFramesToClients;
    constexpr Compositor unknown = Compositor::unknown;
    constexpr Case cases[] = {
        {nullptr, ":0", "wayland-0", drawsFrames, true, true, "wayland;xcb", ""},    // KWin, sway
        {nullptr, ":0", "wayland-0", leavesFrames, true, true, "xcb;wayland", ""},   // mutter
        {nullptr, ":0", "wayland-0", unknown, true, true, "xcb;wayland", ""},        // the compositor did not answer
        {nullptr, nullptr, "wayland-0", leavesFrames, true, true, "wayland", ""},    // mutter without XWayland
        {nullptr, nullptr, "wayland-0", drawsFrames, true, false, "wayland", ""},
        {nullptr, ":0", "wayland-0", drawsFrames, false, true, "xcb", ""},           // no Wayland plugin: XWayland
        {nullptr, nullptr, "wayland-0", drawsFrames, false, true, nullptr, "qt6-wayland"},
        {nullptr, ":0", "wayland-0", leavesFrames, true, false, "wayland", ""},      // no X11 plugin: native
        {nullptr, ":0", nullptr, unknown, true, true, "xcb", ""},
        {nullptr, ":0", nullptr, unknown, true, false, nullptr, "libqt6gui6"},
        {"", "", "wayland-0", drawsFrames, true, true, "wayland", ""},               // empty is unset
        {nullptr, nullptr, nullptr, unknown, true, true, nullptr, ""},
        {"wayland", ":0", "wayland-0", leavesFrames, true, true, nullptr, ""},       // the player's choice wins
        {"xcb", ":0", "wayland-0", drawsFrames, true, true, nullptr, ""},
        {"wayland", nullptr, "wayland-0", drawsFrames, false, true, nullptr, ""},
    };
    for (const Case& c : cases) {
        const toolkit::PlatformChoice choice = toolkit::platformToChoose(
            {c.qtPlatform, c.display, c.waylandDisplay, c.compositor, c.waylandPlugin, c.xcbPlugin});
        const std::string situation = std::string{"QT_QPA_PLATFORM="} + (c.qtPlatform ? c.qtPlatform : "(unset)")
            + " DISPLAY=" + (c.display ? c.display : "(unset)") + " WAYLAND_DISPLAY="
            + (c.waylandDisplay ? c.waylandDisplay : "(unset)") + " compositor "
            + std::to_string(static_cast<int>(c.compositor)) + " plugins wayland " + std::to_string(c.waylandPlugin)
            + " xcb " + std::to_string(c.xcbPlugin);
        EXPECT_EQ(choice.platform.value_or("(Qt's choice)"), c.chosen ? c.chosen : "(Qt's choice)") << situation;
        EXPECT_EQ(choice.missingPackage, c.missing) << situation;
    }
}

TEST(DesktopPlatform, PluginsAreFoundInAnyOfTheFoldersEitherWaylandPluginWill)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const std::vector<std::string> folders{first.path().toStdString(), second.path().toStdString()};
    const auto place = [](const QTemporaryDir& folder, const char* file) {
        QFile plugin(folder.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(plugin.open(QIODevice::WriteOnly));
    };
    EXPECT_FALSE(toolkit::platformPluginInstalled("wayland", folders));
    EXPECT_FALSE(toolkit::platformPluginInstalled("xcb", folders));
    place(second, "libqwayland-egl.so");
    EXPECT_TRUE(toolkit::platformPluginInstalled("wayland", folders));
    EXPECT_FALSE(toolkit::platformPluginInstalled("xcb", folders));
    place(first, "libqxcb.so");
    EXPECT_TRUE(toolkit::platformPluginInstalled("xcb", folders));
    EXPECT_FALSE(toolkit::platformPluginInstalled("xcb", {second.path().toStdString()}));
    place(first, "libqwayland-generic.so");
    EXPECT_TRUE(toolkit::platformPluginInstalled("wayland", {first.path().toStdString()}));
}

// The platform goes to Qt as its -platform argument: QT_QPA_PLATFORM, which
// every program the game starts would inherit, stays as the player had it.
TEST(DesktopPlatform, TheEnvironmentIsLeftAsThePlayerSetIt)
{
    const QByteArray qtPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":97");

    qunsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(toolkit::choosePlatform().value_or("(none)"), "xcb");
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    qputenv("QT_QPA_PLATFORM", "");   // set, but empty: still the player's, and still empty
    EXPECT_EQ(toolkit::choosePlatform().value_or("(none)"), "xcb");
    EXPECT_TRUE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "");

    qputenv("QT_QPA_PLATFORM", "wayland");
    EXPECT_FALSE(toolkit::choosePlatform().has_value());
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");

    qtPlatform.isNull() ? qunsetenv("QT_QPA_PLATFORM") : qputenv("QT_QPA_PLATFORM", qtPlatform);
    display.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", display);
    if (!waylandDisplay.isNull())
        qputenv("WAYLAND_DISPLAY", waylandDisplay);
}

TEST_F(ToolkitTest, WindowIsBuiltHiddenRaisesCreatedOnceThenShows)
{
    toolkit::loadFirstWindow(toolkit::Control{0x12345678});
    EXPECT_EQ(toolkit::gameWindow(), nullptr);

    toolkit::loadFirstWindow(windowId);
    toolkit::loadFirstWindow(windowId);   // the window exists already: nothing more
    EXPECT_EQ(seen.created, 1);
    EXPECT_FALSE(seen.visibleWhenCreated);
    EXPECT_TRUE(seen.canvasBoundWhenCreated);
    EXPECT_EQ(seen.spriteCreated, 1);

    toolkit::GameWindow* window = toolkit::gameWindow();
    ASSERT_NE(window, nullptr);
    toolkit::CanvasWidget& canvasWidget = window->canvasWidget();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QCoreApplication::applicationName(), QString("Toolkit test"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QString("org.example.toolkit-test"));
    EXPECT_FALSE(window->windowIcon().isNull());   // the program icon
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Toolkit test 窗口"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->minimumSize(), QSize(200, 200));
    EXPECT_EQ(window->maximumSize(), QSize(200, 200));
    EXPECT_EQ(canvasWidget.geometry(), QRect(0, 0, 200, 200));
    EXPECT_EQ(window->focusWidget(), &canvasWidget);
    EXPECT_EQ(window->pos(), toolkit::centredTopLeft(QGuiApplication::primaryScreen()->geometry(), 208, 230));

    // The templates are data: the canvas is the window's only widget.
    EXPECT_EQ(window->findChildren<QWidget*>().size(), 1);
    // The first paint already shows the sprite the created handler made.
    const QImage shown = canvasWidget.grab().toImage();
    EXPECT_EQ(shown.pixel(15, 15), squareColour);
    EXPECT_EQ(shown.pixel(5, 5), 0xFFFFFFFFu);

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toolkit::gameWindow(), nullptr);
    EXPECT_EQ(toolkit::findCanvas(canvasId), nullptr);
    EXPECT_EQ(toolkit::findTemplate(squareTemplateId), nullptr);
}

TEST_F(ToolkitTest, PlainEscClosesTheWindowAndEndsTheLoop)
{
    static int hookRuns = 0;
    hookRuns = 0;
    toolkit::registerShutdownHook([] { ++hookRuns; });
    toolkit::loadFirstWindow(windowId);
    toolkit::CanvasWidget* canvasWidget = &toolkit::gameWindow()->canvasWidget();

    bool openAfterCtrlEsc = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(canvasWidget, Qt::Key_Escape, Qt::ControlModifier);
        QTest::keyClick(canvasWidget, Qt::Key_A);
        openAfterCtrlEsc = toolkit::gameWindow() && toolkit::gameWindow()->isVisible();
        QTest::keyClick(canvasWidget, Qt::Key_Escape);
    });
    guardLoop(99);
    EXPECT_EQ(toolkit::runEventLoop(), 0);

    EXPECT_TRUE(openAfterCtrlEsc);
    EXPECT_EQ(toolkit::gameWindow(), nullptr);
    EXPECT_EQ(toolkit::findCanvas(canvasId), nullptr);
    // Ctrl+Esc and A are ordinary keys, each raised once though Qt offers
    // them to the canvas and then to the window; the plain Esc reaches no handler.
    const auto timesPressed = [](std::int32_t keyCode, std::int32_t modifiers) {
        return std::count(seen.keysPressed.begin(), seen.keysPressed.end(), std::pair{keyCode, modifiers});
    };
    EXPECT_EQ(timesPressed(27, canvas::modifier::ctrl), 1);
    EXPECT_EQ(timesPressed(65, 0), 1);
    EXPECT_EQ(timesPressed(27, 0), 0);

    EXPECT_EQ(hookRuns, 0);
    toolkit::shutdown();
    toolkit::shutdown();
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(ToolkitTest, KeyboardStateFollowsKeyEventsOfAnyWindow)
{
    toolkit::loadFirstWindow(windowId);
    QWidget* canvasWidget = &toolkit::gameWindow()->canvasWidget();
    const canvas::KeyboardState& keys = toolkit::keyboardState();

    QTest::keyPress(canvasWidget, Qt::Key_F1);
    EXPECT_TRUE(keys.isDown(112));
    // A held key's repeats arrive as release and press pairs marked as such.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(canvasWidget, &repeatRelease);
    EXPECT_TRUE(keys.isDown(112));
    QTest::keyRelease(canvasWidget, Qt::Key_F1);
    EXPECT_FALSE(keys.isDown(112));

    // The release lifts the key that went down, though Shift changed its symbol (7 and / on one key).
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, 16, 0, 0);
    QKeyEvent slash(QEvent::KeyRelease, Qt::Key_Slash, Qt::ShiftModifier, 16, 0, 0);
    QCoreApplication::sendEvent(canvasWidget, &seven);
    EXPECT_TRUE(keys.isDown('7'));
    QCoreApplication::sendEvent(canvasWidget, &slash);
    EXPECT_FALSE(keys.isDown('7'));

    // Keys let go while another program has the focus are never seen.
    QTest::keyPress(canvasWidget, Qt::Key_F1);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(keys.isDown(112));
}

// Key events as X11 and Wayland give them: Qt's key and the symbol it
// resolved from the keyboard map in force, with the modifiers held, and
// the native code of the key's place, evdev codes plus 8.
namespace nativeKey {
constexpr quint32 escape = 9, one = 10, seven = 16, y = 29, a = 38, semicolon = 47, z = 52, controlLeft = 37,
                  shiftLeft = 50, altLeft = 64, f1 = 67, controlRight = 105;
}
namespace keysym {
constexpr quint32 escape = 0xff1b, f1 = 0xffbe, switchVt1 = 0x1008fe01, shiftLeft = 0xffe1, controlLeft = 0xffe3,
                  controlRight = 0xffe4, metaLeft = 0xffe7, altLeft = 0xffe9;
}

void sendKey(QWidget* to, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeCode,
             quint32 keysym)
{
    QKeyEvent event(type, qtKey, modifiers, nativeCode, keysym, 0);
    QCoreApplication::sendEvent(to, &event);
}

// Whatever the map in force puts where, each key is the key it names or
// stands for on Windows, never another; a key that has no code is none.
TEST_F(ToolkitTest, KeysAreWhatTheKeyboardMapInForceMakesThem)
{
    struct Case {
        const char* what;
        int qtKey;   // as Qt names the key with the modifiers held
        Qt::KeyboardModifiers modifiers;
        quint32 nativeCode;
        quint32 keysym;
        std::int32_t code;   // 0: no key down
    };
    constexpr quint32 cyrillicYa = 0x6d1, cyrillicZhe = 0x6d6, odiaeresis = 0xf6, keypad5 = 0xffb5;
    const Case cases[] = {
        {"US a", Qt::Key_A, {}, nativeKey::a, 'a', 'A'},
        {"US Shift+a", Qt::Key_A, Qt::ShiftModifier, nativeKey::a, 'A', 'A'},
        {"US Shift+7", Qt::Key_Ampersand, Qt::ShiftModifier, nativeKey::seven, '&', '7'},
        {"US ;", Qt::Key_Semicolon, {}, nativeKey::semicolon, ';', 186},
        {"German z, where US has y", Qt::Key_Z, {}, nativeKey::y, 'z', 'Z'},
        {"German y, where US has z", Qt::Key_Y, {}, nativeKey::z, 'y', 'Y'},
        {"German Shift+7 is /", Qt::Key_Slash, Qt::ShiftModifier, nativeKey::seven, '/', '7'},
        {"German ö, where US has ;", Qt::Key_Odiaeresis, {}, nativeKey::semicolon, odiaeresis, 0},
        {"French 1 key types &", Qt::Key_Ampersand, {}, nativeKey::one, '&', '1'},
        {"French a, where US has q", Qt::Key_A, {}, 24, 'a', 'A'},
        {"Russian я, where US has z", 0x42f, {}, nativeKey::z, cyrillicYa, 'Z'},
        {"Russian ж, where US has ;", 0x416, {}, nativeKey::semicolon, cyrillicZhe, 186},
        {"F1 on the key of 1 (a remote keyboard's map)", Qt::Key_F1, {}, nativeKey::one, keysym::f1, 112},
        {"F1 on Esc's key", Qt::Key_F1, {}, nativeKey::escape, keysym::f1, 112},
        {"Ctrl+Alt+F1, the console switch", Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier, nativeKey::f1,
         keysym::switchVt1, 112},
        {"Esc", Qt::Key_Escape, {}, nativeKey::escape, keysym::escape, 27},
        {"Esc on F1's key", Qt::Key_Escape, {}, nativeKey::f1, keysym::escape, 27},
        {"Shift+Alt is Meta", Qt::Key_Meta, Qt::ShiftModifier, nativeKey::altLeft, keysym::metaLeft, 18},
        {"right Ctrl", Qt::Key_Control, {}, nativeKey::controlRight, keysym::controlRight, 17},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 84, keypad5, 101},
    };
    QWidget widget;
    const canvas::KeyboardState& keys = toolkit::keyboardState();
    const auto keysDown = [&] {
        std::vector<std::int32_t> down;
        for (std::int32_t code = 1; code < 256; ++code)
            if (keys.isDown(code))
                down.push_back(code);
        return down;
    };
    for (const Case& c : cases) {
        sendKey(&widget, QEvent::KeyPress, c.qtKey, c.modifiers, c.nativeCode, c.keysym);
        EXPECT_EQ(keysDown(), c.code ? std::vector{c.code} : std::vector<std::int32_t>{}) << c.what;
        sendKey(&widget, QEvent::KeyRelease, c.qtKey, c.modifiers, c.nativeCode, c.keysym);
        EXPECT_EQ(keysDown(), std::vector<std::int32_t>{}) << c.what;
    }
}

// F1 stays F1 from going down to coming up while modifiers come and go, and
// the modifier bits count the Ctrl, Shift and Alt keys down, whatever Qt
// calls them.
TEST_F(ToolkitTest, WatchedKeysAreThePhysicalKeysAndTheModifiersAreKeysDown)
{
    toolkit::loadFirstWindow(windowId);
    QWidget* canvasWidget = &toolkit::gameWindow()->canvasWidget();
    const canvas::KeyboardState& keys = toolkit::keyboardState();

    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_Shift, {}, nativeKey::shiftLeft, keysym::shiftLeft);
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_Meta, Qt::ShiftModifier, nativeKey::altLeft, keysym::metaLeft);
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier | Qt::MetaModifier, nativeKey::f1,
            keysym::f1);
    EXPECT_TRUE(keys.isDown(112));
    EXPECT_EQ(keys.modifierBits(), 6);
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::MetaModifier,
            nativeKey::controlLeft, keysym::controlLeft);
    EXPECT_EQ(keys.modifierBits(), 7);
    // With Ctrl and Alt held F1 is a console switch to Qt, and still F1 here.
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::MetaModifier,
            nativeKey::shiftLeft, keysym::shiftLeft);
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier, nativeKey::f1,
            keysym::switchVt1);
    EXPECT_TRUE(keys.isDown(112));
    EXPECT_EQ(keys.modifierBits(), 5);
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier, nativeKey::f1,
            keysym::switchVt1);
    EXPECT_FALSE(keys.isDown(112));
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, nativeKey::altLeft,
            keysym::altLeft);
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, nativeKey::controlLeft,
            keysym::controlLeft);
    EXPECT_EQ(keys.modifierBits(), 0);

    // The keyboard map changes while F1 is down (another layout, or a remote
    // keyboard's own map that puts Esc on that key): its release still lifts F1.
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_F1, {}, nativeKey::f1, keysym::f1);
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_Escape, {}, nativeKey::f1, keysym::escape);
    EXPECT_FALSE(keys.isDown(112));
    EXPECT_FALSE(keys.isDown(27));
}

// What a tick changes reaches the window at once, painted straight into it,
// except where another widget lies over the canvas: that one stays on top.
TEST_F(ToolkitTest, TickChangesReachTheWindowUnderWidgetsAboveTheCanvas)
{
    toolkit::loadFirstWindow(windowId);
    toolkit::GameWindow* window = toolkit::gameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* canvasWidget = &window->canvasWidget();
    canvas::SpriteCanvas& c = window->canvasWidget().canvas();
    const auto shown = [window](int x, int y) {
        QPaintDevice* device = window->backingStore()->paintDevice();
        return device->devType() == QInternal::Image ? static_cast<QImage*>(device)->pixel(x, y) : 0u;
    };
    QTest::qWait(50);   // the first paint

    // While F1 is held the canvas ticks, and each tick moves the square.
    QPoint to{100, 20};
    const std::int32_t square = seen.spriteCreated;
    c.watchKeys(0, {112});
    c.events.watchedKeyPressed = [&](std::int32_t, std::int32_t) { c.moveSprite(square, to.x(), to.y(), false); };
    sendKey(canvasWidget, QEvent::KeyPress, Qt::Key_F1, {}, nativeKey::f1, keysym::f1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(110, 30) == squareColour; }, 2000));
    EXPECT_EQ(shown(15, 15), 0xFFFFFFFFu);   // where it stood

    QWidget cover(window);
    cover.setGeometry(120, 120, 40, 40);
    cover.setAutoFillBackground(true);
    QPalette green = cover.palette();
    green.setColor(QPalette::Window, Qt::green);
    cover.setPalette(green);
    cover.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(140, 140) == QColor(Qt::green).rgb(); }, 2000));
    to = {110, 110};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(115, 115) == squareColour; }, 2000));
    EXPECT_EQ(shown(125, 125), QColor(Qt::green).rgb());
    sendKey(canvasWidget, QEvent::KeyRelease, Qt::Key_F1, {}, nativeKey::f1, keysym::f1);
}

// The X server's events for the game's window (1) and another (2), folded
// in the order it sent them into whether the game's window is covered whole.
TEST(X11Visibility, CoveredWholeIsWhatTheLastReportOrExposureSays)
{
    enum Kind { visibility, expose, motion };
    struct Event {
        Kind kind;
        std::uint32_t window;
        std::uint8_t state = 0;
    };
    const auto covered = [](std::initializer_list<Event> events) {
        bool covered = false;
        for (const Event& e : events) {
            xcb_generic_event_t raw{};
            if (e.kind == visibility) {
                auto& report = reinterpret_cast<xcb_visibility_notify_event_t&>(raw);
                report.response_type = XCB_VISIBILITY_NOTIFY;
                report.window = e.window;
                report.state = e.state;
            } else if (e.kind == expose) {
                auto& exposure = reinterpret_cast<xcb_expose_event_t&>(raw);
                exposure.response_type = XCB_EXPOSE | 0x80;   // sent by another client
                exposure.window = e.window;
            } else {
                raw.response_type = XCB_MOTION_NOTIFY;
            }
            covered = toolkit::coveredAfter(raw, 1, covered);
        }
        return covered;
    };
    constexpr std::uint8_t whole = XCB_VISIBILITY_FULLY_OBSCURED, part = XCB_VISIBILITY_PARTIALLY_OBSCURED,
                           none = XCB_VISIBILITY_UNOBSCURED;
    EXPECT_TRUE(covered({{visibility, 1, whole}}));
    EXPECT_TRUE(covered({{visibility, 1, whole}, {motion, 1}, {visibility, 2, none}, {expose, 2}}));
    EXPECT_FALSE(covered({{visibility, 1, whole}, {visibility, 1, part}}));
    EXPECT_FALSE(covered({{visibility, 1, whole}, {visibility, 1, none}}));
    // An exposure the window had before it was covered does not wake it.
    EXPECT_TRUE(covered({{expose, 1}, {visibility, 1, whole}}));
    // Without a report (Qt set the window's events anew), an exposure does.
    EXPECT_FALSE(covered({{visibility, 1, whole}, {expose, 1}}));
}

TEST(VirtualKeys, MapQtKeysToTheGamesCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::int32_t code;
    };
    for (const Case& c : {Case{Qt::Key_F1, {}, 112}, Case{Qt::Key_F24, {}, 135}, Case{Qt::Key_Escape, {}, 27},
                          Case{Qt::Key_Shift, {}, 16}, Case{Qt::Key_Control, {}, 17}, Case{Qt::Key_Alt, {}, 18},
                          Case{Qt::Key_Return, {}, 13}, Case{Qt::Key_Enter, Qt::KeypadModifier, 13},
                          Case{Qt::Key_Space, {}, 32}, Case{Qt::Key_Tab, {}, 9}, Case{Qt::Key_Backspace, {}, 8},
                          Case{Qt::Key_Left, {}, 37}, Case{Qt::Key_Down, {}, 40}, Case{Qt::Key_0, {}, 48},
                          Case{Qt::Key_9, {}, 57}, Case{Qt::Key_A, {}, 65}, Case{Qt::Key_Z, {}, 90},
                          Case{Qt::Key_5, Qt::KeypadModifier, 101}, Case{Qt::Key_Exclam, Qt::ShiftModifier, 49},
                          Case{Qt::Key_unknown, {}, 0}}) {
        EXPECT_EQ(toolkit::virtualKeyOf(c.qtKey, c.modifiers), c.code) << std::hex << c.qtKey;
    }
}

TEST_F(ToolkitTest, MessageBoxIsModalAndTheCanvasTicksMeanwhile)
{
    toolkit::loadFirstWindow(windowId);
    toolkit::watchKeys(canvasId, 0, {112});
    const toolkit::CanvasWidget& canvasWidget = toolkit::gameWindow()->canvasWidget();

    struct Box {
        QString title, text;
        qsizetype buttons = 0;
        QMessageBox::Icon icon = QMessageBox::Warning;
        bool ownerless = false;
        Qt::WindowModality modality = Qt::NonModal;
        bool f1DownInBox = false;
        bool f1UpInBox = false;
        int watchedKeyEventsWhileOpen = 0;
        std::uint64_t ticksWhileOpen = 0;
    } box;
    std::uint64_t ticksAtOpen = 0;
    guardLoop(0);
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        box.title = shown->windowTitle();
        box.text = shown->text();
        box.buttons = shown->buttons().size();
        box.icon = shown->icon();
        box.ownerless = shown->parentWidget() == nullptr;
        box.modality = shown->windowModality();
        ticksAtOpen = canvasWidget.tickCount();
        QTest::keyPress(shown, Qt::Key_F1);
        box.f1DownInBox = toolkit::keyboardState().isDown(112);
        QTimer::singleShot(100, shown, [&, shown] {
            box.watchedKeyEventsWhileOpen = seen.watchedKeyEvents;
            box.ticksWhileOpen = canvasWidget.tickCount() - ticksAtOpen;
            QTest::keyRelease(shown, Qt::Key_F1);
            box.f1UpInBox = !toolkit::keyboardState().isDown(112);
            shown->accept();
        });
    });
    EXPECT_EQ(toolkit::messageBox("撞墙身亡"), 1);

    EXPECT_EQ(box.title, QString::fromUtf8("信息："));
    EXPECT_EQ(box.text, QString::fromUtf8("撞墙身亡"));
    EXPECT_EQ(box.buttons, 1);
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(box.ownerless);
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_TRUE(box.f1DownInBox);
    EXPECT_TRUE(box.f1UpInBox);
    EXPECT_GT(box.watchedKeyEventsWhileOpen, 0);
    EXPECT_GT(box.ticksWhileOpen, 0u);
}

// Whatever a title bar offers (Qt's own on Wayland offers both buttons on
// every window), the fixed game window and the box stay as they are, and a
// minimised box comes back: while it is open nothing else answers.
TEST_F(ToolkitTest, NeitherWindowStaysMaximisedAndTheBoxComesBackFromMinimised)
{
    toolkit::loadFirstWindow(windowId);
    toolkit::GameWindow* window = toolkit::gameWindow();
    ASSERT_NE(window, nullptr);
    const QPoint place = window->pos();
    window->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), QSize(200, 200));

    struct Seen {
        Qt::WindowFlags flags;
        bool backFromMinimised = false;
        bool maximised = true;
    } box;
    guardLoop(0);
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        box.flags = shown->windowFlags();
        shown->showMinimized();
        QTimer::singleShot(100, shown, [&, shown] {
            box.backFromMinimised = shown->isVisible() && !shown->isMinimized()
                && QApplication::activeModalWidget() == shown;
            shown->showMaximized();
            QCoreApplication::processEvents();
            box.maximised = shown->isMaximized();
            shown->accept();
        });
    });
    EXPECT_EQ(toolkit::messageBox("撞墙身亡"), 1);

    EXPECT_TRUE(box.flags.testFlag(Qt::Dialog));
    EXPECT_FALSE(box.flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box.flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(box.backFromMinimised);
    EXPECT_FALSE(box.maximised);
}

// A bare canvas widget with one 20 x 20 sprite at (10, 10) that records its events.
class CanvasMouseTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        form_.geometry = {0, 0, 100, 100};
        widget_ = std::make_unique<toolkit::CanvasWidget>(form_);
        canvas::SpriteTemplate settings;
        settings.picture = squarePng();
        square_ = std::make_unique<canvas::PreparedTemplate>(settings);
        spriteId_ = widget_->canvas().createSprite(*square_, 10, 10);
        canvas::CanvasEvents& events = widget_->canvas().events;
        events.objectLeftPressed = [this](std::int32_t id) { log_.push_back("press " + std::to_string(id)); };
        events.objectDoubleClicked = [this](std::int32_t id) { log_.push_back("double " + std::to_string(id)); };
        events.objectLeftReleased = [this](std::int32_t id, std::int32_t pressed) {
            log_.push_back("release " + std::to_string(id) + " " + std::to_string(pressed));
        };
        events.canvasMouseMoved = [this](std::int32_t x, std::int32_t y, std::int32_t pressed) {
            log_.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(pressed));
        };
        widget_->show();
    }
    void TearDown() override
    {
        widget_.reset();
        ToolkitTest::TearDown();
    }

    void moveTo(QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, at, widget_->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget_.get(), &move);
    }

    toolkit::CanvasForm form_;
    std::unique_ptr<toolkit::CanvasWidget> widget_;
    std::unique_ptr<canvas::PreparedTemplate> square_;
    std::int32_t spriteId_ = 0;
    std::vector<std::string> log_;
};

// A canvas that stands at (30, 40) in a magenta window of its own, with
// a 20 x 20 square that follows the pointer and a two-frame animation at
// (60, 60), and a background whose alpha byte says transparent.
class PaintPathTest : public ToolkitTest {
protected:
    static constexpr QPoint canvasAt{30, 40};
    static constexpr QRgb magenta = 0xFFFF00FF;
    static constexpr canvas::Pixel flagColours[2] = {0xFF00A000, 0xFFC00000};

    void SetUp() override
    {
        ToolkitTest::SetUp();
        window_ = std::make_unique<QWidget>();   // once the application exists
        window_->setGeometry(300, 300, 200, 200);
        window_->setAutoFillBackground(true);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(magenta));
        window_->setPalette(palette);
        form_.geometry = {canvasAt.x(), canvasAt.y(), 120, 120};
        form_.BackColor = 0x00336699;
        widget_ = new toolkit::CanvasWidget(form_, window_.get());
        canvas::SpriteTemplate settings;
        settings.picture = squarePng();
        square_ = std::make_unique<canvas::PreparedTemplate>(settings);
        squareId_ = widget_->canvas().createSprite(*square_, 0, 0);
        std::vector<canvas::RawFrame> frames;
        for (const canvas::Pixel colour : flagColours)
            frames.push_back({10, 10, 50, std::vector<canvas::Pixel>(100, colour)});
        canvas::SpriteTemplate animated;
        animated.PlayGIF = true;
        flag_ = std::make_unique<canvas::PreparedTemplate>(animated);
        flag_->picture = {canvas::preparePicture(std::move(frames), {}), {}};
        widget_->canvas().createSprite(*flag_, 60, 60);
        widget_->canvas().events.canvasMouseMoved = [this](std::int32_t x, std::int32_t y, std::int32_t) {
            widget_->canvas().moveSprite(squareId_, x, y, false);
        };
    }

    // The window's pixel as it lies in its backing store, alpha byte and all.
    std::uint32_t shown(QPoint inWindow) const
    {
        QPaintDevice* device = window_->backingStore() ? window_->backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return 0;
        const auto& image = *static_cast<const QImage*>(device);
        if (!image.rect().contains(inWindow))
            return 0;
        return reinterpret_cast<const std::uint32_t*>(image.constScanLine(inWindow.y()))[inWindow.x()];
    }
    bool showsTheCanvas() const { return shown(canvasAt + QPoint(110, 110)) == 0xFF336699; }

    void moveTo(QPoint onCanvas)
    {
        QMouseEvent move(QEvent::MouseMove, onCanvas, widget_->mapToGlobal(onCanvas), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget_, &move);
    }

    void TearDown() override
    {
        window_.reset();
        ToolkitTest::TearDown();
    }

    std::unique_ptr<QWidget> window_;
    toolkit::CanvasForm form_;
    toolkit::CanvasWidget* widget_ = nullptr;   // the window's child
    std::unique_ptr<canvas::PreparedTemplate> square_, flag_;
    std::int32_t squareId_ = 0;
};

// A pointer movement's change is in the window before the event returns,
// where the canvas stands in it and opaque; so are the flag's frames.
TEST_F(PaintPathTest, MovesAndTicksArePaintedStraightWhereTheCanvasStandsAndOpaque)
{
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheCanvas(); }, 2000));
    EXPECT_EQ(shown(canvasAt + QPoint(5, 5)), squareColour);

    moveTo({40, 20});
    EXPECT_EQ(shown(canvasAt + QPoint(45, 25)), squareColour) << "painted within the movement's own event";
    EXPECT_EQ(shown(canvasAt + QPoint(5, 5)), 0xFF336699u) << "where it stood, the background, opaque";
    EXPECT_EQ(shown(QPoint(45, 25)), magenta) << "nothing where the canvas would stand at the window's corner";

    for (const canvas::Pixel colour : flagColours) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(canvasAt + QPoint(65, 65)) == colour; }, 2000)) << std::hex << colour;
        EXPECT_NE(shown(QPoint(65, 65)), colour) << "nothing where the canvas would stand at the window's corner";
    }
}

// Before the window has painted the canvas whole once, nothing of it goes
// straight to the window: what lies around a change would be missing.
TEST_F(PaintPathTest, NothingGoesStraightToTheWindowBeforeTheCanvasIsPaintedWhole)
{
    widget_->hide();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(canvasAt + QPoint(45, 25)) == magenta; }, 2000));

    widget_->show();
    moveTo({40, 20});
    EXPECT_EQ(shown(canvasAt + QPoint(45, 25)), magenta);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsTheCanvas(); }, 2000));
    EXPECT_EQ(shown(canvasAt + QPoint(45, 25)), squareColour);
}

TEST_F(CanvasMouseTest, ButtonEventsReachTheCanvasWithTheSpriteHit)
{
    ASSERT_EQ(spriteId_, 1);
    QTest::mousePress(widget_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseRelease(widget_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseDClick(widget_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseRelease(widget_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mousePress(widget_.get(), Qt::RightButton, {}, QPoint(15, 15));
    QTest::mouseRelease(widget_.get(), Qt::RightButton, {}, QPoint(15, 15));
    QTest::mousePress(widget_.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_THAT(log_, ElementsAre("press 1", "release 1 1", "double 1", "release 1 0", "press 0"));
}

// Presses as the window system delivers them, with their own timestamps, so
// that Qt's double-click detection sees them as it sees a player's hand.
class CanvasDoubleClickTest : public CanvasMouseTest {
protected:
    enum class Where { canvas, otherWindow };
    struct Press {
        Where where = Where::canvas;
        int afterMs = 0;   // since the previous press
    };

    void SetUp() override
    {
        CanvasMouseTest::SetUp();
        // Another top-level window of the program lying over the canvas, as
        // the message box can: its presses land where the canvas's do.
        other_.setGeometry(widget_->geometry());
        other_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other_));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    }

    void pressAndRelease(const std::vector<Press>& presses)
    {
        constexpr QPoint at{15, 15};   // on the sprite
        for (const Press& press : presses) {
            QWidget& target = press.where == Where::canvas ? *widget_ : other_;
            QWindow* window = target.windowHandle();
            timestamp_ += press.afterMs;
            const QPointF global = target.mapToGlobal(QPointF(at));
            qt_handleMouseEvent(window, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, Qt::NoModifier, timestamp_);
            qt_handleMouseEvent(window, QPointF(at), global, Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, Qt::NoModifier, timestamp_ + 20);
            QCoreApplication::processEvents();
        }
    }

    std::vector<std::string> pressesOnly() const
    {
        std::vector<std::string> presses;
        std::copy_if(log_.begin(), log_.end(), std::back_inserter(presses),
                     [](const std::string& entry) { return entry.rfind("press", 0) == 0 || entry.rfind("double", 0) == 0; });
        return presses;
    }

    QWidget other_;
    // Far from QTest's own clock, and far apart from one test to the next.
    ulong timestamp_ = 10'000'000 + 100'000UL * static_cast<ulong>(::testing::UnitTest::GetInstance()->random_seed());
};

TEST_F(CanvasDoubleClickTest, ADoubleClickIsTwoPressesOnTheCanvas)
{
    using Presses = std::vector<Press>;
    struct Case {
        const char* what;
        Presses presses;
        std::vector<std::string> seen;
    };
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const std::vector<Case> cases = {
        {"two quick presses on the canvas", Presses{{Where::canvas, 0}, {Where::canvas, 120}},
         {"press 1", "double 1"}},
        {"a slow second press", Presses{{Where::canvas, 0}, {Where::canvas, interval + 50}}, {"press 1", "press 1"}},
        {"a click elsewhere, then a quick press here",
         Presses{{Where::otherWindow, 0}, {Where::canvas, 120}}, {"press 1"}},
        {"a click elsewhere, then two quick presses here",
         Presses{{Where::otherWindow, 0}, {Where::canvas, 120}, {Where::canvas, 120}}, {"press 1", "double 1"}},
        {"a press here, one elsewhere, one here",
         Presses{{Where::canvas, 0}, {Where::otherWindow, 100}, {Where::canvas, 100}}, {"press 1", "press 1"}},
        {"three quick presses here", Presses{{Where::canvas, 0}, {Where::canvas, 100}, {Where::canvas, 100}},
         {"press 1", "double 1", "press 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        timestamp_ += 10 * interval;   // nothing pairs with the case before
        log_.clear();
        pressAndRelease(c.presses);
        EXPECT_EQ(pressesOnly(), c.seen);
    }
}

TEST_F(CanvasMouseTest, MovesAreInCanvasPixelsAndNothingOffTheCanvasCounts)
{
    QTest::mousePress(widget_.get(), Qt::LeftButton, {}, QPoint(15, 15));
    log_.clear();
    moveTo({40.7, 30.2}, Qt::LeftButton);
    moveTo({99.5, 0.0}, Qt::LeftButton);
    // Qt's implicit grab still sends these to the widget; the canvas does not capture the mouse.
    moveTo({-0.5, 20.0}, Qt::LeftButton);
    moveTo({100.0, 20.0}, Qt::LeftButton);
    moveTo({20.0, 140.0}, Qt::LeftButton);
    QTest::mouseRelease(widget_.get(), Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_THAT(log_, ElementsAre("move 40 30 1", "move 99 0 1"));
    EXPECT_EQ(widget_->canvas().pressedObjectId(), 1);

    log_.clear();
    moveTo({60.0, 60.0}, Qt::NoButton);
    EXPECT_THAT(log_, ElementsAre("move 60 60 0"));
}

TEST_F(CanvasMouseTest, WhatAHandlerChangesIsComposedRightAfterTheEvent)
{
    widget_->canvas().events.canvasMouseMoved = [this](std::int32_t x, std::int32_t y, std::int32_t) {
        widget_->canvas().moveSprite(spriteId_, x, y, false);
    };
    moveTo({60.0, 60.0}, Qt::NoButton);
    EXPECT_EQ(pixelAt(widget_->canvas(), 65, 65), squareColour);
    EXPECT_EQ(pixelAt(widget_->canvas(), 15, 15), 0xFFFFFFFFu);
}

TEST(Controls, MissingControlsAndTemplatesDoNothing)
{
    constexpr toolkit::Control bareCanvas{0x7001};
    constexpr toolkit::Control bareTemplate{0x7002};
    EXPECT_EQ(toolkit::createSpriteFromTemplate(bareCanvas, bareTemplate, 0, 0), 0);
    EXPECT_FALSE(toolkit::moveSprite(bareCanvas, 1, 5, 5, true));
    toolkit::setAllowCollision(bareCanvas, 1, true);
    toolkit::watchKeys(bareCanvas, 200, {112});
    toolkit::setSpritePicture(bareCanvas, 1, squarePng());

    canvas::SpriteCanvas c(50, 50, canvas::white);
    canvas::SpriteTemplate settings;
    settings.picture = squarePng();
    const canvas::PreparedTemplate square(settings);
    toolkit::bindCanvas(bareCanvas, &c);
    EXPECT_EQ(toolkit::createSpriteFromTemplate(bareCanvas, bareTemplate, 0, 0), 0);
    toolkit::bindTemplate(bareTemplate, &square);
    EXPECT_EQ(toolkit::createSpriteFromTemplate(bareCanvas, bareTemplate, 3, 4), 1);
    EXPECT_TRUE(toolkit::moveSprite(bareCanvas, 1, 5, 6, false));
    EXPECT_FALSE(toolkit::moveSprite(bareCanvas, 2, 5, 6, false));
    EXPECT_EQ(c.sprite(1)->ix(), 5);
    toolkit::watchKeys(bareCanvas, 200, {112});
    EXPECT_EQ(c.watchedKeys().size(), 1u);

    toolkit::bindCanvas(bareCanvas, nullptr);
    toolkit::bindTemplate(bareTemplate, nullptr);
    EXPECT_EQ(toolkit::findCanvas(bareCanvas), nullptr);
    EXPECT_EQ(toolkit::findTemplate(bareTemplate), nullptr);
}

TEST(Controls, ConnectEventsBindsOnlyTheHandlersGiven)
{
    static std::int32_t pressedId = 0;
    canvas::SpriteCanvas c(10, 10, canvas::white);
    c.events.objectLeftPressed = [](std::int32_t) { pressedId = -100; };
    toolkit::CanvasEvents handlers;
    toolkit::connectEvents(c, handlers);
    EXPECT_FALSE(c.events.objectLeftPressed);
    EXPECT_FALSE(c.events.canvasMouseMoved);
    EXPECT_FALSE(c.events.collidedWithObject);
    EXPECT_TRUE(c.events.playSound);

    handlers.objectLeftPressed = [](std::int32_t id) { pressedId = id; };
    toolkit::connectEvents(c, handlers);
    c.leftButtonPressed(5, 5);
    EXPECT_EQ(pressedId, 0);   // no sprite there
    EXPECT_FALSE(c.events.objectLeftReleased);
}

TEST(Controls, NumberToTextFormatsAsPercentPoint13g)
{
    for (const auto& [value, text] : {std::pair{0.0, "0"}, std::pair{37.0, "37"}, std::pair{-5.0, "-5"},
                                      std::pair{125.0, "125"}, std::pair{2.5, "2.5"},
                                      std::pair{1.0 / 3.0, "0.3333333333333"},
                                      std::pair{1234567890123.0, "1234567890123"},
                                      std::pair{12345678901234.0, "1.234567890123e+13"}}) {
        EXPECT_EQ(toolkit::numberToText(value), text);
    }
}

TEST(Sound, SoundsOverlapAndBadDataPlaysNothing)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sound::close();
    sound::open();
    const std::vector<std::uint8_t>& wav = silenceWav();
    sound::playSound(wav, false);
    sound::playSound(wav, false);
    EXPECT_EQ(sound::playingCount(), 2);

    static const std::vector<std::uint8_t> truncated(wav.begin(), wav.begin() + 30);
    static const std::vector<std::uint8_t> notWav(200, 0x5A);
    sound::playSound(truncated, false);
    sound::playSound(notWav, false);
    sound::playSound({}, false);
    EXPECT_EQ(sound::playingCount(), 2);

    sound::close();
    sound::close();
    EXPECT_EQ(sound::playingCount(), 0);
    sound::open();
}

// The mixer starts with a fixed number of channels; more sounds than that
// at once must all be heard, none cut off and none dropped.
TEST(Sound, ANewSoundNeverDropsOneAlreadyPlaying)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sound::close();
    sound::open();
    constexpr int sounds = 40;
    for (int i = 0; i < sounds; ++i)
        sound::playSound(silenceWav(), false);
    EXPECT_EQ(sound::playingCount(), sounds);
    sound::close();
    sound::open();
}

// After a silence the device closes, so no stream keeps the sound server
// busy; sounds asked for then open it again and play, none cutting off
// another, and a device with a sound playing does not rest.
TEST(Sound, TheDeviceRestsAfterASilenceAndWakesForTheNextSounds)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sound::close();
    sound::setSilenceBeforeRest(std::chrono::milliseconds(50));
    sound::open();
    EXPECT_TRUE(sound::isStreaming());
    EXPECT_TRUE(QTest::qWaitFor([] { return !sound::isStreaming(); }, 5000)) << "still streaming in silence";

    sound::playSound(silenceWav(), false);
    sound::playSound(silenceWav(), false);
    EXPECT_EQ(sound::playingCount(), 2);   // playing, or about to
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::isStreaming(); }, 5000)) << "the device did not open again";
    EXPECT_EQ(sound::playingCount(), 2);
    EXPECT_TRUE(sound::canPlay(silenceWav()));

    QTest::qWait(300);   // six silences' worth, with the sounds still playing
    EXPECT_TRUE(sound::isStreaming());
    EXPECT_EQ(sound::playingCount(), 2);

    sound::close();
    EXPECT_FALSE(sound::isStreaming());
    sound::setSilenceBeforeRest(std::chrono::seconds(3));
    sound::open();
}

// A device missing at start-up, as one that goes later, is tried again at
// each sound; until there is one, each sound is dropped.
TEST(Sound, WithoutADeviceSoundsAreDroppedAndTheNextSoundTriesAgain)
{
    sound::close();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sound::open();
    EXPECT_FALSE(sound::isStreaming());
    sound::playSound(silenceWav(), false);
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::playingCount() == 0; }, 5000)) << "the sound was not dropped";
    sound::playSound(silenceWav(), false);
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::playingCount() == 0; }, 5000)) << "the sound was not dropped";
    EXPECT_FALSE(sound::isStreaming());

    setenv("SDL_AUDIODRIVER", "dummy", 1);   // the device is there now
    sound::playSound(silenceWav(), false);
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::isStreaming(); }, 5000)) << "the device was not tried again";
    EXPECT_EQ(sound::playingCount(), 1);
    sound::close();
    if (driver)
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    sound::open();
}

TEST(Clock, EncodesLocalDateTimesAsDays)
{
    EXPECT_EQ(wallclock::fromLocal(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_EQ(wallclock::fromLocal(1900, 1, 1, 12, 0, 0), 2.5);
    EXPECT_EQ(wallclock::fromLocal(2024, 1, 1, 18, 0, 0), 45292.75);
    EXPECT_EQ(wallclock::fromLocal(2024, 3, 1, 0, 0, 0) - wallclock::fromLocal(2024, 2, 28, 0, 0, 0), 2.0);

    wallclock::setSourceForTesting([] { return 42.5; });
    EXPECT_EQ(wallclock::now(), 42.5);
    wallclock::setSourceForTesting({});
    const double now = wallclock::now();
    const double seconds = now * 86400.0;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-3);   // whole seconds only
    // Within a day of UTC now: 25569 is 1 January 1970.
    EXPECT_NEAR(now, 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0, 1.0);
}

TEST(Clock, DiffSecondsTruncatesWithItsRoundingTermAndClamps)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    const double start = wallclock::fromLocal(2024, 3, 1, 10, 0, 0);
    struct Case {
        double end, start;
        std::int32_t seconds;
    };
    for (const Case& c : {
             Case{start, start, 0},
             Case{wallclock::fromLocal(2024, 3, 1, 10, 0, 37), start, 37},
             Case{wallclock::fromLocal(2024, 3, 1, 10, 2, 5), start, 125},
             Case{wallclock::fromLocal(2024, 3, 1, 0, 0, 5), wallclock::fromLocal(2024, 2, 29, 23, 59, 50), 15},
             // The term is added before truncating, toward zero: 37 s backwards gives -36.
             Case{start, wallclock::fromLocal(2024, 3, 1, 10, 0, 37), -36},
             Case{37.0 / 86400.0 - 1e-11, 0.0, 37},   // a hair short of 37 s
             Case{36.9 / 86400.0, 0.0, 36},
             Case{1e6, 0.0, highest},
             Case{-1e6, 0.0, lowest},
             Case{std::numeric_limits<double>::infinity(), 0.0, highest},
             Case{std::nan(""), 0.0, lowest},
         }) {
        EXPECT_EQ(wallclock::diffSeconds(c.end, c.start), c.seconds) << c.end << " - " << c.start;
    }
}

} // namespace
