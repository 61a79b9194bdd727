#pragma once
// The game run faster than its own pace: a clock whose waits are shorter and
// a speaker whose sounds are. Both leave the game's code as it is.
#include <cstdint>
#include <string>

#include "core/ports.h"

namespace quandril {

// Runs speed times faster than the clock below it (0: waits take no time at
// all, and the time moves only by them). It never goes back, also when the
// speed changes.
class FasterClock : public Clock {
public:
    FasterClock(Clock& base, double speed);
    std::int64_t nowMs() override;
    void sleepUntilMs(std::int64_t when) override;
    [[noreturn]] void holdForever() override {
        for (;;) base_.holdForever();
    }
    // From now on speed times faster than the clock below.
    void ChangeSpeed(double speed);
    // Waits take no time: the game runs as fast as it draws.
    bool instant() const { return speed_ <= 0.0; }
    // The milliseconds of this clock in this many of the clock below.
    std::int64_t Span(std::int64_t baseMs) const;

private:
    Clock& base_;
    double speed_;
    std::int64_t ownBase_ = 0;
    std::int64_t baseBase_;
};

// Plays every sound speed times shorter, at its own pitch: a tone at once,
// a tune note by note as tones, waiting on clock (a FasterClock of the same
// speed) for each note's own length. At speed 0 nothing sounds.
class FasterSpeaker final : public Speaker {
public:
    FasterSpeaker(Speaker& inner, Clock& clock, double speed) : inner_(inner), clock_(clock), speed_(speed) {}
    void tone(float hertz, float ticks) override;
    void music(const std::string& text) override;

private:
    Speaker& inner_;
    Clock& clock_;
    double speed_;
};

}  // namespace quandril
