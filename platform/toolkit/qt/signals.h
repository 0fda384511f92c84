#pragma once

// SIGINT (Ctrl+C in the terminal), SIGTERM (kill, a session ending) and
// SIGHUP (the terminal closed) end the game as its close box does. The
// handler only writes to a pipe; the GUI thread reads it through a socket
// notifier and does the rest there.

#include <functional>

namespace toolkit {

// Installs the handlers for the three signals. `quit` runs on the GUI thread,
// from whatever event loop is running then (a message box's included), after
// a signal arrives; signals that come together may run it once. After that
// the signals have their default action again: should the game hang on its
// way out, a second Ctrl+C still ends it. Needs the application object.
void quitOnSignals(std::function<void()> quit);

} // namespace toolkit
