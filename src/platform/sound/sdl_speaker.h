#pragma once
// Sound through SDL2's audio queue. Built only when SDL2 is found; the header
// keeps SDL's own headers out of its users.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril {

class SdlSpeaker final : public Speaker {
public:
    // Opens the default output device (SDL picks the driver, or the one named
    // in SDL_AUDIODRIVER); nullptr when none opens. Neither SDL nor the
    // sound library behind it writes anything to the terminal.
    static std::unique_ptr<SdlSpeaker> Open();
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Queued behind what is already playing; returns at once. A tone that
    // arrives while the queue is far behind is dropped, so that clicks
    // cannot pile up.
    void tone(float hertz, float ticks) override;
    // Queued, then waits until everything queued has been heard.
    void music(const std::string& text) override;

    int sampleRate() const { return sampleRate_; }
    float queuedSeconds() const;

    // Tones are dropped while more than this is waiting to be played.
    static constexpr float kToneBacklogSeconds = 0.2f;
    // No tone is longer than this, whatever it asks for.
    static constexpr float kMaxToneSeconds = 10.0f;

private:
    SdlSpeaker(std::uint32_t device, int sampleRate, int bufferFrames);
    void Queue(const std::vector<std::int16_t>& samples);
    void WaitUntilHeard();

    std::uint32_t device_;
    int sampleRate_;
    int bufferFrames_;
};

}  // namespace quandril
