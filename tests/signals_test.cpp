// SIGINT, SIGTERM and SIGHUP end the game as its close box does: exit code
// 0, the shutdown hook run once, promptly, with the sound output open, while
// a message box is open, and during a drag. Each case is a real process: the
// game's own executable, or this program run again as a game that drives
// itself into the state the case needs (the same start-up as the game's main).

#include "assets/embedded.h"
#include "assets/form.h"
#include "platform/canvas/sprite_canvas.h"
#include "platform/sound/sound.h"
#include "platform/toolkit/qt/application.h"
#include "platform/toolkit/qt/canvas_widget.h"
#include "platform/toolkit/qt/game_window.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The game ends within a second of the signal; the bound leaves room for a
// loaded machine and for a sanitizer's leak check at exit.
constexpr auto exitBound = 5s;
// Start-up, to the state a case needs, may take long on a loaded machine.
constexpr auto readyBound = 30s;

// What a self-driving game reports on the descriptor it is given.
constexpr char boxOpenWithSound = 'b';
constexpr char dragging = 'd';
constexpr char notAsExpected = 'x';
constexpr char shutdownHookRan = 'h';
constexpr int reportFd = 3;

constexpr std::string_view childOption = "--as-game=";

// --- The game that drives itself ------------------------------------------------

void report(char what) { [[maybe_unused]] const ssize_t n = write(reportFd, &what, 1); }

void onShutdown() { report(shutdownHookRan); }

// The pointer over the middle of the pig at its start, a step right along
// the corridor, and a position that drags it onto the left wall.
constexpr int pigX = 40, pigY = 434;
constexpr int stepX = 42, stepY = 434;
constexpr int wallX = 5, wallY = 380;

void driveInto(std::string_view state)
{
    toolkit::GameWindow* window = toolkit::gameWindow();
    if (!window) {
        report(notAsExpected);
        return;
    }
    canvas::SpriteCanvas& c = window->canvasWidget().canvas();
    if (state == "drag") {
        c.leftButtonPressed(pigX, pigY);
        c.pointerMoved(stepX, stepY, true);
        report(QApplication::activeModalWidget() ? notAsExpected : dragging);
    } else if (state == "box") {
        // Noticed from inside the box's own loop, while the wall's sound plays.
        auto* watch = new QTimer(window);
        QObject::connect(watch, &QTimer::timeout, watch, [watch] {
            if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                return;
            watch->stop();
            report(sound::playingCount() > 0 ? boxOpenWithSound : notAsExpected);
        });
        watch->start(5);
        c.leftButtonPressed(pigX, pigY);
        c.pointerMoved(wallX, wallY, true);
    } else {
        report(notAsExpected);
    }
}

int runAsGame(std::string_view state)
{
    toolkit::initialise(gameForm);
    toolkit::registerShutdownHook(onShutdown);
    toolkit::loadFirstWindow(窗口);
    // The toolkit opens the sound output once the window is painted; the
    // case starts when it is open.
    QTimer untilSoundOpen;
    QObject::connect(&untilSoundOpen, &QTimer::timeout, [&untilSoundOpen, state] {
        if (!sound::canPlay(assets::wallWav))
            return;
        untilSoundOpen.stop();
        driveInto(state);
    });
    untilSoundOpen.start(10);
    toolkit::runEventLoop();
    toolkit::shutdown();
    return 0;
}

// --- The tests --------------------------------------------------------------

struct Process {
    pid_t pid = -1;
    int reports = -1;   // the read end of the child's report descriptor, or -1
};

Process spawn(const std::vector<std::string>& arguments, bool withReports)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int ends[2] = {-1, -1};
    if (withReports) {
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_adddup2(&actions, ends[1], reportFd);
    }
    Process p;
    const int failed = posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (withReports) {
        close(ends[1]);
        p.reports = ends[0];
    }
    if (failed)
        p.pid = -1;
    return p;
}

// The next byte the child reports, or 0 when none came within the bound.
char nextReport(int fd, std::chrono::milliseconds bound)
{
    pollfd watched{fd, POLLIN, 0};
    char byte = 0;
    if (poll(&watched, 1, static_cast<int>(bound.count())) == 1 && read(fd, &byte, 1) == 1)
        return byte;
    return 0;
}

std::string everythingReported(int fd)
{
    std::string all;
    char byte = 0;
    while (read(fd, &byte, 1) == 1)
        all += byte;
    return all;
}

// Whether the sound output's thread runs in the process (SDL names it so).
bool hasSoundThread(pid_t pid)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with("SDLAudio"))
            return true;
    }
    return false;
}

struct Ended {
    bool inTime = false;
    int status = 0;
    std::chrono::milliseconds after{};
};

Ended waitForExit(pid_t pid, std::chrono::milliseconds bound)
{
    const auto start = Clock::now();
    while (Clock::now() - start < bound) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return {true, status, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {};
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

struct Case {
    const char* name;
    int signal;
    const char* state;   // "game": the game's executable; else what the self-driving game does
    char ready;          // what it reports once in that state
};

constexpr std::array cases = {
    Case{"SIGINT_SoundOpen", SIGINT, "game", 0},
    Case{"SIGTERM_SoundOpen", SIGTERM, "game", 0},
    Case{"SIGHUP_SoundOpen", SIGHUP, "game", 0},
    Case{"SIGINT_BoxOpen", SIGINT, "box", boxOpenWithSound},
    Case{"SIGTERM_BoxOpen", SIGTERM, "box", boxOpenWithSound},
    Case{"SIGHUP_BoxOpen", SIGHUP, "box", boxOpenWithSound},
    Case{"SIGTERM_Dragging", SIGTERM, "drag", dragging},
    Case{"SIGINT_Dragging", SIGINT, "drag", dragging},
    Case{"SIGHUP_Dragging", SIGHUP, "drag", dragging},
};

class Signals : public ::testing::TestWithParam<Case> {};

TEST_P(Signals, EndTheGameWithExitCodeZero)
{
    const Case& c = GetParam();
    const bool ownExecutable = std::string_view(c.state) == "game";
    const Process game = ownExecutable
        ? spawn({OKANDU_GAME_EXECUTABLE}, false)
        : spawn({"/proc/self/exe", std::string(childOption) + c.state}, true);
    ASSERT_GT(game.pid, 0) << "could not start the game";

    if (ownExecutable) {
        const auto start = Clock::now();
        while (!hasSoundThread(game.pid) && Clock::now() - start < readyBound)
            std::this_thread::sleep_for(10ms);
        if (!hasSoundThread(game.pid)) {
            kill(game.pid, SIGKILL);
            waitpid(game.pid, nullptr, 0);
            FAIL() << "the game opened no sound output within " << readyBound.count() << " s";
        }
    } else {
        const char first = nextReport(game.reports, readyBound);
        if (first != c.ready) {
            kill(game.pid, SIGKILL);
            waitpid(game.pid, nullptr, 0);
            FAIL() << "the game did not get into the state '" << c.state << "' (reported '" << first << "')";
        }
    }

    ASSERT_EQ(kill(game.pid, c.signal), 0);
    const Ended ended = waitForExit(game.pid, exitBound);
    ASSERT_TRUE(ended.inTime) << "still running " << exitBound.count() << " s after " << strsignal(c.signal);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << describe(ended.status);
    std::cout << strsignal(c.signal) << ": ended after " << ended.after.count() << " ms\n";
    if (!ownExecutable) {
        EXPECT_EQ(everythingReported(game.reports), std::string(1, shutdownHookRan))
            << "the shutdown hook runs once, and nothing else is reported after the signal";
        close(game.reports);
    }
}

INSTANTIATE_TEST_SUITE_P(Game, Signals, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// SDL takes SIGINT and SIGTERM for itself when its audio starts, unless told
// not to, and only where their action is still the default: so the check
// starts from the default action.
TEST(SoundOutput, LeavesTheSignalsAlone)
{
    for (const int s : {SIGINT, SIGTERM})
        std::signal(s, SIG_DFL);
    sound::open();
    ASSERT_TRUE(sound::canPlay(assets::wallWav)) << "the sound output did not open (SDL_AUDIODRIVER=dummy)";
    for (const int s : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        sigaction(s, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << strsignal(s) << " has a handler after the sound output opened";
    }
    sound::close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with(childOption))
        return runAsGame(std::string_view(argv[1]).substr(childOption.size()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
