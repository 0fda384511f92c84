// Whole-process figures, headless: the time from starting the program to its
// first painted frame and its peak memory, for the game and beside it for a
// minimal Qt window; and the CPU the game uses while it sits idle with its
// 5 ms canvas tick running.
//
// On a real X server as well, when ./benchmark has started one with a window
// manager and names it in OKANDU_BENCH_DISPLAY: the CPU and the wakeups of
// all the game's threads while it sits idle, visible and then minimised,
// and the time from a sound's cause to its first samples, which SDL's disk
// audio driver writes to a file.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Run {
    std::map<std::string, double> reported;   // what the probe printed
    long long startedNs = 0;
    long peakKb = 0;
    bool ok = false;
};

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The probes are built beside the benchmark, so a copy of the folder
// measures the game it was built with.
std::string besideMe(const char* name)
{
    if (name[0] == '/')
        return name;   // a program elsewhere, e.g. the game as built from an earlier commit
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Runs one of the probes, with its mode if it takes one.
Run runProbe(const std::string& path, const char* mode)
{
    Run run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string probe = path;
    char* args[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode), nullptr};   // mode may end them
    pid_t pid = 0;
    run.startedNs = monotonicNs();
    const int spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    std::string text;
    std::array<char, 256> buffer{};
    for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
    std::istringstream lines(text);
    std::string key;
    for (double value; lines >> key >> value;)
        run.reported[key] = value;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.reported.count("first_frame_ns");
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The game and the minimal Qt window started in turn, so that both see the
// same moods of a noisy machine. Each iteration's time is the game's; the
// counters give the medians of both and their ratio, and the peak memory
// of each.
void startup(benchmark::State& state)
{
    std::vector<double> gameMs, minimalMs;
    long gamePeakKb = 0, minimalPeakKb = 0;
    bool gameFirst = true;
    for (auto _ : state) {
        // Which goes first changes each time, so that neither always
        // follows the other.
        Run game, minimal;
        if (gameFirst) {
            game = runProbe(besideMe(OKANDU_PROBE_NAME), "game");
            minimal = runProbe(besideMe(OKANDU_MINIMAL_NAME), nullptr);
        } else {
            minimal = runProbe(besideMe(OKANDU_MINIMAL_NAME), nullptr);
            game = runProbe(besideMe(OKANDU_PROBE_NAME), "game");
        }
        gameFirst = !gameFirst;
        if (!game.ok || !minimal.ok) {
            state.SkipWithError(game.ok ? "the minimal window did not report a first frame"
                                        : "the game did not report a first frame");
            return;
        }
        const auto msToFirstFrame = [](const Run& run) {
            return (run.reported.at("first_frame_ns") - run.startedNs) / 1e6;
        };
        gameMs.push_back(msToFirstFrame(game));
        minimalMs.push_back(msToFirstFrame(minimal));
        state.SetIterationTime(gameMs.back() / 1e3);
        gamePeakKb = std::max(gamePeakKb, game.peakKb);
        minimalPeakKb = std::max(minimalPeakKb, minimal.peakKb);
    }
    state.counters["game_ms"] = median(gameMs);
    state.counters["minimal_qt_ms"] = median(minimalMs);
    state.counters["ratio"] = median(gameMs) / median(minimalMs);
    state.counters["game_peak_MB"] = gamePeakKb / 1024.0;
    state.counters["minimal_qt_peak_MB"] = minimalPeakKb / 1024.0;
}
BENCHMARK(startup)->Name("process/startup")->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void idle(benchmark::State& state)
{
    for (auto _ : state) {
        const Run run = runProbe(besideMe(OKANDU_PROBE_NAME), "idle");
        if (!run.ok || !run.reported.count("idle_cpu_s")) {
            state.SkipWithError("the probe did not report its idle CPU time");
            return;
        }
        state.SetIterationTime(run.reported.at("idle_wall_s"));
        state.counters["cpu_percent_of_one_core"] = 100 * run.reported.at("idle_cpu_s") / run.reported.at("idle_wall_s");
    }
}
BENCHMARK(idle)->Name("process/idle-10s")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// --- On a real X server ------------------------------------------------------

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// What a command prints, or nothing when it fails.
std::optional<std::string> outputOf(std::vector<std::string> command)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (std::string& arg : command)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    std::array<char, 256> buffer{};
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// The game probe on the X server, its sound going to a file; its standard
// input and output are pipes.
class DesktopGame {
public:
    // The game probe in its desktop mode, or another program of the folder
    // (mode null: none).
    DesktopGame(const std::string& display, const std::string& soundFile,
                const std::string& program = OKANDU_PROBE_NAME, const char* mode = "desktop")
    {
        int in[2], out[2];
        if (pipe(in) != 0)
            return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry = *e;
            const std::string_view name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "QT_QPA_PLATFORM" && name != "WAYLAND_DISPLAY"
                && name != "SDL_AUDIODRIVER" && name != "SDL_DISKAUDIOFILE")
                env.emplace_back(entry);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("SDL_AUDIODRIVER=disk");
        env.push_back("SDL_DISKAUDIOFILE=" + soundFile);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string probe = besideMe(program.c_str());
        std::string modeArgument = mode ? mode : "";
        char* args[] = {probe.data(), mode ? modeArgument.data() : nullptr, nullptr};
        const int spawned = posix_spawn(&pid_, probe.c_str(), &actions, nullptr, args, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (spawned != 0)
            pid_ = 0;
    }
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;
    ~DesktopGame()
    {
        close(input_);   // the probe quits when its input ends
        if (pid_ > 0) {
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                sleepFor(0.1);
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        close(output_);
    }

    pid_t pid() const { return pid_; }
    void send(const char* line) const
    {
        const std::size_t length = std::strlen(line);
        if (write(input_, line, length) != static_cast<ssize_t>(length))
            std::fputs("the probe took no command\n", stderr);
    }
    // The value of the next line starting with key, waiting at most the timeout.
    std::optional<double> await(const std::string& key, double timeoutSeconds)
    {
        const long long deadline = monotonicNs() + static_cast<long long>(timeoutSeconds * 1e9);
        for (;;) {
            for (std::size_t end; (end = buffered_.find('\n')) != std::string::npos;) {
                std::istringstream line(buffered_.substr(0, end));
                buffered_.erase(0, end + 1);
                std::string name;
                double value = 0;
                if (line >> name >> value && name == key)
                    return value;
            }
            const long long left = deadline - monotonicNs();
            pollfd readable{output_, POLLIN, 0};
            if (left <= 0 || poll(&readable, 1, static_cast<int>(left / 1000000) + 1) <= 0)
                return std::nullopt;
            std::array<char, 256> chunk{};
            const ssize_t n = read(output_, chunk.data(), chunk.size());
            if (n <= 0)
                return std::nullopt;
            buffered_.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// Thread by thread, the CPU time and how often each has gone to sleep of
// its own accord: every such sleep ends in a wakeup. The scheduler counts
// CPU time in nanoseconds there, where /proc/PID/stat counts 10 ms ticks,
// which at half a percent would be five ticks in ten seconds.
struct Usage {
    double cpuSeconds = 0;
    std::map<std::string, long long> sleepsByThread;   // by thread id
    std::map<std::string, std::string> nameOfThread;
};

Usage usageOf(pid_t pid)
{
    Usage usage;
    const std::string dir = "/proc/" + std::to_string(pid);
    DIR* tasks = opendir((dir + "/task").c_str());
    if (!tasks)
        return usage;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream schedstat(dir + "/task/" + task->d_name + "/schedstat");
        double runNs = 0;
        if (schedstat >> runNs)
            usage.cpuSeconds += runNs / 1e9;
        std::ifstream status(dir + "/task/" + task->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0)
                usage.nameOfThread[task->d_name] = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                usage.sleepsByThread[task->d_name] = std::atoll(line.c_str() + 24);
        }
    }
    closedir(tasks);
    return usage;
}

struct IdleFigures {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    std::map<std::string, double> wakeupsByName;   // the GUI thread is "gui"
};

// The CPU time and wakeups of threads that end within the span are lost
// with them; the game is measured once its sound output has settled.
IdleFigures idleOver(pid_t pid, double seconds)
{
    const Usage before = usageOf(pid);
    const long long startedNs = monotonicNs();
    sleepFor(seconds);
    const Usage after = usageOf(pid);
    const double wall = (monotonicNs() - startedNs) / 1e9;
    IdleFigures figures;
    figures.cpuPercent = 100 * (after.cpuSeconds - before.cpuSeconds) / wall;
    const std::string gui = std::to_string(pid);
    for (const auto& [thread, sleeps] : after.sleepsByThread) {
        const auto earlier = before.sleepsByThread.find(thread);
        const double perSecond =
            static_cast<double>(sleeps - (earlier == before.sleepsByThread.end() ? 0 : earlier->second)) / wall;
        figures.wakeupsPerSecond += perSecond;
        std::string name = thread == gui ? "gui" : after.nameOfThread.at(thread);
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        figures.wakeupsByName[name] += perSecond;
    }
    return figures;
}

// How long after the moment given (CLOCK_MONOTONIC) the first sample that
// is not silence reaches the file. The disk driver writes whole buffers at
// the pace of a sound card, and starts the file anew when the output opens.
std::optional<double> msUntilSoundIn(const std::string& file, off_t writtenBefore, long long causeNs, double timeoutSeconds)
{
    off_t scanned = writtenBefore;
    std::vector<std::int16_t> samples;
    const long long deadline = monotonicNs() + static_cast<long long>(timeoutSeconds * 1e9);
    while (monotonicNs() < deadline) {
        const int fd = open(file.c_str(), O_RDONLY);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0) {
            if (info.st_size < scanned)
                scanned = 0;   // opened anew
            const off_t end = info.st_size & ~off_t{1};
            samples.resize(static_cast<std::size_t>(end - scanned) / 2);
            const ssize_t n = pread(fd, samples.data(), samples.size() * 2, scanned);
            const long long seenNs = monotonicNs();
            if (n > 0) {
                samples.resize(static_cast<std::size_t>(n) / 2);
                scanned += n & ~ssize_t{1};
                if (std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; })) {
                    close(fd);
                    return (seenNs - causeNs) / 1e6;
                }
            }
        }
        if (fd >= 0)
            close(fd);
        sleepFor(0.0002);
    }
    return std::nullopt;
}

off_t sizeOf(const std::string& file)
{
    struct stat info {};
    return stat(file.c_str(), &info) == 0 ? info.st_size : 0;
}

constexpr double settleSeconds = 10;   // the first sound played, then some silence
constexpr double spanSeconds = 10;

// The game idle on a real X server with a window manager: visible, with the
// flag waving and a sound played once some seconds earlier, then minimised;
// then, shown again, a sound played, from its cause to its first samples.
void desktop(benchmark::State& state)
{
    const char* display = std::getenv("OKANDU_BENCH_DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X server: ./benchmark starts one where Xvfb, openbox and xdotool are installed");
        return;
    }
    char dir[] = "/tmp/okandu-bench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder for the sound file");
        return;
    }
    const std::string soundFile = std::string(dir) + "/sound.raw";
    setenv("DISPLAY", display, 1);   // for xdotool
    for (auto _ : state) {
        std::optional<std::string> window;
        IdleFigures visible, minimised;
        std::optional<double> soundMs, callMs;
        {
            DesktopGame game(display, soundFile);
            if (game.pid() <= 0 || !game.await("first_frame_ns", 30)) {
                state.SkipWithError("the game did not show its first frame on the X server");
                break;
            }
            const std::string pid = std::to_string(game.pid());
            window = outputOf({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid});
            if (window)
                window = window->substr(0, window->find('\n'));
            if (!window || window->empty()) {
                state.SkipWithError("the game's window was not found");
                break;
            }
            sleepFor(settleSeconds);
            visible = idleOver(game.pid(), spanSeconds);
            outputOf({"xdotool", "windowminimize", "--sync", *window});
            sleepFor(1);
            minimised = idleOver(game.pid(), spanSeconds);
            outputOf({"xdotool", "windowactivate", "--sync", *window});
            sleepFor(1);
            const off_t written = sizeOf(soundFile);
            game.send("sound\n");
            const std::optional<double> causeNs = game.await("sound_cause_ns", 10);
            const std::optional<double> callNs = game.await("sound_call_ns", 1);
            if (causeNs)
                soundMs = msUntilSoundIn(soundFile, written, static_cast<long long>(*causeNs), 5);
            if (callNs)
                callMs = *callNs / 1e6;
        }
        state.SetIterationTime(2 * spanSeconds);
        state.counters["visible_cpu_percent"] = visible.cpuPercent;
        state.counters["visible_wakeups_per_s"] = visible.wakeupsPerSecond;
        for (const auto& [name, perSecond] : visible.wakeupsByName)
            state.counters["visible_wakeups_per_s_" + name] = perSecond;
        state.counters["minimised_cpu_percent"] = minimised.cpuPercent;
        state.counters["minimised_wakeups_per_s"] = minimised.wakeupsPerSecond;
        state.counters["sound_cause_to_samples_ms"] = soundMs.value_or(-1);
        state.counters["sound_call_on_gui_thread_ms"] = callMs.value_or(-1);
    }
    unsetenv("DISPLAY");
    unlink(soundFile.c_str());
    rmdir(dir);
}
BENCHMARK(desktop)->Name("process/x11-idle")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// --- The toolkit's floor --------------------------------------------------
//
// The game beside a bare Xlib program and a minimal Qt widget doing its
// visible job (bare_xlib.cpp, qt_box.cpp), in one run on the private X
// server: each moves a 24 x 26 box (the pig) on each pointer motion and
// shows a flag of 20 frames a second. What reaches the screen is seen as
// the X server reports it: a Damage event on the program's window for each
// drawing into it. The pointer moves through XTEST.

struct FloorSubject {
    std::string name;
    std::string program;
    const char* mode = nullptr;
    int pressX = 0, pressY = 0;   // where a drag starts, in the window (the game drags its pig)
    bool press = false;
    int windowX = 0;              // where its window goes on the screen
};

struct Damaged {
    long long atNs = 0;
    Drawable drawable = 0;
    XRectangle area{};
};

// Reads the Damage events of the X connection that have come, at once.
class DamageWatch {
public:
    explicit DamageWatch(Display* display)
        : display_(display)
    {
        int error = 0;
        ok_ = XDamageQueryExtension(display, &eventBase_, &error) && XTestQueryExtension(display, &error, &error, &error, &error);
    }
    bool ok() const { return ok_; }
    void watch(Window window)
    {
        damages_.push_back(XDamageCreate(display_, window, XDamageReportRawRectangles));
        XSync(display_, False);
    }
    ~DamageWatch()
    {
        for (Damage d : damages_)
            XDamageDestroy(display_, d);
        XSync(display_, False);
    }
    // Damage events until the deadline (CLOCK_MONOTONIC), or until one is accepted.
    template<typename Accept>
    std::optional<Damaged> until(long long deadlineNs, Accept accept)
    {
        for (;;) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != eventBase_ + XDamageNotify)
                    continue;
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const Damaged damaged{monotonicNs(), notify.drawable, notify.area};
                if (accept(damaged))
                    return damaged;
            }
            const long long left = deadlineNs - monotonicNs();
            if (left <= 0)
                return std::nullopt;
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            timespec wait{left / 1000000000, left % 1000000000};
            ppoll(&readable, 1, &wait, nullptr);
        }
    }
    void drain() { until(monotonicNs(), [](const Damaged&) { return false; }); }

private:
    Display* display_;
    int eventBase_ = 0;
    bool ok_ = false;
    std::vector<Damage> damages_;
};

struct LatencyFigures {
    std::vector<double> ms;   // each motion's, -1 where nothing came within 100 ms
};

// Motions back and forth by 6 pixels over the box's place, each waited for
// until the window shows it, with a pause of 2 to 12 ms between them.
void measureLatency(Display* display, DamageWatch& damage, const FloorSubject& subject, Window window, int motions,
                    std::vector<double>& into, unsigned seed)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    const int x = rootX + subject.pressX, y = rootY + subject.pressY;
    XTestFakeMotionEvent(display, -1, x, y, 0);
    if (subject.press)
        XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    sleepFor(0.2);
    damage.drain();
    // A first motion not counted: after the press the window manager may
    // still be giving the window the focus.
    XTestFakeMotionEvent(display, -1, x + 3, y, 0);
    XSync(display, False);
    sleepFor(0.2);
    damage.drain();
    for (int i = 0; i < motions; ++i) {
        const int px = subject.pressX + (i % 2 ? 0 : 6);
        XTestFakeMotionEvent(display, -1, rootX + px, y, 0);
        XFlush(display);
        const long long sentNs = monotonicNs();
        // The box's own area: the flag's frames meanwhile do not count.
        const auto atTheBox = [&](const Damaged& d) {
            return d.area.x < px + 30 && d.area.x + d.area.width > px - 30 && d.area.y < subject.pressY + 30
                && d.area.y + d.area.height > subject.pressY - 30;
        };
        const std::optional<Damaged> shown = damage.until(sentNs + 100'000'000, atTheBox);
        into.push_back(shown ? (shown->atNs - sentNs) / 1e6 : -1);
        if (std::getenv("OKANDU_BENCH_FLOOR_TRACE"))
            std::fprintf(stderr, "%s motion %d: %.3f ms\n", subject.name.c_str(), i, into.back());
        seed = seed * 1103515245u + 12345u;
        sleepFor((2 + (seed >> 16) % 11) / 1000.0);
        damage.drain();
    }
    if (subject.press)
        XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    sleepFor(0.1);
    damage.drain();
}

// A thousand motions a second for the span given; the CPU the program used meanwhile.
double cpuPercentAtThousandMotions(Display* display, const FloorSubject& subject, Window window, pid_t pid,
                                   double seconds)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX + subject.pressX, rootY + subject.pressY, 0);
    if (subject.press)
        XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    sleepFor(0.2);
    const Usage before = usageOf(pid);
    const long long startedNs = monotonicNs();
    const int motions = static_cast<int>(seconds * 1000);
    for (int i = 0; i < motions; ++i) {
        XTestFakeMotionEvent(display, -1, rootX + subject.pressX + (i % 2 ? 6 : 0), rootY + subject.pressY, 0);
        XFlush(display);
        const long long due = startedNs + (i + 1) * 1'000'000LL;
        timespec at{due / 1000000000, due % 1000000000};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    XSync(display, False);
    const Usage after = usageOf(pid);
    const double wall = (monotonicNs() - startedNs) / 1e9;
    if (subject.press)
        XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    return 100 * (after.cpuSeconds - before.cpuSeconds) / wall;
}

// The flag's frames as each window shows them while nothing else happens:
// the time between one frame's first drawing and the next's.
std::map<Drawable, std::vector<double>> frameIntervalsMs(DamageWatch& damage, double seconds)
{
    std::map<Drawable, std::vector<long long>> frames;
    const long long deadline = monotonicNs() + static_cast<long long>(seconds * 1e9);
    damage.until(deadline, [&](const Damaged& d) {
        std::vector<long long>& times = frames[d.drawable];
        if (times.empty() || d.atNs - times.back() > 5'000'000)
            times.push_back(d.atNs);
        return false;
    });
    std::map<Drawable, std::vector<double>> intervals;
    for (const auto& [drawable, times] : frames)
        for (std::size_t i = 1; i < times.size(); ++i)
            intervals[drawable].push_back((times[i] - times[i - 1]) / 1e6);
    return intervals;
}

double shareOver(const std::vector<double>& values, double limit)
{
    if (values.empty())
        return 0;
    const auto over = std::count_if(values.begin(), values.end(), [limit](double v) { return v < 0 || v > limit; });
    return 100.0 * static_cast<double>(over) / static_cast<double>(values.size());
}

void toolkitFloor(benchmark::State& state)
{
    const char* displayName = std::getenv("OKANDU_BENCH_DISPLAY");
    if (!displayName || !*displayName) {
        state.SkipWithError("no X server: ./benchmark starts one where Xvfb, openbox and xdotool are installed");
        return;
    }
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        state.SkipWithError("the X server does not answer");
        return;
    }
    setenv("DISPLAY", displayName, 1);   // for xdotool
    char dir[] = "/tmp/okandu-bench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder for the sound file");
        return;
    }
    const std::string soundFile = std::string(dir) + "/sound.raw";
    // The game's pig starts at (28, 421): a drag from there wiggles it
    // within the corridor. Another build of the game goes beside it.
    std::vector<FloorSubject> subjects = {
        {"game", OKANDU_PROBE_NAME, "desktop", 40, 440, true},
        {"xlib", OKANDU_BARE_XLIB_NAME, nullptr, 112, 112, false},
        {"qt", OKANDU_QT_BOX_NAME, nullptr, 112, 112, false},
        {"qt_floor", OKANDU_QT_FLOOR_NAME, nullptr, 112, 112, false},
    };
    if (const char* otherGame = std::getenv("OKANDU_BENCH_OTHER_GAME"); otherGame && *otherGame)
        subjects.insert(subjects.begin() + 1, {"other_game", otherGame, "desktop", 40, 440, true});
    for (std::size_t i = 0; i < subjects.size(); ++i)
        subjects[i].windowX = static_cast<int>(i) * 850;
    const char* roundsWanted = std::getenv("OKANDU_BENCH_FLOOR_ROUNDS");
    const int rounds = roundsWanted ? std::max(std::atoi(roundsWanted), 1) : static_cast<int>(state.range(0));
    const double idleSeconds = 10;
    std::map<std::string, std::vector<double>> latency, busyCpu, visibleCpu, visibleWakeups, coveredCpu,
        coveredWakeups, minimisedCpu, minimisedWakeups, intervals;
    for (auto _ : state) {
        DamageWatch damage(display);
        if (!damage.ok()) {
            state.SkipWithError("the X server lacks Damage or XTEST");
            break;
        }
        std::vector<std::unique_ptr<DesktopGame>> running;
        std::vector<Window> windows;
        for (const FloorSubject& subject : subjects) {
            running.push_back(std::make_unique<DesktopGame>(displayName, soundFile, subject.program, subject.mode));
            if (running.back()->pid() <= 0 || !running.back()->await("first_frame_ns", 30)) {
                state.SkipWithError(("no first frame from " + subject.name).c_str());
                break;
            }
            std::optional<std::string> found = outputOf(
                {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(running.back()->pid())});
            if (!found || found->empty()) {
                state.SkipWithError(("no window of " + subject.name).c_str());
                break;
            }
            const std::string id = found->substr(0, found->find('\n'));
            outputOf({"xdotool", "windowmove", "--sync", id, std::to_string(subject.windowX), "0"});
            windows.push_back(static_cast<Window>(std::stoul(id)));
        }
        if (windows.size() != subjects.size())
            break;
        sleepFor(settleSeconds);

        for (int round = 0; round < rounds; ++round) {
            // One at a time under the pointer, in turn.
            for (std::size_t i = 0; i < subjects.size(); ++i) {
                DamageWatch own(display);
                own.watch(windows[i]);
                measureLatency(display, own, subjects[i], windows[i], 100, latency[subjects[i].name],
                               static_cast<unsigned>(round * 7 + i));
                busyCpu[subjects[i].name].push_back(
                    cpuPercentAtThousandMotions(display, subjects[i], windows[i], running[i]->pid(), 3));
            }
            // Idle side by side: visible, with the game's frames timed, then
            // covered by a window over all three, then minimised.
            {
                DamageWatch own(display);
                for (Window w : windows)
                    own.watch(w);
                std::vector<Usage> before;
                for (auto& r : running)
                    before.push_back(usageOf(r->pid()));
                const long long startedNs = monotonicNs();
                std::map<Drawable, std::vector<double>> frameIntervals = frameIntervalsMs(own, idleSeconds);
                const double wall = (monotonicNs() - startedNs) / 1e9;
                for (std::size_t i = 0; i < subjects.size(); ++i) {
                    std::vector<double>& into = intervals[subjects[i].name];
                    into.insert(into.end(), frameIntervals[windows[i]].begin(), frameIntervals[windows[i]].end());
                    const Usage after = usageOf(running[i]->pid());
                    visibleCpu[subjects[i].name].push_back(100 * (after.cpuSeconds - before[i].cpuSeconds) / wall);
                    long long sleeps = 0;
                    for (const auto& [thread, n] : after.sleepsByThread)
                        sleeps += n - (before[i].sleepsByThread.count(thread) ? before[i].sleepsByThread.at(thread) : 0);
                    visibleWakeups[subjects[i].name].push_back(static_cast<double>(sleeps) / wall);
                }
            }
            const auto idleSideBySide = [&](std::map<std::string, std::vector<double>>& cpu,
                                             std::map<std::string, std::vector<double>>& wakeups) {
                std::vector<Usage> before;
                for (auto& r : running)
                    before.push_back(usageOf(r->pid()));
                const long long startedNs = monotonicNs();
                sleepFor(idleSeconds);
                const double wall = (monotonicNs() - startedNs) / 1e9;
                for (std::size_t i = 0; i < subjects.size(); ++i) {
                    const Usage after = usageOf(running[i]->pid());
                    cpu[subjects[i].name].push_back(100 * (after.cpuSeconds - before[i].cpuSeconds) / wall);
                    long long sleeps = 0;
                    for (const auto& [thread, n] : after.sleepsByThread)
                        sleeps += n - (before[i].sleepsByThread.count(thread) ? before[i].sleepsByThread.at(thread) : 0);
                    wakeups[subjects[i].name].push_back(static_cast<double>(sleeps) / wall);
                }
            };
            {
                // Over everything and outside the window manager's care, as a
                // screen locker's window lies.
                XSetWindowAttributes attributes{};
                attributes.override_redirect = True;
                attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
                const Window cover = XCreateWindow(
                    display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(DisplayWidth(display, 0)),
                    static_cast<unsigned>(DisplayHeight(display, 0)), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
                XMapRaised(display, cover);
                XSync(display, False);
                sleepFor(1);
                idleSideBySide(coveredCpu, coveredWakeups);
                XDestroyWindow(display, cover);
                XSync(display, False);
                sleepFor(1);
            }
            for (Window w : windows)
                outputOf({"xdotool", "windowminimize", "--sync", std::to_string(w)});
            sleepFor(1);
            idleSideBySide(minimisedCpu, minimisedWakeups);
            for (Window w : windows)
                outputOf({"xdotool", "windowactivate", "--sync", std::to_string(w)});
            sleepFor(2);
        }
        state.SetIterationTime(rounds * (3 * idleSeconds + 3 * 5));
    }
    for (const FloorSubject& subject : subjects) {
        const std::string& n = subject.name;
        std::vector<double> shown;
        std::copy_if(latency[n].begin(), latency[n].end(), std::back_inserter(shown), [](double v) { return v >= 0; });
        state.counters[n + "_latency_median_ms"] = median(shown);
        state.counters[n + "_latency_over_5ms_percent"] = shareOver(latency[n], 5);
        state.counters[n + "_motions"] = static_cast<double>(latency[n].size());
        state.counters[n + "_cpu_1000_motions_percent"] = median(busyCpu[n]);
        state.counters[n + "_visible_cpu_percent"] = median(visibleCpu[n]);
        state.counters[n + "_visible_wakeups_per_s"] = median(visibleWakeups[n]);
        state.counters[n + "_covered_cpu_percent"] = median(coveredCpu[n]);
        state.counters[n + "_covered_wakeups_per_s"] = median(coveredWakeups[n]);
        state.counters[n + "_minimised_cpu_percent"] = median(minimisedCpu[n]);
        state.counters[n + "_minimised_wakeups_per_s"] = median(minimisedWakeups[n]);
        state.counters[n + "_frame_interval_median_ms"] = median(intervals[n]);
        state.counters[n + "_frames_off_50_by_2ms_percent"] =
            100.0 * static_cast<double>(std::count_if(intervals[n].begin(), intervals[n].end(),
                                                       [](double v) { return std::abs(v - 50) > 2; }))
            / static_cast<double>(std::max<std::size_t>(intervals[n].size(), 1));
    }
    const auto ratio = [&](const std::string& key, const std::string& to) {
        const double below = state.counters[to + key];
        return below > 0 ? state.counters["game" + key] / below : 0.0;
    };
    state.counters["ratio_latency_median_game_to_xlib"] = ratio("_latency_median_ms", "xlib");
    state.counters["ratio_cpu_1000_motions_game_to_xlib"] = ratio("_cpu_1000_motions_percent", "xlib");
    state.counters["ratio_cpu_1000_motions_game_to_qt"] = ratio("_cpu_1000_motions_percent", "qt");
    state.counters["ratio_visible_cpu_game_to_xlib"] = ratio("_visible_cpu_percent", "xlib");
    state.counters["ratio_covered_cpu_game_to_visible"] =
        state.counters["game_visible_cpu_percent"] > 0
        ? state.counters["game_covered_cpu_percent"] / state.counters["game_visible_cpu_percent"] : 0.0;
    XCloseDisplay(display);
    unsetenv("DISPLAY");
    unlink(soundFile.c_str());
    rmdir(dir);
}
// Rounds: each the three under the pointer in turn (100 motions, then 3 s
// at a thousand motions a second), then ten seconds idle side by side
// visible, covered and minimised; OKANDU_BENCH_FLOOR_ROUNDS asks for
// another number. OKANDU_BENCH_OTHER_GAME names another build's
// okandu-first-frame (bench/) to measure beside the game, as "other_game".
BENCHMARK(toolkitFloor)->Name("process/x11-floor")->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
