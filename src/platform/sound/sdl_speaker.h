#pragma once
// Sound through SDL2's audio queue, with SDL loaded at run time. Built only
// when SDL2's headers are found; the header keeps them out of its users.
//
// Nothing is loaded or opened until the first sound. A thread of the
// speaker's own then loads the library and opens the device, so the screen
// and the keys never wait for it; it closes the device again once the queue
// has been quiet for a moment, so that a game waiting at a prompt makes no
// wakeups, and opens it anew for the next sound.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ports.h"

namespace quandril {

struct SdlAudioApi;

class SdlSpeaker final : public Speaker {
public:
    // library: the shared library to load. clock: what the waits for a tune
    // sleep on (the terminal's, so that the screen still follows the window
    // meanwhile); without one they sleep plainly.
    explicit SdlSpeaker(std::string library, Clock* clock = nullptr);
    // Opens the default output device at once (SDL picks the driver, or the
    // one named in SDL_AUDIODRIVER) and waits for it; nullptr when none
    // opens. Neither SDL nor the sound library behind it writes anything to
    // the terminal.
    static std::unique_ptr<SdlSpeaker> Open(Clock* clock = nullptr);
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Queued behind what is already playing; returns at once. A tone that
    // arrives while the queue is far behind is dropped, so that clicks
    // cannot pile up; one that arrives while the device is opening waits
    // for it in place of any earlier one.
    void tone(float hertz, float ticks) override;
    // Queued, then waits until everything queued has been heard.
    void music(const std::string& text) override;

    // Starts opening the device if it is not open, and waits until it is or
    // has failed. Returns whether sound can be heard.
    bool waitUntilOpen();
    // The library or the device failed: nothing will ever sound.
    bool failed() const;
    // Whether the device is open now (or still closing).
    bool isOpen() const;

    int sampleRate() const { return kSampleRate; }
    // Waiting to be played: in the device's queue, or for the device.
    float queuedSeconds() const;

    // The installed library's name, as its package ships it.
    static constexpr const char* kLibrary = "libSDL2-2.0.so.0";
    static constexpr int kSampleRate = 44100;
    // Tones are dropped while more than this is waiting to be played.
    static constexpr float kToneBacklogSeconds = 0.2f;
    // No tone is longer than this, whatever it asks for.
    static constexpr float kMaxToneSeconds = 10.0f;
    // The device closes when nothing has played for this long: a few times
    // the gap between two clicks of the ticker.
    static constexpr std::chrono::milliseconds kQuietBeforeClosing{250};

private:
    enum class State { Closed, Opening, Open, Closing, Failed };
    using Steady = std::chrono::steady_clock;

    void Submit(std::vector<std::int16_t> samples, bool isTone);
    void StartThread();
    void Run();
    bool OpenDevice();
    void CloseDevice();
    float QueuedLocked() const;
    void WaitUntilHeard();
    void Sleep(int ms);

    const std::string library_;
    Clock* const clock_;
    const SdlAudioApi* api_ = nullptr;  // set by the thread before it opens
    std::uint32_t device_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the thread: something to do
    std::condition_variable settled_;  // the caller: opened or failed
    State state_ = State::Closed;
    std::vector<std::int16_t> pending_;  // for the device once it opens
    Steady::time_point quietFrom_{};     // when the last samples queued end
    bool wantOpen_ = false;              // open even with nothing to play
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace quandril
