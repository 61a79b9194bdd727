#pragma once
// --replay and --record around the game: the replay's keys and clock, then
// the keyboard; the recording of every key the game reads, the computer's
// too.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/play.h"
#include "platform/portable/key_recording.h"

namespace quandril {

// The files of a game that is replayed: while the keys come from the
// recording the game's saves are kept in memory, read back from there, and
// no file changes; once the keyboard is handed over a save is written as
// ever.
class ReplayFiles final : public Files {
public:
    ReplayFiles(Files& inner, std::function<bool()> replaying)
        : inner_(inner), replaying_(std::move(replaying)) {}
    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override {
        return inner_.readShipped(name, where);
    }
    void writeReplacing(const std::string& name, const std::string& bytes) override;

private:
    Files& inner_;
    std::function<bool()> replaying_;
    std::map<std::string, std::string> kept_;
};

class RecordedPlay final : public KeysAround {
public:
    // replay: played first, speed times faster than the game's pace (0: as
    // fast as the screens draw); record: takes each line of the recording.
    // Either may be absent. steered given: the replay is only watched, its
    // speed steered by the person's keys (steered hears each new one); it
    // never hands the keyboard over (KeyReplayer).
    RecordedPlay(const Recording* replay, double speed, std::function<void(const std::string&)> record,
                 std::function<void(double speed)> steered = {});

    Clock& GameClock(Clock& pacedClock) override;
    Keys& GameKeys(Keys& computerKeys, Keys& person, Clock& pacedClock) override;
    bool Replaying() const override { return replayer_ && replayer_->replaying(); }
    Files& GameFiles(Files& platformFiles) override;

private:
    const Recording* replay_;
    double speed_;
    std::function<void(const std::string&)> record_;
    std::function<void(double)> steered_;
    std::optional<ReplayClock> clock_;
    std::optional<KeyReplayer> replayer_;
    std::optional<KeyRecorder> recorder_;
    std::optional<ReplayFiles> files_;
};

// The options a recorded game brings: its seed's game, its computer
// traders, its colour answer.
void TakeRecordedGame(const Recording& replay, PlayOptions& options);

}  // namespace quandril
