// Recordings: the file's text, and a replay that gives the game every read,
// poll and flush exactly as the recorded run had them.
#include <gtest/gtest.h>


#include "app/play.h"
#include "app/recorded_play.h"
#include "platform/headless/headless.h"
#include "platform/portable/key_recording.h"
#include "platform/portable/seeded_random.h"
#include "support/shipped_data.h"

namespace quandril {
namespace {

using test::ShippedData;

const std::string kHeader = "quandril recording 1\nseed 12\nreference 00000000000000ff\ncomputer 1\ncolour Y\n";

TEST(KeyRecordingTest, ReadsWhatItWrites) {
    EXPECT_EQ(RecordingHeader(12, 255, {ComputerLevel::Normal}, 'Y'), kHeader);
    EXPECT_EQ(RecordingHeader(3, 1, {}, 0), "quandril recording 1\nseed 3\nreference 0000000000000001\ncomputer 0\ncolour asked\n");
    // Levels other than normal are written by name, and read back.
    const std::vector<ComputerLevel> mixed = {ComputerLevel::Hard, ComputerLevel::Easy};
    const std::string levels = RecordingHeader(3, 1, mixed, 'N');
    EXPECT_NE(levels.find("\ncomputer hard,easy\n"), std::string::npos) << levels;
    std::string why;
    const auto back = ParseRecording(levels, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->computers, mixed);
    std::string problem;
    const auto rec = ParseRecording(kHeader + "r 5 110\np 7 -1\np 7 256\nf 9\nr 9 257\nr 9 258\n", problem);
    ASSERT_TRUE(rec) << problem;
    EXPECT_EQ(rec->seed, 12u);
    EXPECT_EQ(rec->reference, 255u);
    EXPECT_EQ(rec->computers, std::vector<ComputerLevel>{ComputerLevel::Normal});
    EXPECT_EQ(rec->colour, 'Y');
    std::string asked;
    ASSERT_TRUE(ParseRecording(RecordingHeader(1, 1, {}, 0), asked)) << asked;
    ASSERT_EQ(rec->events.size(), 6u);
    EXPECT_EQ(rec->events[5].key, kPasteEnd) << "the marks around a pasted text are keys too";
    EXPECT_EQ(rec->events[0].kind, KeyEvent::Read);
    EXPECT_EQ(rec->events[0].key, 'n');
    EXPECT_EQ(rec->events[1].key, kNoKey);
    EXPECT_EQ(rec->events[2].key, kNonCharKey);
    EXPECT_EQ(rec->events[3].kind, KeyEvent::Flush);
    EXPECT_EQ(rec->events[3].ms, 9);
    EXPECT_EQ(ChecksumText(ReferenceChecksum("a")), "af63dc4c8601ec8c");  // FNV-1a of "a"
}

// A game whose start-up questions were answered in advance (a server's)
// says how many people play; a file without the line reads as before.
TEST(KeyRecordingTest, ThePeopleLineIsWrittenOnlyWhenAnsweredAndReadBack) {
    EXPECT_EQ(RecordingHeader(12, 255, {ComputerLevel::Normal}, 'Y', std::nullopt), kHeader);
    const std::string withPeople = RecordingHeader(12, 255, {ComputerLevel::Normal}, 'Y', 3);
    EXPECT_EQ(withPeople, kHeader + "people 3\n");
    std::string problem;
    const auto rec = ParseRecording(withPeople + "r 5 110\n", problem);
    ASSERT_TRUE(rec) << problem;
    EXPECT_EQ(rec->people, 3);
    ASSERT_EQ(rec->events.size(), 1u);
    PlayOptions options;
    TakeRecordedGame(*rec, options);
    EXPECT_EQ(options.people, 3);
    EXPECT_EQ(options.continuation, ContinuationAnswer::NewGame);
    const auto old = ParseRecording(kHeader + "r 5 110\n", problem);
    ASSERT_TRUE(old) << problem;
    EXPECT_FALSE(old->people);
    PlayOptions asked;
    TakeRecordedGame(*old, asked);
    EXPECT_FALSE(asked.people);
    EXPECT_EQ(asked.continuation, ContinuationAnswer::Ask);
}

TEST(KeyRecordingTest, TimesUpToADayApartAreTaken) {
    std::string problem;
    const auto rec = ParseRecording(kHeader + "r 86400000 110\nf 172800000\n", problem);
    ASSERT_TRUE(rec) << problem;
    EXPECT_EQ(rec->events.back().ms, 172800000);
}

TEST(KeyRecordingTest, RefusesADamagedFileAndSaysWhere) {
    struct Case {
        std::string text;
        const char* says;
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"", "line 1"},
        {"quandril recording 2\n", "line 1"},
        {"quandril recording 1\nseed x\n", "line 2"},
        {"quandril recording 1\nseed 1\nreference 12\n", "line 3"},
        {"quandril recording 1\nseed 1\nreference 00000000000000ff\ncomputer 4\n", "line 4"},
        {"quandril recording 1\nseed 1\nreference 00000000000000ff\ncomputer 0\ncolour y\n", "line 5"},
        {"quandril recording 1\nseed 1\n", "reference line"},
        {h + "r 5 110", "line 6"},           // cut short
        {h + "r 5 259\n", "line 6"},          // no key
        {h + "r 5 -1\n", "line 6"},           // a read always finds a key
        {h + "r 9 110\nf 5\n", "line 7"},     // time runs backwards
        {h + "x 5 110\n", "line 6"},
        {h + "f 5 3\n", "line 6"},
        {h + "r 5 110\r\n", "line 6"},
        // Times a replay could not wait for, nor add to: the first line's
        // more than a day after the start, a later line's after the one before.
        {h + "r 9223372036854775807 110\n", "line 6"},
        {h + "r 86400001 110\n", "line 6"},
        {h + "r 5 110\np 86400006 -1\n", "line 7"},
        {h + "r 5 110\nf 9223372036854775807\n", "line 7"},
        {h + "r -1 110\n", "line 6"},
        // The people line: one, before the first key, of 1 to 4 people.
        {h + "people 0\n", "line 6"},
        {h + "people 5\n", "line 6"},
        {h + "people two\n", "line 6"},
        {h + "people 2 3\n", "line 6"},
        {h + "people 2\npeople 2\n", "line 7"},
        {h + "r 5 110\npeople 2\n", "line 7"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseRecording(c.text, problem)) << c.text;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// Every event of a replay at its turn, then the live keys; a key of the
// person's ends the replay at once and goes nowhere; so does a call that
// the recording does not hold.
TEST(KeyRecordingTest, TheReplayGivesBackEachCallAndThenHandsOver) {
    std::string problem;
    const auto rec = ParseRecording(kHeader + "r 0 97\np 10 -1\np 20 98\nf 30\nr 1000 99\n", problem);
    ASSERT_TRUE(rec) << problem;
    {
        VirtualClock real;
        ReplayClock clock(real, 2.0);
        ScriptedKeys live, watch;
        live.Press("L");
        KeyReplayer replay(*rec, live, watch, clock);
        EXPECT_EQ(replay.read(), 'a');
        EXPECT_EQ(replay.poll(), kNoKey);
        EXPECT_EQ(replay.poll(), 'b');
        replay.flush();
        EXPECT_EQ(replay.read(), 'c');
        EXPECT_EQ(real.now, 500) << "twice as fast";
        EXPECT_TRUE(replay.replaying());
        EXPECT_EQ(replay.read(), 'L');
        EXPECT_FALSE(replay.replaying());
    }
    {
        VirtualClock real;
        ReplayClock clock(real, 1.0);
        ScriptedKeys live, watch;
        live.Press("L");
        KeyReplayer replay(*rec, live, watch, clock);
        EXPECT_EQ(replay.read(), 'a');
        EXPECT_EQ(replay.read(), 'L') << "the recording has a poll here";
        EXPECT_FALSE(replay.replaying());
    }
    {
        VirtualClock real;
        ReplayClock clock(real, 0.0);
        ScriptedKeys live, watch;
        live.Press("L");
        KeyReplayer replay(*rec, live, watch, clock);
        EXPECT_EQ(replay.read(), 'a');
        watch.TypeAhead("q");
        EXPECT_EQ(replay.poll(), kNoKey) << "live: nothing typed";
        EXPECT_FALSE(replay.replaying());
        EXPECT_TRUE(watch.typeAhead.empty());
        EXPECT_EQ(replay.read(), 'L');
        EXPECT_EQ(real.now, 0) << "no time taken at speed 0";
        EXPECT_GE(clock.nowMs(), 0);
    }
}

// A replay that is only watched: the watcher's keys double or halve its
// speed within bounds and are never taken as the game's, and where the
// recording ends the game is held rather than handed to the keyboard.
TEST(KeyRecordingTest, AWatchedReplayIsSteeredByKeysAndNeverHandsOver) {
    struct Step {
        double from;
        int key;
        double to;
    };
    const Step steps[] = {
        {1, '+', 2}, {1, '>', 2}, {2, '-', 1}, {1, '<', 0.5}, {64, '+', 64}, {0.25, '-', 0.25},
        {32, '+', 64}, {0.5, '-', 0.25}, {4, 'q', 4}, {4, '\r', 4}, {0, '+', 0},
    };
    for (const Step& s : steps) EXPECT_EQ(SteeredSpeed(s.from, s.key), s.to) << s.from << " " << s.key;

    std::string problem;
    const auto rec = ParseRecording(kHeader + "r 0 97\nr 1000 98\nr 3000 99\n", problem);
    ASSERT_TRUE(rec) << problem;
    VirtualClock real;
    ReplayClock clock(real, 1.0);
    ScriptedKeys live, watch;
    live.Press("L");
    std::vector<double> heard;
    KeyReplayer replay(*rec, live, watch, clock, [&](double speed) { heard.push_back(speed); });
    EXPECT_EQ(replay.read(), 'a');
    watch.TypeAhead("++x");  // x steers nothing and plays nothing
    EXPECT_EQ(replay.read(), 'b');
    EXPECT_EQ(real.now, 250) << "four times as fast from the first wait on";
    watch.TypeAhead("<");
    EXPECT_EQ(replay.read(), 'c');
    EXPECT_EQ(real.now, 250 + 1000) << "2000 of the recording's milliseconds at twice the speed";
    EXPECT_EQ(heard, (std::vector<double>{2, 4, 2}));
    EXPECT_TRUE(watch.typeAhead.empty());
    EXPECT_THROW(replay.read(), GameHeld) << "the recording ends: held, not handed over";
    EXPECT_TRUE(replay.replaying());
    EXPECT_EQ(live.reads, 0) << "the live keyboard is never read";
}

// Every frame the game presents, in order.
struct FrameLog final : Display {
    void present(const Frame& f) override { frames.push_back(f); }
    std::vector<Frame> frames;
};

struct GameRun {
    explicit GameRun(std::uint64_t seed) : random(seed) { files.files["QUANDAT1.DAT"] = ShippedData(); }
    void Play(const PlayOptions& options) {
        try {
            quandril::Play(platform, options);
        } catch (const ScriptEnded&) {
        }
    }
    // The recorded game played back at speed 0, as --replay plays it.
    void Replay(const Recording& rec) {
        PlayOptions replay;
        TakeRecordedGame(rec, replay);
        RecordedPlay replaying(&rec, 0.0, nullptr);
        replay.around = &replaying;
        Play(replay);
    }
    FrameLog display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random;
    VirtualClock clock;
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
};

// The replay drew every frame of the original, in order, from the first.
void ExpectTheFramesOf(const GameRun& original, const GameRun& replayed) {
    ASSERT_GE(replayed.display.frames.size(), original.display.frames.size());
    for (std::size_t i = 0; i < original.display.frames.size(); ++i)
        ASSERT_TRUE(replayed.display.frames[i] == original.display.frames[i]) << "frame " << i;
}

// A game with a person and a computer trader, keys typed ahead that the
// game throws away, keys a pause takes in and a line whose keys arrive
// together, kept past the entry's flushes: the replay at speed 0 draws
// the very frames of the recorded run, every one of them.
TEST(KeyRecordingTest, AReplayDrawsEveryFrameOfTheRecordedGame) {
    // The colour question asked (and first passed over), or answered in advance.
    for (const ColourAnswer colour : {ColourAnswer::Ask, ColourAnswer::Colour}) {
        const bool asked = colour == ColourAnswer::Ask;
        std::string recorded = RecordingHeader(77, ReferenceChecksum(ShippedData()), {ComputerLevel::Normal}, asked ? 0 : 'Y');
        GameRun original(77);
        auto& k = original.keys;
        if (asked) k.Press("xN");  // a key the question passes over, then no colour
        k.Press("y");              // a saved game, but there is none: the disk error's pause
        k.Press("c");
        k.Press("n");
        k.Line("1");
        k.Line("AB");
        k.Line("ALICE");
        k.Press("cc");
        k.Line("MMF/B/100");
        k.Together("F/A\r");  // a line that arrives in one burst
        k.Press(13);
        k.Press("c");
        const long offset = asked ? 0 : 2;
        k.onRead = [&] {
            // Typed ahead: polled by the pause after the disk error, discarded
            // by every line entry.
            const long read = k.reads + offset;
            if (read == 4 || read == 12 || read == 20) k.TypeAhead("zz");
        };
        PlayOptions options;
        options.computers = {ComputerLevel::Normal};
        options.colour = colour;
        RecordedPlay recording(nullptr, 1.0, [&](const std::string& line) { recorded += line; });
        options.around = &recording;
        original.Play(options);
        ASSERT_NE(recorded.find(" 122\n"), std::string::npos) << "a poll that found a key:\n" << recorded;
        ASSERT_NE(recorded.find(" -1\n"), std::string::npos) << "a poll that found none";

        std::string problem;
        const auto rec = ParseRecording(recorded, problem);
        ASSERT_TRUE(rec) << problem;
        GameRun replayed(77);
        replayed.Replay(*rec);
        ASSERT_EQ(replayed.display.frames.size(), original.display.frames.size());
        ExpectTheFramesOf(original, replayed);
        EXPECT_EQ(replayed.keys.reads, 1) << "the keyboard handed over where the recording ends";
    }
}

// A recorded game that saves: its replay draws the same frames but keeps
// the save in memory, so the file on disk stays as it was; once the keyboard
// is handed over, a save is written to it as ever.
TEST(KeyRecordingTest, AReplayChangesNoFileUntilItHandsOver) {
    std::string recorded = RecordingHeader(78, ReferenceChecksum(ShippedData()), {}, 'Y');
    GameRun original(78);
    auto& k = original.keys;
    k.Press("n");
    k.Line("2");
    k.Line("AB");
    k.Line("ALICE");
    k.Line("BO");
    k.Line("BOB");
    k.Press("csc");  // past the board, save, the disk is in
    k.Press("c");    // the board of the same quarter again
    PlayOptions options;
    options.colour = ColourAnswer::Colour;
    RecordedPlay recording(nullptr, 1.0, [&](const std::string& line) { recorded += line; });
    options.around = &recording;
    original.Play(options);
    ASSERT_EQ(original.files.files.count("QUANSAVE.DAT"), 1u) << "the recorded game saved nothing";
    const std::string saved = original.files.files["QUANSAVE.DAT"];

    std::string problem;
    const auto rec = ParseRecording(recorded, problem);
    ASSERT_TRUE(rec) << problem;
    for (const bool saveAfter : {false, true}) {
        SCOPED_TRACE(saveAfter ? "saved again after the hand-over" : "only the replay");
        GameRun replayed(78);
        replayed.files.files["QUANSAVE.DAT"] = "an older save";
        if (saveAfter) replayed.keys.Press("sc");
        replayed.Replay(*rec);
        ExpectTheFramesOf(original, replayed);
        EXPECT_EQ(replayed.files.files["QUANSAVE.DAT"], saveAfter ? saved : "an older save");
    }
}

// A game played as a server plays one (no start-up question asked, the
// people and the computer answered in advance) is replayed from its
// recording alone: the recording says what was answered.
TEST(KeyRecordingTest, AGameWhoseStartWasAnsweredInAdvanceReplaysFromItsFile) {
    std::string recorded = RecordingHeader(79, ReferenceChecksum(ShippedData()), {ComputerLevel::Hard}, 'Y', 2);
    GameRun original(79);
    auto& k = original.keys;
    k.Line("AB");
    k.Line("ALICE");
    k.Line("BO");
    k.Line("BOB");
    k.Press("cc");
    PlayOptions options;
    options.colour = ColourAnswer::Colour;
    options.continuation = ContinuationAnswer::NewGame;
    options.people = 2;
    options.computers = {ComputerLevel::Hard};
    RecordedPlay recording(nullptr, 1.0, [&](const std::string& line) { recorded += line; });
    options.around = &recording;
    original.Play(options);
    ASSERT_GT(original.display.frames.size(), 5u);

    std::string problem;
    const auto rec = ParseRecording(recorded, problem);
    ASSERT_TRUE(rec) << problem;
    GameRun replayed(79);
    replayed.Replay(*rec);
    ASSERT_EQ(replayed.display.frames.size(), original.display.frames.size());
    ExpectTheFramesOf(original, replayed);
}

}  // namespace
}  // namespace quandril
