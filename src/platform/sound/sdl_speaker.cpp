#include "platform/sound/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/music_macro.h"
#include "platform/sound/square_wave.h"

namespace quandril {

namespace {

constexpr int kSampleRate = 44100;
// About 23 ms: short enough that a click follows its frame closely.
constexpr int kBufferFrames = 1024;

void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// While SDL opens or closes a device, the sound libraries behind it (ALSA
// above all) write their complaints straight to the standard streams. The
// game owns the terminal, so those go to /dev/null for the duration.
class StandardStreamsSilenced {
public:
    StandardStreamsSilenced() {
        std::fflush(stdout);
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        for (int i = 0; i < 2; ++i) {
            saved_[i] = ::fcntl(kStreams[i], F_DUPFD_CLOEXEC, 0);
            if (saved_[i] >= 0) ::dup2(null, kStreams[i]);
        }
        ::close(null);
    }
    ~StandardStreamsSilenced() {
        for (int i = 0; i < 2; ++i) {
            if (saved_[i] < 0) continue;
            ::dup2(saved_[i], kStreams[i]);
            ::close(saved_[i]);
        }
    }
    StandardStreamsSilenced(const StandardStreamsSilenced&) = delete;
    StandardStreamsSilenced& operator=(const StandardStreamsSilenced&) = delete;

private:
    static constexpr int kStreams[2] = {STDOUT_FILENO, STDERR_FILENO};
    int saved_[2] = {-1, -1};
};

extern "C" {
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
void QuandrilQuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}

// ALSA also reports trouble while it plays (an underrun, say), long after the
// device opened. When SDL has loaded it, give it a handler that says nothing.
void QuietAlsa() {
    void* lib = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (lib == nullptr) return;
    if (void* set = ::dlsym(lib, "snd_lib_error_set_handler")) {
        reinterpret_cast<AlsaSetErrorHandler>(set)(QuandrilQuietAlsa);
    }
    ::dlclose(lib);
}

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open() {
    SDL_LogSetOutputFunction(DiscardLog, nullptr);
    // The terminal layer owns SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quandril");

    StandardStreamsSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    QuietAlsa();

    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, and the
    // queue takes exactly the samples we render.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlSpeaker>(new SdlSpeaker(device, have.freq, have.samples));
}

SdlSpeaker::SdlSpeaker(std::uint32_t device, int sampleRate, int bufferFrames)
    : device_(device), sampleRate_(sampleRate), bufferFrames_(bufferFrames) {}

SdlSpeaker::~SdlSpeaker() {
    StandardStreamsSilenced quiet;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float SdlSpeaker::queuedSeconds() const {
    const Uint32 bytes = SDL_GetQueuedAudioSize(device_);
    return static_cast<float>(bytes / sizeof(std::int16_t)) / static_cast<float>(sampleRate_);
}

void SdlSpeaker::Queue(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

void SdlSpeaker::tone(float hertz, float ticks) {
    if (!(ticks > 0.0f)) return;
    if (queuedSeconds() > kToneBacklogSeconds) return;
    const float seconds = std::fmin(ticks / kClockTicksPerSecond, kMaxToneSeconds);
    Queue(RenderTone(hertz, seconds, sampleRate_));
}

void SdlSpeaker::music(const std::string& text) {
    Queue(RenderNotes(ParseMusic(text), sampleRate_));
    WaitUntilHeard();
}

void SdlSpeaker::WaitUntilHeard() {
    // Sleep for what is still queued, and look again. A device that stops
    // taking samples must not hang the game: a second past the expected end,
    // go on regardless.
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(1000) +
                        std::chrono::milliseconds(static_cast<long>(queuedSeconds() * 1000.0f));
    for (float left = queuedSeconds(); left > 0.0f && Clock::now() < giveUp; left = queuedSeconds()) {
        const float ms = std::clamp(std::ceil(left * 1000.0f), 1.0f, 100.0f);
        SDL_Delay(static_cast<Uint32>(ms));
    }
    // The last buffer taken from the queue is still on its way out.
    SDL_Delay(static_cast<Uint32>(bufferFrames_ * 1000 / sampleRate_ + 1));
}

}  // namespace quandril
