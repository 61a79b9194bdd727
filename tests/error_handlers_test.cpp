#include <gtest/gtest.h>

#include "data/save_file_format.h"
#include "support/ticker_tape.h"

namespace quandril {
namespace {

int ErrorTones(const RecordingSpeaker& speaker) {
    int n = 0;
    for (const SoundCall& c : speaker.calls) n += (!c.isMusic && c.hertz == 100.0f && c.ticks == 1.0f) ? 1 : 0;
    return n;
}

// Both handlers: the message, the tone, two key presses, the blanks, the
// resume point, and nothing else of the game touched.
TEST(ErrorHandlers, MessageToneTwoKeysBlanksAndResume) {
    struct Case {
        const char* name;
        Handler armed;
        Step failingStep;  // fails at once: no save file / no writable disk
        int col;
        std::string message;
    };
    const Case cases[] = {
        {"no save", Handler::NoSave, Step::LoadGame, 13, "NO GAME SAVE FOUND"},
        {"disk not ready", Handler::DiskNotReady, Step::SaveGame, 16, "DISK NOT READY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TickerScenario s;
        s.SetUpTraders(1);
        s.game.armed = c.armed;
        s.game.st.SkipNewsReport = true;
        s.game.st.Year = 3;
        s.game.st.Quarter = 2;
        s.h.files.failWrites = true;
        const GameState before = s.game.st;
        s.h.keys.Press("cab");  // "insert disk" key, then the two for the pause
        int reads = 0;
        s.h.keys.onRead = [&] {
            ++reads;
            const int len = static_cast<int>(c.message.size());
            if (reads == 2 || reads == 3) {  // waiting for the first and second key
                EXPECT_EQ(s.At(25, c.col, len), c.message) << reads;
                EXPECT_EQ(s.CellAt(25, c.col).fg, 15);  // the news colours in force
                EXPECT_EQ(s.CellAt(25, c.col).bg, 1);
                EXPECT_FALSE(s.h.display.last.cursorVisible);
                EXPECT_EQ(ErrorTones(s.h.speaker), 1);
            }
            if (reads == 4) {  // the resume point waits for its answer
                EXPECT_EQ(s.At(25, c.col, 20), std::string(20, ' '));
                EXPECT_EQ(s.game.armed, c.armed);
                if (c.armed == Handler::NoSave) {
                    EXPECT_EQ(s.At(24, 1, 2), "? ");
                    EXPECT_TRUE(s.Scrolled("....................This is The QUANDRIL GAME"));
                } else {
                    EXPECT_EQ(s.At(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
                }
            }
        };
        s.RunUntilKeysEnd(c.failingStep);
        EXPECT_EQ(reads, 4);
        EXPECT_EQ(ErrorTones(s.h.speaker), 1);
        EXPECT_TRUE(s.game.st.SkipNewsReport);
        EXPECT_EQ(s.game.st.Year, 3);
        EXPECT_EQ(s.game.st.Quarter, 2);
        EXPECT_EQ(WriteSaveFile(s.game.st), WriteSaveFile(before));
    }
}

TEST(ErrorHandlers, AKeyTypedAheadCountsAsTheFirstReading) {
    // Two keys already waiting (the same one twice) and one more pressed: the
    // first pass ends when the reading changes, the second at the next press.
    test::TickerScenario s;
    s.SetUpTraders(1);
    s.game.armed = Handler::DiskNotReady;
    s.h.files.failWrites = true;
    s.h.keys.Press("c");
    int reads = 0;
    s.h.keys.onRead = [&] {
        ++reads;
        if (reads == 1) s.h.keys.TypeAhead("xx");  // arrives while the save waits, after its flush
        if (reads == 2) {
            EXPECT_EQ(s.At(25, 16, 14), "DISK NOT READY");
        }
    };
    s.h.keys.Press("k");
    s.RunUntilKeysEnd(Step::SaveGame);
    // Read 1: the save's key; read 2: the pause's second pass; read 3: the prompt.
    EXPECT_EQ(reads, 3);
    EXPECT_TRUE(s.h.keys.typeAhead.empty());
}

TEST(ErrorHandlers, WithoutAnArmedHandlerAFailureIsNotCaught) {
    test::TickerScenario s;
    s.SetUpTraders(1);
    s.game.armed = Handler::None;
    s.h.keys.Press("c");
    EXPECT_THROW(RunFrom(s.game, Step::LoadGame), FileFailure);
}

}  // namespace
}  // namespace quandril
