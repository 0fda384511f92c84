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
// start as soon as it is open.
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

bool openDevice()
{
    if (sdl()->OpenAudio(sampleRate, AUDIO_S16SYS, outputChannels, bufferFrames) != 0) {
        std::fprintf(stderr, "No sound: %s\n", sdl()->GetError());
        return false;
    }
    sdl()->AllocateChannels(mixerChannels);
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

// The resting thread: closes the device after a silence, opens it again
// when a sound is asked for. It sleeps in between, without a timer of its
// own running while the device rests.
void keepTheDevice(Output& out)
{
    pthread_setname_np(pthread_self(), "okandu-sound");
    std::unique_lock lock(out.mutex);
    while (!out.quitting) {
        if (out.device == Device::open) {
            const auto restAt = out.lastHeardAt + out.silenceBeforeRest;
            if (std::chrono::steady_clock::now() < restAt) {
                out.wake.wait_until(lock, restAt);
                continue;   // a sound may have been heard meanwhile
            }
            if (sdl()->Playing(-1) > 0) {
                out.lastHeardAt = std::chrono::steady_clock::now();
                continue;
            }
            out.device = Device::closing;
            lock.unlock();
            sdl()->CloseAudio();
            lock.lock();
            out.device = Device::resting;
            out.settled.notify_all();
            continue;
        }
        out.wake.wait(lock, [&] { return out.quitting || !out.pending.empty(); });
        if (out.quitting)
            break;
        out.device = Device::waking;
        lock.unlock();
        const bool opened = openDevice();
        lock.lock();
        out.device = opened ? Device::open : Device::resting;
        out.settled.notify_all();
        if (opened)
            keepChunksForTheDevice(out);
        // Without a device now the sounds asked for stay silent; the next
        // sound tries again.
        for (const Pending& p : std::exchange(out.pending, {}))
            if (opened)
                startPlaying(out, p.wav, p.loop);
    }
}

// Called with the mutex held: a device resting is opened right here, once
// the resting thread has finished closing or opening it.
bool wakeHere(std::unique_lock<std::mutex>& lock, Output& out)
{
    out.settled.wait(lock, [&] { return out.device == Device::open || out.device == Device::resting; });
    if (out.device == Device::open)
        return true;
    if (!openDevice())
        return false;
    keepChunksForTheDevice(out);
    out.device = Device::open;
    out.lastHeardAt = std::chrono::steady_clock::now();
    return true;
}

} // namespace

void open()
{
    Output& out = output();
    if (out.isOpen)
        return;
    out.triedToOpen = true;
    // Without the libraries or a sound device the game plays on in silence.
    if (!sdl())
        return;
    // SDL would otherwise take SIGINT and SIGTERM for quit events of its
    // own, which the game never reads; the toolkit handles them.
    sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "No sound: %s\n", sdl()->GetError());
        return;
    }
    std::unique_lock lock(out.mutex);
    if (!openDevice()) {
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    keepChunksForTheDevice(out);
    out.device = Device::open;
    out.lastHeardAt = std::chrono::steady_clock::now();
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
    out.restingThread.join();
    out.pending.clear();
    if (out.device == Device::open)
        sdl()->HaltChannel(-1);
    freeChunks(out);
    sdl()->CloseAudio();   // does nothing where the device rests
    sdl()->QuitSubSystem(SDL_INIT_AUDIO);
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
    if (out.device == Device::open) {
        startPlaying(out, wav, loop);
        return;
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
    // Converting needs the device open; this is no sound of the game's, so
    // a resting device is opened here rather than on the resting thread.
    std::unique_lock lock(out.mutex);
    if (!wakeHere(lock, out))
        return false;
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
