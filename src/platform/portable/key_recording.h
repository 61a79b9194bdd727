#pragma once
// A game recorded as the keys it read, and played again from them.
//
// The file is text, one item a line:
//   quandril recording 1
//   seed 1234
//   reference 9f2c...          (checksum of the reference data, 16 hex digits)
//   computer 0                 (computer traders asked for)
//   colour asked               (or Y, N: the colour question answered in
//                               advance; when asked, the first key read is
//                               its answer)
//   people 2                   (optional: a new game of 2 people, both
//                               start-up questions answered in advance, as
//                               a server's lobby answers them)
//   r 1520 110                 (a read: milliseconds since the start, key code)
//   p 1533 -1                  (a poll and what it found; -1: no key)
//   f 1534                     (a flush)
// Every read, poll and flush of the game is there, in order, so a replay
// gives each one the same answer: polls that found nothing find nothing
// again, and no flush can drop a key.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/computer_level.h"

#include "core/ports.h"
#include "platform/portable/game_speed.h"

namespace quandril {

// FNV-1a, 64 bits, of the reference data file's bytes.
std::uint64_t ReferenceChecksum(const std::string& bytes);
std::string ChecksumText(std::uint64_t checksum);

struct KeyEvent {
    enum Kind : char { Read = 'r', Poll = 'p', Flush = 'f' };
    Kind kind = Read;
    std::int64_t ms = 0;  // since the start
    int key = kNoKey;     // what a read or poll returned
};

struct Recording {
    std::uint64_t seed = 0;
    std::uint64_t reference = 0;
    std::vector<ComputerLevel> computers;  // the computer traders' levels
    char colour = 0;  // 'Y' or 'N' when answered in advance, 0 when asked
    std::optional<int> people;  // a new game of this many people, answered in advance
    std::vector<KeyEvent> events;
};

// Whether a file that starts with these bytes is a recording (its first line).
bool StartsAsRecording(std::string_view start);
// The most a recording's clock may move on between two lines: more is a
// damaged file, whose times would freeze a replay or run past any clock.
inline constexpr std::int64_t kMostRecordedGapMs = 24 * 60 * 60 * 1000;

// nullopt for a text that is no recording; problem says where and what.
std::optional<Recording> ParseRecording(const std::string& text, std::string& problem);
// The lines before the first key.
// people: none writes no people line, so the file is as before.
std::string RecordingHeader(std::uint64_t seed, std::uint64_t reference, const std::vector<ComputerLevel>& computers,
                            char colour, std::optional<int> people = std::nullopt);

// Keeps every key the game reads. The text goes to write as the game goes,
// a line at a time.
class KeyRecorder final : public Keys {
public:
    // clock gives the times (real time, not a replay's); write takes lines.
    KeyRecorder(Keys& inner, Clock& clock, std::function<void(const std::string&)> write);
    int read() override;
    int poll() override;
    void flush() override;

private:
    void Event(char kind, const int* key);

    Keys& inner_;
    Clock& clock_;
    std::function<void(const std::string&)> write_;
    std::int64_t start_;
};

// The game's clock during a replay: runs speed times faster than the game's
// pace (0: waits take no time at all) until the replay is over, then at the
// game's pace again, never going back.
class ReplayClock final : public FasterClock {
public:
    ReplayClock(Clock& base, double speed) : FasterClock(base, speed), speed_(speed) {}
    void RealPace() { Steer(1.0); }
    // From now on this many times faster than the game's pace.
    void Steer(double speed) {
        ChangeSpeed(speed);
        speed_ = speed;
    }
    double speed() const { return speed_; }

private:
    double speed_;
};

// A replay that is only watched (a server's replay of a finished game) is
// steered by these keys: each doubles or halves its speed, within these
// bounds.
inline constexpr double kSlowestSteeredSpeed = 0.25;
inline constexpr double kFastestSteeredSpeed = 64.0;
// The speed after this key: '+' or '>' faster, '-' or '<' slower; any other
// key, or a replay that takes no time at all (0), keeps it.
double SteeredSpeed(double speed, int key);
bool SteersReplay(int key);

// Gives the game the recorded answers, each at its recorded time on the
// replay clock. At the end of the recording, at a key pressed meanwhile
// (which is taken as that and nothing else), or where the game asks what
// the recording does not hold, it hands over to the live keyboard.
//
// A replay that is only watched (steered given) never hands over: a key
// pressed meanwhile steers its speed (steered hears the new one), and
// where the recording ends or the game asks what it does not hold, the
// game is held there for good (the clock's holdForever).
class KeyReplayer final : public Keys {
public:
    // watch: the person's keyboard, looked at for the key that ends the
    // replay; live: the keys after it.
    KeyReplayer(const Recording& recording, Keys& live, Keys& watch, ReplayClock& clock,
                std::function<void(double speed)> steered = {});
    int read() override;
    int poll() override;
    void flush() override;
    bool replaying() const { return replaying_; }

private:
    // The next event if it is of this kind, once its time has come.
    const KeyEvent* Next(KeyEvent::Kind kind);
    void HandOver();

    const Recording& recording_;
    Keys& live_;
    Keys& watch_;
    ReplayClock& clock_;
    std::function<void(double)> steered_;
    std::size_t next_ = 0;
    bool replaying_ = true;
};

}  // namespace quandril
