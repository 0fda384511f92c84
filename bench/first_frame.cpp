// A probe for the whole-process benchmarks: starts the game and reports on
// standard output the moment its first frame has been painted
// (CLOCK_MONOTONIC nanoseconds). With "idle" it then leaves the game
// running for ten seconds and reports the CPU time it used. With "desktop"
// it plays the wall sound once, half a second after the first frame, and
// then runs until its standard input ends; each line "sound" it reads there
// plays the wall sound again and reports when that was asked for and how
// long the call kept the GUI thread.
//
//   okandu-first-frame game|idle|desktop

#include "assets/embedded.h"
#include "assets/form.h"
#include "bench/first_paint.h"
#include "platform/sound/sound.h"
#include "platform/toolkit/qt/application.h"
#include "platform/toolkit/qt/canvas_widget.h"
#include "platform/toolkit/qt/game_window.h"
#include "platform/toolkit/toolkit.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void playWallSound()
{
    const long long asked = firstpaint::monotonicNs();
    sound::playSound(assets::wallWav, false);
    const long long returned = firstpaint::monotonicNs();
    std::printf("sound_cause_ns %lld\nsound_call_ns %lld\n", asked, returned - asked);
    std::fflush(stdout);
}

// Reads the commands on standard input as they come; the game quits when it ends.
void listenToStandardInput()
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        static std::string pending;
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier->setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (pending.compare(0, end, "sound") == 0)
                playWallSound();
    });
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "game" && mode != "idle" && mode != "desktop") {
        std::fprintf(stderr, "usage: okandu-first-frame game|idle|desktop\n");
        return 2;
    }
    toolkit::initialise(gameForm);
    toolkit::loadFirstWindow(窗口);
    double cpuAtFirstFrame = 0;
    long long wallAtFirstFrame = 0;
    firstpaint::Watch watch(&toolkit::gameWindow()->canvasWidget(), [&] {
        firstpaint::report();
        if (mode == "game") {
            QApplication::quit();
            return;
        }
        if (mode == "desktop") {
            QTimer::singleShot(500, [] { sound::playSound(assets::wallWav, false); });
            listenToStandardInput();
            return;
        }
        cpuAtFirstFrame = cpuSeconds();
        wallAtFirstFrame = firstpaint::monotonicNs();
        QTimer::singleShot(10000, [&] {
            std::printf("idle_cpu_s %.6f\nidle_wall_s %.6f\n", cpuSeconds() - cpuAtFirstFrame,
                        (firstpaint::monotonicNs() - wallAtFirstFrame) / 1e9);
            QApplication::quit();
        });
    });
    toolkit::runEventLoop();
    toolkit::shutdown();
    return 0;
}
