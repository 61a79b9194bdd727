#include "platform/sound/sdl_speaker.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/music_macro.h"
#include "platform/sound/sdl_library.h"
#include "platform/sound/square_wave.h"

namespace quandril {

namespace {

// About 23 ms: short enough that a click follows its frame closely.
constexpr int kBufferFrames = 1024;
constexpr int kBufferMs = kBufferFrames * 1000 / SdlSpeaker::kSampleRate + 1;

void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

float Seconds(std::size_t samples) {
    return static_cast<float>(samples) / static_cast<float>(SdlSpeaker::kSampleRate);
}

// The sound libraries behind SDL (ALSA above all) write their complaints
// straight to the standard streams, while opening and while playing, and
// the game owns the terminal. So the speaker's thread, and every thread SDL
// starts from it, get a table of file descriptors of their own in which
// standard output and error are /dev/null. Signals are left to the main
// thread, whose handlers keep the terminal. False when this cannot be
// arranged: then the speaker stays silent rather than risk the screen.
bool IsolateFromTerminal() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (::unshare(CLONE_FILES) != 0) return false;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return false;
    const bool ok = ::dup2(null, STDOUT_FILENO) >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
    ::close(null);
    return ok;
}

}  // namespace

SdlSpeaker::SdlSpeaker(std::string library, Clock* clock) : library_(std::move(library)), clock_(clock) {}

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open(Clock* clock) {
    auto speaker = std::make_unique<SdlSpeaker>(kLibrary, clock);
    if (!speaker->waitUntilOpen()) return nullptr;
    return speaker;
}

SdlSpeaker::~SdlSpeaker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SdlSpeaker::StartThread() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

bool SdlSpeaker::OpenDevice() {
    if (api_ == nullptr) api_ = LoadSdlAudio(library_.c_str());
    if (api_ == nullptr) return false;
    api_->LogSetOutputFunction(DiscardLog, nullptr);
    // The terminal layer owns SIGINT and SIGTERM.
    api_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api_->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quandril");
    if (api_->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, and the
    // queue takes exactly the samples we render.
    device_ = api_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        api_->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    api_->PauseAudioDevice(device_, 0);
    return true;
}

// Closing the device ends SDL's audio thread, and quitting the subsystem
// ends the threads its drivers keep (ALSA looks for new cards ten times a
// second): nothing is left to wake the process.
void SdlSpeaker::CloseDevice() {
    api_->CloseAudioDevice(device_);
    api_->QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

void SdlSpeaker::Run() {
    const bool isolated = IsolateFromTerminal();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (state_ == State::Closed) {
            if (pending_.empty() && !wantOpen_) {
                wake_.wait(lock);
                continue;
            }
            state_ = State::Opening;
            lock.unlock();
            const bool opened = isolated && OpenDevice();
            lock.lock();
            wantOpen_ = false;
            if (!opened) {
                state_ = State::Failed;
                pending_.clear();
                settled_.notify_all();
                continue;
            }
            state_ = State::Open;
            if (!pending_.empty()) {
                api_->QueueAudio(device_, pending_.data(), static_cast<Uint32>(pending_.size() * sizeof(std::int16_t)));
            }
            quietFrom_ = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                             std::chrono::duration<float>(Seconds(pending_.size())));
            pending_.clear();
            settled_.notify_all();
        } else if (state_ == State::Open) {
            // Sleeps until the queue should have gone quiet, then closes;
            // a device that stopped taking samples is closed a second late.
            const auto now = Steady::now();
            const auto closeAt = quietFrom_ + kQuietBeforeClosing;
            const bool drained = api_->GetQueuedAudioSize(device_) == 0;
            if ((drained && now >= closeAt) || now >= closeAt + std::chrono::seconds(1)) {
                state_ = State::Closing;
                lock.unlock();
                CloseDevice();
                lock.lock();
                state_ = State::Closed;
                continue;
            }
            wake_.wait_until(lock, now >= closeAt ? now + std::chrono::milliseconds(kBufferMs) : closeAt);
        } else {
            wake_.wait(lock);  // failed: nothing more to do
        }
    }
    if (state_ == State::Open) {
        lock.unlock();
        CloseDevice();
    }
    // What SDL keeps for this thread (its error text) goes with it.
    if (api_ != nullptr) api_->TLSCleanup();
}

float SdlSpeaker::QueuedLocked() const {
    float s = Seconds(pending_.size());
    if (state_ == State::Open) s += Seconds(api_->GetQueuedAudioSize(device_) / sizeof(std::int16_t));
    return s;
}

float SdlSpeaker::queuedSeconds() const {
    const std::lock_guard lock(mutex_);
    return QueuedLocked();
}

bool SdlSpeaker::failed() const {
    const std::lock_guard lock(mutex_);
    return state_ == State::Failed;
}

bool SdlSpeaker::isOpen() const {
    const std::lock_guard lock(mutex_);
    return state_ == State::Open || state_ == State::Closing;
}

// With the lock held.
void SdlSpeaker::Submit(std::vector<std::int16_t> samples, bool isTone) {
    if (state_ == State::Open) {
        api_->QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
        quietFrom_ = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                         std::chrono::duration<float>(QueuedLocked()));
        return;
    }
    if (isTone) pending_.clear();
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    StartThread();
}

void SdlSpeaker::tone(float hertz, float ticks) {
    if (!(ticks > 0.0f)) return;
    const std::lock_guard lock(mutex_);
    if (state_ == State::Failed || QueuedLocked() > kToneBacklogSeconds) return;
    const float seconds = std::fmin(ticks / kClockTicksPerSecond, kMaxToneSeconds);
    std::vector<std::int16_t> samples = RenderTone(hertz, seconds, kSampleRate);
    if (!samples.empty()) Submit(std::move(samples), true);
}

void SdlSpeaker::music(const std::string& text) {
    std::vector<std::int16_t> samples = RenderNotes(ParseMusic(text), kSampleRate);
    {
        const std::lock_guard lock(mutex_);
        if (state_ == State::Failed) return;
        if (!samples.empty()) Submit(std::move(samples), false);
    }
    WaitUntilHeard();
}

bool SdlSpeaker::waitUntilOpen() {
    std::unique_lock lock(mutex_);
    if (state_ != State::Open && state_ != State::Failed) {
        wantOpen_ = true;
        StartThread();
    }
    const auto settled = [this] { return state_ == State::Open || state_ == State::Failed; };
    if (clock_ == nullptr) {
        settled_.wait(lock, settled);
    } else {
        // On the game's clock, so that the screen keeps following the window.
        while (!settled()) {
            lock.unlock();
            Sleep(5);
            lock.lock();
        }
    }
    return state_ == State::Open;
}

void SdlSpeaker::WaitUntilHeard() {
    // Sleep for what is still queued, and look again. A device that stops
    // taking samples (or never opens) must not hang the game: a second past
    // the expected end, go on regardless.
    const auto giveUp = Steady::now() + std::chrono::seconds(1) +
                        std::chrono::duration_cast<Steady::duration>(std::chrono::duration<float>(queuedSeconds()));
    bool played = false;
    for (;;) {
        State state;
        float left;
        {
            const std::lock_guard lock(mutex_);
            state = state_;
            left = QueuedLocked();
        }
        if (state == State::Failed || (left <= 0.0f && state != State::Opening)) break;
        if (Steady::now() >= giveUp) break;
        played = played || state == State::Open;
        // While the device opens, look again soon.
        const float ms = state == State::Open ? std::clamp(std::ceil(left * 1000.0f), 1.0f, 100.0f) : 5.0f;
        Sleep(static_cast<int>(ms));
    }
    // The last buffer taken from the queue is still on its way out.
    if (played || isOpen()) Sleep(kBufferMs);
}

void SdlSpeaker::Sleep(int ms) {
    if (clock_ != nullptr) {
        clock_->sleepUntilMs(clock_->nowMs() + ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace quandril
