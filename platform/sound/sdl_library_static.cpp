#include "platform/sound/sdl_library.h"

namespace sound {

// Windows: SDL and SDL_mixer (its audio and WAV alone) are linked into the
// executable, which then needs no library beside it.
const Sdl* sdl()
{
    static const Sdl functions {
        .InitSubSystem = &::SDL_InitSubSystem,
        .QuitSubSystem = &::SDL_QuitSubSystem,
        .GetError = &::SDL_GetError,
        .SetHint = &::SDL_SetHint,
        .RWFromConstMem = &::SDL_RWFromConstMem,
        .GetAudioDeviceStatus = &::SDL_GetAudioDeviceStatus,
        .TLSCleanup = &::SDL_TLSCleanup,
        .OpenAudio = &::Mix_OpenAudio,
        .AllocateChannels = &::Mix_AllocateChannels,
        .LoadWAV_RW = &::Mix_LoadWAV_RW,
        .PlayChannel = &::Mix_PlayChannel,
        .Playing = &::Mix_Playing,
        .HaltChannel = &::Mix_HaltChannel,
        .FreeChunk = &::Mix_FreeChunk,
        .CloseAudio = &::Mix_CloseAudio,
        .QuerySpec = &::Mix_QuerySpec,
    };
    return &functions;
}

} // namespace sound
