/*
 * Loads the SDL library at run time and gathers its audio functions into one table of pointers.
 * LoadSdlAudio remembers the outcome for each library name, so Load runs once per name, and a
 * mutex lets several threads ask.
 */
#include "platform/sound/sdl_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quandril {

namespace {

// Fn is deduced from the member passed in, so the pointer gets SDL's own type.
template <typename Fn>
bool Find(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(::dlsym(lib, name));
    return fn != nullptr;
}

std::unique_ptr<SdlAudioApi> Load(const char* library) {
    // Kept loaded for good: the audio threads it starts may outlive a device.
    void* lib = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    auto api = std::make_unique<SdlAudioApi>();
    const bool all = Find(lib, "SDL_SetHint", api->SetHint) &&
                     Find(lib, "SDL_LogSetOutputFunction", api->LogSetOutputFunction) &&
                     Find(lib, "SDL_InitSubSystem", api->InitSubSystem) &&
                     Find(lib, "SDL_QuitSubSystem", api->QuitSubSystem) &&
                     Find(lib, "SDL_OpenAudioDevice", api->OpenAudioDevice) &&
                     Find(lib, "SDL_CloseAudioDevice", api->CloseAudioDevice) &&
                     Find(lib, "SDL_PauseAudioDevice", api->PauseAudioDevice) &&
                     Find(lib, "SDL_QueueAudio", api->QueueAudio) &&
                     Find(lib, "SDL_GetQueuedAudioSize", api->GetQueuedAudioSize) &&
                     Find(lib, "SDL_TLSCleanup", api->TLSCleanup);
    // A table is handed out complete or not at all, so callers need not check single pointers.
    if (!all) {
        ::dlclose(lib);
        return nullptr;
    }
    return api;
}

}  // namespace

const SdlAudioApi* LoadSdlAudio(const char* library) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<SdlAudioApi>> loaded;
    const std::lock_guard lock(mutex);
    auto [it, fresh] = loaded.try_emplace(library);
    // A failed load leaves its null in the map and is not tried again; the lock is held
    // throughout, so a second caller waits for the result.
    if (fresh) it->second = Load(library);
    return it->second.get();
}

}  // namespace quandril
