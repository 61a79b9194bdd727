#include "platform/portable/game_speed.h"

#include <algorithm>
#include <cmath>

#include "core/music_macro.h"

namespace quandril {

FasterClock::FasterClock(Clock& base, double speed) : base_(base), speed_(speed), baseBase_(base.nowMs()) {}

std::int64_t FasterClock::nowMs() {
    if (instant()) return ownBase_;
    return ownBase_ + static_cast<std::int64_t>(static_cast<double>(base_.nowMs() - baseBase_) * speed_);
}

std::int64_t FasterClock::Span(std::int64_t baseMs) const {
    return instant() ? 0 : std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(baseMs) * speed_));
}

void FasterClock::sleepUntilMs(std::int64_t when) {
    if (instant()) {
        ownBase_ = std::max(ownBase_, when);
        return;
    }
    // Rounded up to a whole millisecond below: at a high speed a wait of a
    // few of this clock's is less than one, and rounding it down would
    // never let the time come.
    const double ahead = std::ceil(static_cast<double>(when - ownBase_) / speed_);
    base_.sleepUntilMs(baseBase_ + static_cast<std::int64_t>(ahead));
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
