// The game run faster: the clock and the speaker it is given, and a whole
// game watched at several speeds, which must draw the very same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "app/play.h"
#include "console/sounds.h"
#include "core/music_macro.h"
#include "platform/headless/headless.h"
#include "platform/portable/game_speed.h"
#include "platform/portable/seeded_random.h"
#include "support/shipped_data.h"

namespace quandril {
namespace {

TEST(GameSpeedTest, TheClockRunsFasterAndNeverGoesBack) {
    VirtualClock base;
    base.now = 1000;
    FasterClock clock(base, 4.0);
    EXPECT_EQ(clock.nowMs(), 0);
    clock.sleepUntilMs(400);
    EXPECT_EQ(base.now, 1100) << "400 ms of the game in 100 real ones";
    EXPECT_EQ(clock.nowMs(), 400);
    base.now += 10;
    EXPECT_EQ(clock.nowMs(), 440);
    clock.ChangeSpeed(1.0);
    EXPECT_EQ(clock.nowMs(), 440);
    clock.sleepUntilMs(540);
    EXPECT_EQ(base.now, 1210) << "the base's own pace after the change";
    clock.ChangeSpeed(0.0);
    clock.sleepUntilMs(100'000);
    EXPECT_EQ(base.now, 1210) << "at speed 0 a wait takes no time";
    EXPECT_EQ(clock.nowMs(), 100'000);
    clock.sleepUntilMs(5);
    EXPECT_EQ(clock.nowMs(), 100'000) << "never back";
}

// A wait ends at its time whatever the speed, also where it is less than
// a millisecond of the clock below (a replay at --replay-speed 1e6).
TEST(GameSpeedTest, AWaitComesAtItsTimeAtEverySpeed) {
    for (const double speed : {0.5, 1.0, 3.0, 1000.0, 1e6}) {
        VirtualClock base;
        FasterClock clock(base, speed);
        for (const std::int64_t step : {1, 7, 994, 86400000}) {
            const std::int64_t until = clock.nowMs() + step;
            clock.sleepUntilMs(until);
            EXPECT_GE(clock.nowMs(), until) << "speed " << speed << ", a wait of " << step;
        }
    }
}

// The slowest speed, once and stacked as a replay stacks it on the game's
// clock, with waits up to the farthest time there is: each wait ends at its
// time or as far on as a clock can go, and the clock below never goes back.
TEST(GameSpeedTest, TheSlowestSpeedWaitsAsLongAsItCan) {
    constexpr std::int64_t kFarthest = std::numeric_limits<std::int64_t>::max();
    for (const std::int64_t step : {std::int64_t{86'400'000}, kFarthest / 1000, kFarthest / 2}) {
        VirtualClock base;
        FasterClock game(base, kSlowestGameSpeed);
        FasterClock replay(game, kSlowestGameSpeed);
        game.sleepUntilMs(step);
        // A thousand times as long, or as far on as the clock goes.
        const std::int64_t expected = step < kFarthest / 4000 ? 1000 * step : kFarthest / 4;
        EXPECT_GE(base.now, expected) << "a wait of " << step;
        const std::int64_t before = base.now;
        replay.sleepUntilMs(replay.nowMs() + step);
        EXPECT_GE(base.now, before) << "a wait of " << step << " on the replay's clock";
        EXPECT_GT(replay.nowMs(), 0);
    }
}

// What --speed takes, in the terminal program and the server alike: plain
// decimal numbers in the range, nothing else.
TEST(GameSpeedTest, ASpeedIsAPlainDecimalNumberInItsRange) {
    const std::pair<const char*, double> taken[] = {
        {"0", 0.0}, {"0.0", 0.0}, {"00", 0.0}, {"1", 1.0}, {"2.5", 2.5}, {".25", 0.25}, {"3.", 3.0},
        {"0.001", 0.001}, {"1000000", 1e6}, {"1000000.0", 1e6}};
    for (const auto& [text, value] : taken) EXPECT_EQ(ParseGameSpeed(text), value) << text;
    for (const char* text : {"", ".", "1e9", "1e-18", "1e-300", "1e2", "0x10", "inf", "nan", "-1", "+2", " 1", "1 ",
                             "1..2", "1,5", "0.0009", "1000000.1", "1000001", "99999999999999999999"})
        EXPECT_FALSE(ParseGameSpeed(text)) << text;
    EXPECT_EQ(ParseGameSpeed("10000", 10000), 10000.0);
    EXPECT_FALSE(ParseGameSpeed("10000.5", 10000));
    EXPECT_EQ(GameSpeedRange(), "0 or a decimal number from 0.001 to 1000000");
    EXPECT_EQ(GameSpeedRange(10000), "0 or a decimal number from 0.001 to 10000");
}

TEST(GameSpeedTest, SoundsAreShorterAtTheirOwnPitchAndSilentAtSpeedZero) {
    for (const double speed : {2.0, 0.5, 0.0}) {
        SCOPED_TRACE(speed);
        VirtualClock base;
        FasterClock clock(base, speed);
        RecordingSpeaker inner;
        FasterSpeaker speaker(inner, clock, speed);
        speaker.tone(800.0f, 2.0f);
        speaker.music(kBadNewsTune);
        if (speed == 0.0) {
            EXPECT_TRUE(inner.calls.empty());
            EXPECT_EQ(base.now, 0);
            continue;
        }
        const std::vector<Note> notes = ParseMusic(kBadNewsTune);
        std::vector<SoundCall> sounding;
        for (const Note& n : notes)
            if (n.hertz > 0.0f) sounding.push_back({false, n.hertz, n.soundingSeconds * kClockTicksPerSecond, {}});
        ASSERT_EQ(inner.calls.size(), sounding.size() + 1) << "the tone, then a tone a note, the rests silent";
        EXPECT_FLOAT_EQ(inner.calls[0].ticks, static_cast<float>(2.0 / speed));
        for (std::size_t i = 0; i < sounding.size(); ++i) {
            EXPECT_FALSE(inner.calls[i + 1].isMusic);
            EXPECT_EQ(inner.calls[i + 1].hertz, sounding[i].hertz) << i;
            EXPECT_FLOAT_EQ(inner.calls[i + 1].ticks, static_cast<float>(static_cast<double>(sounding[i].ticks) / speed)) << i;
        }
        // The tune waited for, a note at a time: each wait rounds up to a
        // whole real millisecond.
        const double expected = static_cast<double>(TotalSeconds(notes)) * 1000.0 / speed;
        EXPECT_NEAR(static_cast<double>(base.now), expected, static_cast<double>(notes.size()) + 1.0);
    }
}

// A frame's cells, folded into a number (a whole game has too many frames to keep).
std::uint64_t Fold(std::uint64_t hash, const Frame& frame) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&frame);
    for (std::size_t i = 0; i < sizeof(Frame); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

struct FrameHash final : Display {
    void present(const Frame& f) override {
        hash = Fold(hash, f);
        ++frames;
    }
    std::uint64_t hash = 14695981039346656037ull;
    long frames = 0;
};

// Virtual time that counts its sleeps: a faster clock rounds each of them
// to a whole millisecond.
struct CountingClock final : Clock {
    std::int64_t nowMs() override { return inner.nowMs(); }
    void sleepUntilMs(std::int64_t when) override {
        ++sleeps;
        inner.sleepUntilMs(when);
    }
    [[noreturn]] void holdForever() override { inner.holdForever(); }
    VirtualClock inner;
    long sleeps = 0;
};

// Three computer traders and no person: the whole game is played by the
// computer, from the title to the final hold.
struct WatchedGame {
    explicit WatchedGame(double speed) : random(5) {
        files.files["QUANDAT1.DAT"] = test::ShippedData();
        keys.Press("n");  // monochrome
        keys.Press("n");  // a new game
        keys.Line("0");   // no people
        PlayOptions options;
        options.computers = std::vector<ComputerLevel>(3, ComputerLevel::Normal);
        options.speed = speed;
        try {
            Play(platform, options);
        } catch (const GameHeld&) {
            held = true;
        } catch (const ScriptEnded&) {
        }
    }
    FrameHash display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random;
    CountingClock clock;
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
    bool held = false;
};

TEST(GameSpeedTest, AFasterGameDrawsTheSameFramesInLessTime) {
    const WatchedGame own(1.0);
    ASSERT_TRUE(own.held) << "the computer played to the end";
    ASSERT_GT(own.display.frames, 1000);
    // The headless speaker takes no time for a tune; a faster one waits.
    double tuneMs = 0.0;
    for (const std::string& tune : own.speaker.Tunes()) tuneMs += static_cast<double>(TotalSeconds(ParseMusic(tune))) * 1000.0;
    ASSERT_GT(tuneMs, 0.0);

    for (const double speed : {4.0, 0.0}) {
        SCOPED_TRACE(speed);
        const WatchedGame fast(speed);
        EXPECT_TRUE(fast.held);
        EXPECT_EQ(fast.display.frames, own.display.frames);
        EXPECT_EQ(fast.display.hash, own.display.hash) << "the same frames in the same order";
        EXPECT_TRUE(fast.speaker.Tunes().empty()) << "tunes are played a note at a time";
        if (speed == 0.0) {
            EXPECT_EQ(fast.clock.inner.now, 0);
            EXPECT_TRUE(fast.speaker.calls.empty());
        } else {
            const double expected = (static_cast<double>(own.clock.inner.now) + tuneMs) / speed;
            EXPECT_NEAR(static_cast<double>(fast.clock.inner.now), expected, static_cast<double>(fast.clock.sleeps));
        }
    }
}

}  // namespace
}  // namespace quandril
