#include "app/recorded_play.h"

namespace quandril {

RecordedPlay::RecordedPlay(const Recording* replay, double speed, std::function<void(const std::string&)> record)
    : replay_(replay), speed_(speed), record_(std::move(record)) {}

Clock& RecordedPlay::GameClock(Clock& platformClock) {
    if (!replay_) return platformClock;
    clock_.emplace(platformClock, speed_);
    return *clock_;
}

Keys& RecordedPlay::GameKeys(Keys& computerKeys, Keys& person, Clock& realClock) {
    Keys* keys = &computerKeys;
    if (replay_ && clock_) {
        replayer_.emplace(*replay_, computerKeys, person, *clock_);
        keys = &*replayer_;
    }
    // Outermost: every key the game reads, the computer's ones too.
    if (record_) {
        recorder_.emplace(*keys, realClock, record_);
        keys = &*recorder_;
    }
    return *keys;
}

void TakeRecordedGame(const Recording& replay, PlayOptions& options) {
    options.computers = replay.computers;
    options.colour = replay.colour == 'Y' ? ColourAnswer::Colour : replay.colour == 'N' ? ColourAnswer::Mono : ColourAnswer::Ask;
    // The computer's keys are in the recording; once the keyboard is handed
    // over it types at its readable pace.
    options.speed = 1.0;
}

}  // namespace quandril
