#pragma once
// A game resumed from its record: the record so far is played again, as
// fast as the game runs, unseen and unheard, up to the save it was cut back
// to. There the room's keys take over, and every key the game reads from
// then on goes on the record, its times going on from the record's last,
// so that the whole record replays as one game: the one that was played.
//
// A game taken up from its save alone could not be recorded so: the save
// holds neither the random draws made so far nor the screens, and its load
// repeats the quarter's start, where the game that went on did not.
#include <functional>
#include <optional>
#include <string>

#include "app/play.h"
#include "app/recorded_play.h"
#include "platform/portable/key_recording.h"

namespace quandril::server {

// Thrown from the game's keys when the record does not lead to its save.
struct CatchUpFailed {};

class RecordCatchUp final : public KeysAround {
public:
    // record takes the lines that go on the record after the catch-up;
    // caughtUp is called once, just before the first key of the room is
    // read, and may throw CatchUpFailed.
    RecordCatchUp(const Recording& sofar, std::function<void(const std::string&)> record,
                  std::function<void()> caughtUp);

    // Around the room's ports, for the platform Play is given: while the
    // game catches up its frames are held back (the last is shown when it
    // has caught up), its sounds dropped and its waits take no time.
    Display& RoomDisplay(Display& room) { return display_.emplace(room, *this); }
    Speaker& RoomSpeaker(Speaker& room) { return speaker_.emplace(room, *this); }
    Clock& RoomClock(Clock& room) { return clock_.emplace(room, *this); }

    Clock& GameClock(Clock& pacedClock) override;
    Keys& GameKeys(Keys& computerKeys, Keys& person, Clock& pacedClock) override;
    bool Replaying() const override { return CatchingUp(); }
    Files& GameFiles(Files& platformFiles) override;

    // Every key of the record so far was given to the game, none refused.
    bool WholeRecordGiven() const { return given_ == sofar_.events.size(); }

private:
    class HeldDisplay final : public Display {
    public:
        HeldDisplay(Display& inner, RecordCatchUp& up) : inner_(inner), up_(up) {}
        void present(const Frame& frame) override;
        void Release();

    private:
        Display& inner_;
        RecordCatchUp& up_;
        std::optional<Frame> held_;
    };
    class QuietSpeaker final : public Speaker {
    public:
        QuietSpeaker(Speaker& inner, RecordCatchUp& up) : inner_(inner), up_(up) {}
        void tone(float hertz, float ticks) override;
        void music(const std::string& text) override;

    private:
        Speaker& inner_;
        RecordCatchUp& up_;
    };
    class SwiftClock final : public Clock {
    public:
        SwiftClock(Clock& inner, RecordCatchUp& up) : inner_(inner), up_(up) {}
        std::int64_t nowMs() override { return inner_.nowMs(); }
        void sleepUntilMs(std::int64_t when) override;
        [[noreturn]] void holdForever() override {
            for (;;) inner_.holdForever();
        }

    private:
        Clock& inner_;
        RecordCatchUp& up_;
    };
    // The record's times: the paced clock's, moved on at the catch-up so
    // that the first key after it comes right after the record's last.
    class RecordTimes final : public Clock {
    public:
        explicit RecordTimes(Clock& inner) : inner_(inner) {}
        std::int64_t nowMs() override;
        void sleepUntilMs(std::int64_t when) override { inner_.sleepUntilMs(when); }
        [[noreturn]] void holdForever() override {
            for (;;) inner_.holdForever();
        }
        void GoOnFrom(std::int64_t recordMs);

    private:
        Clock& inner_;
        std::optional<std::int64_t> start_;  // the first time the recorder read
        std::int64_t shift_ = 0;
    };
    // The room's keys, behind the replay: the first call is the catch-up's end.
    class LiveKeys final : public Keys {
    public:
        LiveKeys(Keys& inner, RecordCatchUp& up) : inner_(inner), up_(up) {}
        int read() override;
        int poll() override;
        void flush() override;

    private:
        Keys& inner_;
        RecordCatchUp& up_;
    };
    // What the replay watches for a person taking over: nobody does.
    class NoKeys final : public Keys {
    public:
        int read() override { return kNoKey; }
        int poll() override { return kNoKey; }
        void flush() override {}
    };

    bool CatchingUp() const { return !caughtUp_; }
    void CaughtUp();
    void Line(const std::string& line);

    const Recording& sofar_;
    std::function<void(const std::string&)> record_;
    std::function<void()> atCatchUp_;
    bool caughtUp_ = false;
    std::size_t given_ = 0;
    std::optional<HeldDisplay> display_;
    std::optional<QuietSpeaker> speaker_;
    std::optional<SwiftClock> clock_;
    std::optional<ReplayClock> replayClock_;
    std::optional<RecordTimes> times_;
    std::optional<LiveKeys> live_;
    NoKeys nobody_;
    std::optional<KeyReplayer> replayer_;
    std::optional<KeyRecorder> recorder_;
    std::optional<ReplayFiles> files_;
};

}  // namespace quandril::server
