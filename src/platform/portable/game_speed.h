#pragma once
// The game run faster than its own pace: a clock whose waits are shorter and
// a speaker whose sounds are. Both leave the game's code as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace quandril {

// The range a speed is taken from: 0 (no waits), or from the slowest to the
// fastest. Slower than the slowest a wait of a few seconds lasts days; faster
// than the fastest is no faster in practice, and a typo more likely.
constexpr double kSlowestGameSpeed = 0.001;
constexpr double kFastestGameSpeed = 1e6;

// A speed typed as a plain decimal number ("2", "0.5", ".25", "3."): 0, or
// from kSlowestGameSpeed to fastest (which is at most kFastestGameSpeed).
// nullopt for anything else, exponents, hexadecimal, "inf" and signs too.
std::optional<double> ParseGameSpeed(std::string_view text, double fastest = kFastestGameSpeed);
// The range ParseGameSpeed takes, in words for a message:
// "0 or a decimal number from 0.001 to 1000000".
std::string GameSpeedRange(double fastest = kFastestGameSpeed);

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
