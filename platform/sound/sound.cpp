#include "platform/sound/sound.h"

#include "platform/sound/sdl_library.h"
#include "platform/sound/wav.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace sound {

namespace {

constexpr int sampleRate = 44100;
constexpr int outputChannels = 2;
constexpr int bufferFrames = 1024;
// Mixer channels to start with; more are added whenever all are busy.
constexpr int mixerChannels = 16;

// While nothing plays the device rests: after some seconds of silence it
// is closed, so that no stream keeps the system's sound server and its
// sound card awake, and it opens again for the next sound. Opening takes a
// sound server some milliseconds, so it is done on a thread of the
// output's own, never on the GUI thread; the sounds asked for meanwhile
// start as soon as it is open. A device that could not be opened (no sound
// server yet, a headset not yet plugged in) is tried again the same way at
// the next sound, and so is one lost while open (the sound server
// restarted, the headset pulled out). Only the resting thread opens and
// closes the device once the output is open.
enum class Device { open, resting, closing, waking };

struct Pending {
    canvas::Bytes wav;
    bool loop = false;
};

struct Output {
    bool isOpen = false;
    bool triedToOpen = false;   // a sound does not try again where opening failed
    // The game's sounds are blocks that live for the whole run, so a block
    // is converted once and known by where it lies. A null chunk is a block
    // that cannot be played.
    std::map<std::pair<const std::uint8_t*, std::size_t>, Mix_Chunk*> chunks;

    // Shared with the resting thread from here on.
    std::mutex mutex;
    std::condition_variable wake;      // for the resting thread: a sound is waiting, or quit
    std::condition_variable settled;   // the device has finished closing or opening
    Device device = Device::resting;
    bool lost = false;               // the open device is gone; the resting thread closes it
    bool audioUp = false;            // SDL's audio subsystem, set up with its driver
    bool openWanted = false;         // asked for the device without a sound, for canPlay
    unsigned attempts = 0;           // finished attempts to open the device
    std::vector<Pending> pending;    // asked for while the device was not open
    std::chrono::steady_clock::time_point lastHeardAt;
    std::chrono::milliseconds silenceBeforeRest{3000};
    int format = 0;                  // what the device was opened with, so that
    int frequency = 0;               // chunks converted for it are kept only for the same
    int channels = 0;
    bool quitting = false;
    std::thread restingThread;
};

// Made once and never destroyed. Until close(), the converted sounds are
// for the whole run: a destructor at exit would only drop the last
// pointers to them, while the sound thread may still be mixing one.
Output& output()
{
    static Output* const theOutput = new Output;
    return *theOutput;
}

Mix_Chunk* loadChunk(canvas::Bytes wav)
{
    const ParsedWav parsed = parseWav(wav);
    if (!parsed.wav) {
        std::fprintf(stderr, "Sound not played: %s\n", parsed.error.c_str());
        return nullptr;
    }
    if (wav.size() > static_cast<std::size_t>(INT32_MAX)) {
        std::fputs("Sound not played: the WAV block is too large\n", stderr);
        return nullptr;
    }
    SDL_RWops* source = sdl()->RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = source ? sdl()->LoadWAV_RW(source, 1) : nullptr;
    if (!chunk)
        std::fprintf(stderr, "Sound not played: %s\n", sdl()->GetError());
    return chunk;
}

void freeChunks(Output& out)
{
    for (const auto& [block, chunk] : out.chunks)
        if (chunk)
            sdl()->FreeChunk(chunk);
    out.chunks.clear();
}

// Called by whoever owns the device: open() before the resting thread
// runs, the resting thread after. SDL's audio subsystem chooses its driver
// when it starts, and a sound server's driver keeps its connection to the
// server for as long as it runs, so after a failure or a lost device the
// subsystem starts again too: a sound server started or restarted since is
// then found.
bool openDevice(Output& out)
{
    // A subsystem that has been up since before may hold a connection to a
    // sound server that has gone meanwhile; it gets one fresh start.
    for (bool fresh = !out.audioUp;; fresh = true) {
        if (!out.audioUp) {
            if (sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
                std::fprintf(stderr, "No sound: %s\n", sdl()->GetError());
                return false;
            }
            out.audioUp = true;
        }
        if (sdl()->OpenAudio(sampleRate, AUDIO_S16SYS, outputChannels, bufferFrames) == 0) {
            sdl()->AllocateChannels(mixerChannels);
            return true;
        }
        const std::string error = sdl()->GetError();
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        out.audioUp = false;
        if (fresh) {
            std::fprintf(stderr, "No sound: %s\n", error.c_str());
            return false;
        }
    }
}

void closeDevice(Output& out, bool lost)
{
    sdl()->CloseAudio();
    if (lost && out.audioUp) {
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        out.audioUp = false;
    }
}

// Whether the open device has stopped for good: SDL disables a device whose
// stream failed (its sound server gone, its hardware removed). The mixer's
// device is the only one the game opens, and SDL numbers open devices from
// 1 to 16.
bool deviceLost()
{
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (sdl()->GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return false;
    return true;
}

// Called with the mutex held, once the device has opened: chunks converted
// for a device of another format are dropped, to be converted again.
void keepChunksForTheDevice(Output& out)
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    sdl()->QuerySpec(&frequency, &format, &channels);
    if (frequency != out.frequency || format != out.format || channels != out.channels)
        freeChunks(out);
    out.frequency = frequency;
    out.format = format;
    out.channels = channels;
}

// Called with the mutex held and the device open.
void startPlaying(Output& out, canvas::Bytes wav, bool loop)
{
    const std::pair block{wav.data(), wav.size()};
    auto it = out.chunks.find(block);
    if (it == out.chunks.end())
        it = out.chunks.emplace(block, loadChunk(wav)).first;
    out.lastHeardAt = std::chrono::steady_clock::now();
    Mix_Chunk* chunk = it->second;
    if (!chunk)
        return;
    // Channel -1 takes a free channel. When every one is busy the mixer
    // gets more, so that the new sound neither cuts one off nor is dropped.
    const int loops = loop ? -1 : 0;
    if (sdl()->PlayChannel(-1, chunk, loops) != -1)
        return;
    // A channel that came free meanwhile serves as well as a new one.
    if (const int channels = sdl()->AllocateChannels(-1); sdl()->Playing(-1) >= channels)
        sdl()->AllocateChannels(std::max(channels * 2, mixerChannels));
    sdl()->PlayChannel(-1, chunk, loops);
}

// The resting thread: closes the device after a silence or once it is
// lost, opens it again when a sound is asked for. It sleeps in between,
// without a timer of its own running while the device rests.
void keepTheDevice(Output& out)
{
    pthread_setname_np(pthread_self(), "okandu-sound");
    std::unique_lock lock(out.mutex);
    while (!out.quitting) {
        if (out.device == Device::open) {
            if (!out.lost && deviceLost()) {
                std::fputs("Sound device lost: it is opened again for the next sound\n", stderr);
                out.lost = true;
            }
            const auto restAt = out.lastHeardAt + out.silenceBeforeRest;
            if (!out.lost && std::chrono::steady_clock::now() < restAt) {
                out.wake.wait_until(lock, restAt);
                continue;   // a sound may have been heard meanwhile
            }
            if (!out.lost && sdl()->Playing(-1) > 0) {
                out.lastHeardAt = std::chrono::steady_clock::now();
                continue;
            }
            const bool lost = std::exchange(out.lost, false);
            out.device = Device::closing;
            lock.unlock();
            closeDevice(out, lost);
            lock.lock();
            out.device = Device::resting;
            out.settled.notify_all();
            continue;
        }
        out.wake.wait(lock, [&] { return out.quitting || !out.pending.empty() || out.openWanted; });
        if (out.quitting)
            break;
        out.device = Device::waking;
        out.openWanted = false;
        lock.unlock();
        const bool opened = openDevice(out);
        lock.lock();
        out.device = opened ? Device::open : Device::resting;
        ++out.attempts;
        if (opened) {
            keepChunksForTheDevice(out);
            out.lastHeardAt = std::chrono::steady_clock::now();
        }
        out.settled.notify_all();
        // Without a device now the sounds asked for are dropped; the next
        // sound tries again.
        for (const Pending& p : std::exchange(out.pending, {}))
            if (opened)
                startPlaying(out, p.wav, p.loop);
    }
    // What SDL keeps for this thread (its error message) goes with it; SDL
    // frees it by itself only for threads it made.
    sdl()->TLSCleanup();
}

// Called with the mutex held: asks the resting thread for the device and
// waits until it is open or the attempt to open it has failed.
bool waitForDevice(std::unique_lock<std::mutex>& lock, Output& out)
{
    const auto settled = [&] { return out.device == Device::open || out.device == Device::resting; };
    out.settled.wait(lock, settled);
    if (out.device == Device::open && !out.lost)
        return true;
    out.openWanted = true;
    out.wake.notify_one();
    // The attempt that follows; a lost device is closed before it.
    const unsigned attemptsBefore = out.attempts;
    out.settled.wait(lock, [&] { return out.quitting || (out.attempts != attemptsBefore && settled()); });
    return out.device == Device::open && !out.quitting;
}

} // namespace

void open()
{
    Output& out = output();
    if (out.isOpen)
        return;
    out.triedToOpen = true;
    // Without the libraries the game plays on in silence.
    if (!sdl())
        return;
    // SDL would otherwise take SIGINT and SIGTERM for quit events of its
    // own, which the game never reads; the toolkit handles them.
    sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The first attempt is made here, at start-up, so that the first sound
    // finds the device open; without one the resting thread tries again at
    // the next sound.
    std::unique_lock lock(out.mutex);
    if (openDevice(out)) {
        keepChunksForTheDevice(out);
        out.device = Device::open;
        out.lastHeardAt = std::chrono::steady_clock::now();
    } else {
        out.device = Device::resting;
    }
    out.lost = false;
    out.quitting = false;
    out.restingThread = std::thread(keepTheDevice, std::ref(out));
    out.isOpen = true;
}

void close()
{
    Output& out = output();
    out.triedToOpen = false;
    if (!out.isOpen)
        return;
    {
        std::lock_guard lock(out.mutex);
        out.quitting = true;
    }
    out.wake.notify_one();
    out.settled.notify_all();
    out.restingThread.join();
    out.pending.clear();
    if (out.device == Device::open)
        sdl()->HaltChannel(-1);
    freeChunks(out);
    sdl()->CloseAudio();   // does nothing where the device rests
    if (out.audioUp)
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    out.audioUp = false;
    out.lost = false;
    out.device = Device::resting;
    out.isOpen = false;
}

void playSound(canvas::Bytes wav, bool loop)
{
    Output& out = output();
    if (!out.triedToOpen)
        open();   // the toolkit opens it early; this is for a sound before that
    if (!out.isOpen || wav.empty())
        return;
    std::unique_lock lock(out.mutex);
    if (out.device == Device::open && !out.lost) {
        if (!deviceLost()) {
            startPlaying(out, wav, loop);
            return;
        }
        std::fputs("Sound device lost: it is opened again for this sound\n", stderr);
        out.lost = true;
    }
    out.pending.push_back({wav, loop});
    lock.unlock();
    out.wake.notify_one();
}

bool canPlay(canvas::Bytes wav)
{
    Output& out = output();
    if (!out.isOpen)
        return false;
    // Converting needs the device open; the resting thread opens it, as for
    // a sound, and closes it again after the usual silence.
    std::unique_lock lock(out.mutex);
    if (!waitForDevice(lock, out))
        return false;
    out.lastHeardAt = std::chrono::steady_clock::now();
    Mix_Chunk* chunk = loadChunk(wav);
    if (chunk)
        sdl()->FreeChunk(chunk);
    return chunk != nullptr;
}

int playingCount()
{
    Output& out = output();
    if (!out.isOpen)
        return 0;
    std::lock_guard lock(out.mutex);
    return out.device == Device::open ? sdl()->Playing(-1) : static_cast<int>(out.pending.size());
}

bool isStreaming()
{
    Output& out = output();
    if (!out.isOpen)
        return false;
    std::lock_guard lock(out.mutex);
    return out.device == Device::open;
}

void setSilenceBeforeRest(std::chrono::milliseconds silence)
{
    Output& out = output();
    {
        std::lock_guard lock(out.mutex);
        out.silenceBeforeRest = silence;
    }
    out.wake.notify_one();
}

} // namespace sound
