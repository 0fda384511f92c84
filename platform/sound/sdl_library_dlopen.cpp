#include "platform/sound/sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace sound {

namespace {

// ALSA's library writes each of its errors to stderr, some eight lines on
// a machine without a sound card before SDL gives up on it, where the game
// says so in one line of its own. Its handler is set in the library SDL
// loads, where the system has it.
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(dropAlsaError);
}

} // namespace

// SDL and SDL_mixer, loaded when the output opens rather than linked: their
// many codec and sound-server libraries would otherwise all be loaded and
// relocated before the game's window could appear.
const Sdl* sdl()
{
    static const Sdl* const loaded = []() -> const Sdl* {
        void* core = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        void* mixer = core ? dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!mixer) {
            std::fprintf(stderr, "No sound: %s\n", dlerror());
            return nullptr;
        }
        static Sdl functions;
        bool complete = true;
        const auto bind = [&](auto& function, void* library, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        bind(functions.InitSubSystem, core, "SDL_InitSubSystem");
        bind(functions.QuitSubSystem, core, "SDL_QuitSubSystem");
        bind(functions.GetError, core, "SDL_GetError");
        bind(functions.SetHint, core, "SDL_SetHint");
        bind(functions.RWFromConstMem, core, "SDL_RWFromConstMem");
        bind(functions.GetAudioDeviceStatus, core, "SDL_GetAudioDeviceStatus");
        bind(functions.TLSCleanup, core, "SDL_TLSCleanup");
        bind(functions.OpenAudio, mixer, "Mix_OpenAudio");
        bind(functions.AllocateChannels, mixer, "Mix_AllocateChannels");
        bind(functions.LoadWAV_RW, mixer, "Mix_LoadWAV_RW");
        bind(functions.PlayChannel, mixer, "Mix_PlayChannel");
        bind(functions.Playing, mixer, "Mix_Playing");
        bind(functions.HaltChannel, mixer, "Mix_HaltChannel");
        bind(functions.FreeChunk, mixer, "Mix_FreeChunk");
        bind(functions.CloseAudio, mixer, "Mix_CloseAudio");
        bind(functions.QuerySpec, mixer, "Mix_QuerySpec");
        if (!complete) {
            std::fputs("No sound: the SDL libraries lack functions the game needs\n", stderr);
            return nullptr;
        }
        quietAlsa();
        return &functions;
    }();
    return loaded;
}

} // namespace sound
