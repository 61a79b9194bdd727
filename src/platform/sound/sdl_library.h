#pragma once
// The few SDL2 audio functions the speaker uses, looked up in the shared
// library at run time: the program does not depend on SDL2 to start, and
// plays silent when it is not installed. SDL's header only gives the types.
#include <SDL.h>

namespace quandril {

struct SdlAudioApi {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_TLSCleanup) TLSCleanup;
};

// Loads the library and looks the functions up, once for each name in the
// process; nullptr when it is missing or lacks one of them. Slow the first
// time (the library brings the sound systems with it): never on the main
// thread.
const SdlAudioApi* LoadSdlAudio(const char* library);

}  // namespace quandril
