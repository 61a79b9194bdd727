/*
 * Wraps a game's ports so that it can be replayed from its recording and then go on live. While
 * catching up, frames are held back, sound and waits are skipped and key lines are only counted;
 * the first use of the live keys ends that.
 */
#include "server/room/record_catch_up.h"

namespace quandril::server {

RecordCatchUp::RecordCatchUp(const Recording& sofar, std::function<void(const std::string&)> record,
                             std::function<void()> caughtUp)
    : sofar_(sofar), record_(std::move(record)), atCatchUp_(std::move(caughtUp)) {}

void RecordCatchUp::HeldDisplay::present(const Frame& frame) {
    // Only the newest frame is kept, so Release shows one picture and not the whole replay.
    if (up_.CatchingUp()) held_ = frame;
    else inner_.present(frame);
}

void RecordCatchUp::HeldDisplay::Release() {
    if (held_) inner_.present(*held_);
    held_.reset();
}

void RecordCatchUp::QuietSpeaker::tone(float hertz, float ticks) {
    if (!up_.CatchingUp()) inner_.tone(hertz, ticks);
}

void RecordCatchUp::QuietSpeaker::music(const std::string& text) {
    if (!up_.CatchingUp()) inner_.music(text);
}

void RecordCatchUp::SwiftClock::sleepUntilMs(std::int64_t when) {
    // A tune's notes wait on the game's paced clock, below the replay's.
    if (!up_.CatchingUp()) inner_.sleepUntilMs(when);
}

std::int64_t RecordCatchUp::RecordTimes::nowMs() {
    const std::int64_t now = inner_.nowMs();
    if (!start_) start_ = now;
    return now + shift_;
}

void RecordCatchUp::RecordTimes::GoOnFrom(std::int64_t recordMs) {
    const std::int64_t now = inner_.nowMs();
    if (!start_) start_ = now;
    // With the start at 1000, now 1200 and the record ending at 5000, the shift is 4800: the time
    // reads 6000, which is 5000 past the start.
    shift_ = recordMs + *start_ - now;
}

int RecordCatchUp::LiveKeys::read() {
    up_.CaughtUp();
    return inner_.read();
}

int RecordCatchUp::LiveKeys::poll() {
    up_.CaughtUp();
    return inner_.poll();
}

void RecordCatchUp::LiveKeys::flush() {
    up_.CaughtUp();
    inner_.flush();
}

void RecordCatchUp::CaughtUp() {
    // Makes the switch happen once, though every live key call comes here. The callback runs
    // before the flag is set, and the held frame is released last.
    if (caughtUp_) return;
    if (atCatchUp_) atCatchUp_();
    caughtUp_ = true;
    if (times_) times_->GoOnFrom(sofar_.events.empty() ? 0 : sofar_.events.back().ms);
    if (display_) display_->Release();
}

void RecordCatchUp::Line(const std::string& line) {
    // The record holds the keys of the catch-up already.
    if (CatchingUp()) ++given_;
    else if (record_) record_(line);
}

Clock& RecordCatchUp::GameClock(Clock& pacedClock) {
    return replayClock_.emplace(pacedClock, 0.0);
}

Keys& RecordCatchUp::GameKeys(Keys& computerKeys, Keys& /*person*/, Clock& pacedClock) {
    // Each part built below refers to the ones before it, so the clock must exist first and the
    // order matters.
    if (!replayClock_) GameClock(pacedClock);
    live_.emplace(computerKeys, *this);
    replayer_.emplace(sofar_, *live_, nobody_, *replayClock_);
    times_.emplace(pacedClock);
    recorder_.emplace(*replayer_, *times_, [this](const std::string& line) { Line(line); });
    return *recorder_;
}

Files& RecordCatchUp::GameFiles(Files& platformFiles) {
    return files_.emplace(platformFiles, [this] { return CatchingUp(); });
}

}  // namespace quandril::server
