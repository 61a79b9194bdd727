#pragma once
// --replay and --record around the game: the replay's keys and clock, then
// the keyboard; the recording of every key the game reads, the computer's
// too.
#include <functional>
#include <optional>
#include <string>

#include "app/play.h"
#include "platform/portable/key_recording.h"

namespace quandril {

class RecordedPlay final : public KeysAround {
public:
    // replay: played first, speed times faster than the game's pace (0: as
    // fast as the screens draw); record: takes each line of the recording.
    // Either may be absent.
    RecordedPlay(const Recording* replay, double speed, std::function<void(const std::string&)> record);

    Clock& GameClock(Clock& pacedClock) override;
    Keys& GameKeys(Keys& computerKeys, Keys& person, Clock& pacedClock) override;
    bool Replaying() const override { return replayer_ && replayer_->replaying(); }

private:
    const Recording* replay_;
    double speed_;
    std::function<void(const std::string&)> record_;
    std::optional<ReplayClock> clock_;
    std::optional<KeyReplayer> replayer_;
    std::optional<KeyRecorder> recorder_;
};

// The options a recorded game brings: its seed's game, its computer
// traders, its colour answer.
void TakeRecordedGame(const Recording& replay, PlayOptions& options);

}  // namespace quandril
