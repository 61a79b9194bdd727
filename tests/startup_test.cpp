#include <gtest/gtest.h>

#include "support/fixture.h"

namespace quandril {
namespace {

class StartupTest : public test::GameTest {};

TEST_F(StartupTest, AWrongKeyAtTheColourQuestionChangesNothing) {
    h.keys.Press("x");
    Frame before;
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 1) {
            before = h.display.last;
        } else if (reads == 2) {
            EXPECT_EQ(h.display.last, before);
        }
    };
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(Row(24), "ARE YOU USING A COLOR MONITOR ?(Y/N)    ");
    EXPECT_TRUE(h.display.last.cursorVisible);
    EXPECT_NE(Row(8).find("QUANDRIL"), std::string::npos);
}

TEST_F(StartupTest, MonochromeMakesTheNewsScreenWhiteOnBlack) {
    h.keys.Press("N");
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_FALSE(game.con.IsColourMonitor());
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 40; ++c) {
            const Cell& cell = CellAt(r, c);
            ASSERT_TRUE((cell.fg == 7 && cell.bg == 0) || (cell.fg == 0 && cell.bg == 7)) << r << "," << c;
        }
    EXPECT_EQ(h.display.last.border, 0);
}

TEST_F(StartupTest, AnAnswerGivenInAdvanceSkipsTheQuestionAndActsAsTheKey) {
    // Each answer against the key it stands for: the same screen, the same
    // scheme, and the first key the game waits for is the continuation's.
    for (const auto& [answer, key] : {std::pair{ColourAnswer::Colour, "Y"}, std::pair{ColourAnswer::Mono, "N"}}) {
        SCOPED_TRACE(key);
        Headless asked;
        asked.files.files = h.files.files;
        Game askedGame(asked.platform);
        asked.keys.Press(key);
        EXPECT_THROW(RunFrom(askedGame, Step::TitleScreen), ScriptEnded);

        Headless answered;
        answered.files.files = h.files.files;
        Game answeredGame(answered.platform);
        answeredGame.colourAnswer = answer;
        EXPECT_THROW(RunFrom(answeredGame, Step::TitleScreen), ScriptEnded);
        EXPECT_EQ(answered.keys.reads, 1);  // only the continuation question waited
        EXPECT_EQ(answeredGame.con.IsColourMonitor(), askedGame.con.IsColourMonitor());
        EXPECT_EQ(answered.display.last, asked.display.last) << answered.display.Dump();
    }
}

TEST_F(StartupTest, ContinuationQuestionScrollsInOnTheNewsScreen) {
    h.keys.Press("y");
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_EQ(Row(2).substr(0, 30), "     Q U A N D R I L  N E W S ");
    EXPECT_EQ(At(22, 4, 33), "ation of a saved game?(Y/N)......");
    EXPECT_EQ(At(24, 1, 2), "? ");
    EXPECT_EQ(game.armed, Handler::NoSave);
    EXPECT_FLOAT_EQ(game.st.Year, 1);
    EXPECT_FLOAT_EQ(game.st.Quarter, 0);
    EXPECT_EQ(game.st.InvCode(1), "AAA");
    EXPECT_EQ(h.random.taken, 0);  // start-up draws nothing
}

TEST_F(StartupTest, AMissingReferenceFileStopsStartUpNamingIt) {
    h.files.files.clear();
    h.keys.Press("y");
    try {
        RunFrom(game, Step::TitleScreen);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("QUANDAT1.DAT"), std::string::npos) << e.what();
    }
}

TEST_F(StartupTest, NoSavedGameShowsTheMessageAndAsksAgain) {
    h.keys.Press("yyc");  // colour, continue a saved game, the disk key: there is none
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 4) {  // the first of the two key presses
            EXPECT_EQ(At(25, 13, 18), "NO GAME SAVE FOUND");
            EXPECT_EQ(h.speaker.Tones(100.0f), 1);
            h.keys.Press("ab");
        }
        if (reads == 6) {  // the question again, on a fresh news screen
            EXPECT_EQ(At(25, 13, 20), std::string(20, ' '));
            EXPECT_EQ(At(22, 4, 33), "ation of a saved game?(Y/N)......");
        }
    };
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_EQ(reads, 6);
}

class NewGameTest : public test::GameTest {
protected:
    void SetUp() override {
        h.keys.Press("nn");  // monochrome, new game
        h.random.Add({0.9f});  // the first quarter start draws no offer
    }
};

TEST_F(NewGameTest, RefusedCountsAndNamesThenTheFirstQuarter) {
    h.keys.Line("0");
    h.keys.Line("5");
    h.keys.Line("x");
    h.keys.Press(13);
    h.keys.Line("2");
    h.keys.Press(13);  // initials of trader 1: Enter alone gives "e"
    h.keys.Line("e");  // name "e" is refused
    h.keys.Line(std::string(21, 'n'));  // 21 characters are refused
    h.keys.Line(std::string(20, 'm'));
    h.keys.Line("  B");
    h.keys.Line("Bea, Jr");
    std::vector<std::string> tickerAtNameQuestion;
    h.keys.onRead = [&] {
        // Waiting for trader 1's initials: the count is in, the initials not yet.
        if (game.st.TraderCount == 2 && game.st.TraderInitials(1).empty())
            tickerAtNameQuestion.push_back(At(22, 4, 33));
    };
    RunUntilKeysEnd(Step::TitleScreen);
    const GameState& st = game.st;
    EXPECT_EQ(st.TraderCount, 2);
    EXPECT_EQ(st.TraderInitials(1), "e");
    EXPECT_EQ(st.TraderName(1), std::string(20, 'm'));
    EXPECT_EQ(st.TraderInitials(2), "  B");
    EXPECT_EQ(st.TraderName(2), "Bea, Jr");
    EXPECT_FLOAT_EQ(st.Cash(2), 1000);
    EXPECT_FLOAT_EQ(st.TotalAssets(1), 1000);
    EXPECT_FLOAT_EQ(st.Cash(3), 0);
    EXPECT_FLOAT_EQ(st.TotalAssets(4), 0);
    ASSERT_FALSE(tickerAtNameQuestion.empty());
    EXPECT_NE(tickerAtNameQuestion[0].find("for trader  1 ?..."), std::string::npos) << tickerAtNameQuestion[0];
    EXPECT_FLOAT_EQ(st.Quarter, 1);  // the quarter loop has begun
    EXPECT_FLOAT_EQ(st.Year, 1);
}

}  // namespace
}  // namespace quandril
