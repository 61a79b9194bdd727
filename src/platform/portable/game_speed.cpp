#include "platform/portable/game_speed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/music_macro.h"

namespace quandril {

namespace {

// Milliseconds from a double, held to a range whose sums with other times
// stay far inside int64_t: a wait that long never ends all the same, and the
// conversion of anything larger would be undefined.
std::int64_t Milliseconds(double ms) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4);
    if (!(ms > -kLimit)) return static_cast<std::int64_t>(-kLimit);
    if (ms >= kLimit) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(ms);
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point among them, and at least one digit.
bool PlainDecimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (Digit(c)) digit = true;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

std::optional<double> ParseGameSpeed(std::string_view text, double fastest) {
    // Longer than any speed worth typing; also keeps the copy below small.
    if (text.size() > 32 || !PlainDecimal(text)) return std::nullopt;
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    if (value == 0.0) return 0.0;
    if (value < kSlowestGameSpeed || value > std::min(fastest, kFastestGameSpeed)) return std::nullopt;
    return value;
}

std::string GameSpeedRange(double fastest) {
    return "0 or a decimal number from " + Figure(kSlowestGameSpeed) + " to " +
           Figure(std::min(fastest, kFastestGameSpeed));
}

FasterClock::FasterClock(Clock& base, double speed) : base_(base), speed_(speed), baseBase_(base.nowMs()) {}

std::int64_t FasterClock::nowMs() {
    if (instant()) return ownBase_;
    return ownBase_ + Milliseconds(static_cast<double>(base_.nowMs() - baseBase_) * speed_);
}

std::int64_t FasterClock::Span(std::int64_t baseMs) const {
    return instant() ? 0 : std::max<std::int64_t>(1, Milliseconds(static_cast<double>(baseMs) * speed_));
}

void FasterClock::sleepUntilMs(std::int64_t when) {
    if (instant()) {
        ownBase_ = std::max(ownBase_, when);
        return;
    }
    // Rounded up to a whole millisecond below: at a high speed a wait of a
    // few of this clock's is less than one, and rounding it down would
    // never let the time come.
    const double ahead = std::ceil((static_cast<double>(when) - static_cast<double>(ownBase_)) / speed_);
    base_.sleepUntilMs(Milliseconds(static_cast<double>(baseBase_) + ahead));
}

void FasterClock::ChangeSpeed(double speed) {
    ownBase_ = nowMs();
    baseBase_ = base_.nowMs();
    speed_ = speed;
}

void FasterSpeaker::tone(float hertz, float ticks) {
    if (speed_ <= 0.0) return;
    inner_.tone(hertz, static_cast<float>(static_cast<double>(ticks) / speed_));
}

void FasterSpeaker::music(const std::string& text) {
    if (speed_ <= 0.0) return;
    for (const Note& note : ParseMusic(text)) {
        const std::int64_t start = clock_.nowMs();
        if (note.hertz > 0.0f && note.soundingSeconds > 0.0f) tone(note.hertz, note.soundingSeconds * kClockTicksPerSecond);
        clock_.sleepUntilMs(start + static_cast<std::int64_t>(std::lround(note.seconds * 1000.0f)));
    }
}

}  // namespace quandril
