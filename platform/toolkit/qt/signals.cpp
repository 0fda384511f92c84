#include "platform/toolkit/qt/signals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

namespace toolkit {

namespace {

constexpr std::array quitSignals = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end, for the handler: set once before any handler is
// installed, never changed after.
volatile sig_atomic_t signalWriteEnd = -1;

// Only async-signal-safe work here: one byte into a non-blocking pipe. A
// full pipe already holds a request to quit, so a lost byte loses nothing.
extern "C" void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

void restoreDefaultActions()
{
    for (const int signal : quitSignals)
        std::signal(signal, SIG_DFL);
}

} // namespace

void quitOnSignals(std::function<void()> quit)
{
    // One reader per application: a test program may make another after the first is gone.
    static QPointer<QSocketNotifier> notifier;
    static int readEnd = -1;
    if (notifier || !QCoreApplication::instance())
        return;
    if (signalWriteEnd == -1) {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fprintf(stderr, "Signals keep their default action: no pipe: %s\n", std::strerror(errno));
            return;
        }
        // The pipe lasts to the process's exit, since a signal may come at any moment.
        readEnd = ends[0];
        signalWriteEnd = ends[1];
    }

    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        std::array<char, 16> bytes{};
        while (read(readEnd, bytes.data(), bytes.size()) > 0) {
        }
        if (quit)
            quit();
        // The game is ending; should it hang on the way, the next signal ends it at once.
        restoreDefaultActions();
    });
    // With the application gone nobody reads the pipe, so the signals act as if we were not here.
    QObject::connect(notifier, &QObject::destroyed, [] { restoreDefaultActions(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' system calls (the sound output's, Qt's) go on undisturbed.
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace toolkit
