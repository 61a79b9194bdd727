/*
 * Wraps the game's clock, keys and files so that a replay can feed them and a recording can listen
 * in. Without a replay the clock and files pass through untouched. GameClock has to be called
 * before GameKeys, because the replayer is built only once the replay clock exists. The wrappers
 * live inside this object, so it must outlive the game that uses them.
 */
#include "app/recorded_play.h"

namespace quandril {

RecordedPlay::RecordedPlay(const Recording* replay, double speed, std::function<void(const std::string&)> record,
                           std::function<void(double)> steered)
    : replay_(replay), speed_(speed), record_(std::move(record)), steered_(std::move(steered)) {}

Clock& RecordedPlay::GameClock(Clock& pacedClock) {
    if (!replay_) return pacedClock;
    clock_.emplace(pacedClock, speed_);
    return *clock_;
}

Keys& RecordedPlay::GameKeys(Keys& computerKeys, Keys& person, Clock& pacedClock) {
    Keys* keys = &computerKeys;
    if (replay_ && clock_) {
        replayer_.emplace(*replay_, computerKeys, person, *clock_, steered_);
        keys = &*replayer_;
    }
    // Outermost: every key the game reads, the computer's ones too.
    if (record_) {
        recorder_.emplace(*keys, pacedClock, record_);
        keys = &*recorder_;
    }
    return *keys;
}

std::optional<std::string> ReplayFiles::read(const std::string& name) {
    if (const auto it = kept_.find(name); it != kept_.end()) return it->second;
    return inner_.read(name);
}

void ReplayFiles::writeReplacing(const std::string& name, const std::string& bytes) {
    if (replaying_()) {
        kept_[name] = bytes;
        return;
    }
    // The copy in memory goes only after the write: if that throws, reads still find the earlier
    // save. Other names saved during the replay stay in memory until they are written again.
    inner_.writeReplacing(name, bytes);
    kept_.erase(name);
}

Files& RecordedPlay::GameFiles(Files& platformFiles) {
    if (!replay_) return platformFiles;
    files_.emplace(platformFiles, [this] { return Replaying(); });
    return *files_;
}

void TakeRecordedGame(const Recording& replay, PlayOptions& options) {
    options.computers = replay.computers;
    // Without a recorded count, both start-up answers keep what the options already held.
    if (replay.people) {
        options.continuation = ContinuationAnswer::NewGame;
        options.people = replay.people;
    }
    options.colour = replay.colour == 'Y' ? ColourAnswer::Colour : replay.colour == 'N' ? ColourAnswer::Mono : ColourAnswer::Ask;
}

}  // namespace quandril
