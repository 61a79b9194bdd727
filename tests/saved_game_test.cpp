#include <gtest/gtest.h>

#include "data/save_file_format.h"
#include "support/saved_state.h"
#include "support/ticker_tape.h"

namespace quandril {
namespace {

constexpr const char* kSaveTexts =
    "....insert formatted disk into disk drive.A..then press -c-...."
    "........."
    ".....saving............."
    "......the game data has been stored on your disk ........."
    " you may continue the game later...........";  // the last frame stops one short

constexpr const char* kLoadTexts =
    "....insert data disk into disk drive.A..then press -c-...."
    "........."
    ".....loading............"
    "......your previous game is loaded into the system........"
    " you may continue the game now.........................";

// The quarter start that follows a load takes the board's new sector
// averages into the state; everything else is as the file had it.
void ExpectLoaded(const GameState& st, GameState file) {
    file.PrevStockAvg = st.PrevStockAvg;
    file.PrevRealEstateAvg = st.PrevRealEstateAvg;
    file.PrevMetalsAvg = st.PrevMetalsAvg;
    test::ExpectSameSavedFields(st, file);
}

class SavedGameTest : public test::TickerTest {
protected:
    // Draws enough for whatever the quarter start or a statement may ask.
    void PlentyOfDraws() {
        for (int i = 0; i < 200; ++i) h.random.Add({0.99f});
    }
};

TEST_F(SavedGameTest, SaveWritesTheFileAfterItsKeyAndTellsItThroughTheTicker) {
    SetUpTraders(1);
    game.armed = Handler::DiskNotReady;
    game.st.Year = 3;
    game.st.Quarter = 1;
    game.st.Cash(1) = -12.5f;
    const GameState atPrompt = game.st;
    PlentyOfDraws();
    h.keys.Press("Sc");
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 1) h.keys.TypeAhead("zz");  // typed during the prompt: the save discards it
        if (reads == 2) {                        // the save waits for its key
            EXPECT_EQ(h.files.files.count(kSaveFileName), 0u);
            EXPECT_NE(Row(2).find("Q U A N D R I L"), std::string::npos) << Screen();
        }
    };
    RunUntilKeysEnd(Step::ContinueOrSave);
    EXPECT_GE(reads, 3);
    EXPECT_TRUE(Scrolled(kSaveTexts));
    ASSERT_EQ(h.files.files.count(kSaveFileName), 1u);
    EXPECT_EQ(h.files.files[kSaveFileName], WriteSaveFile(atPrompt));
    // The same quarter comes again.
    EXPECT_EQ(game.st.Year, 3);
    EXPECT_EQ(game.st.Quarter, 1);
}

TEST_F(SavedGameTest, LoadTakesTheFileAfterItsKeyAndTellsItThroughTheTicker) {
    h.files.files[kSaveFileName] = test::GoldenFile("four_traders.sav");
    PlentyOfDraws();
    h.keys.Press("yy");  // colour monitor, continue a saved game
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 2) h.keys.TypeAhead("q");  // the load takes a key typed ahead
        if (reads == 3) {
            EXPECT_EQ(At(24, 1, 4), "    ");
        }
    };
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_TRUE(Scrolled(kLoadTexts));
    ExpectLoaded(game.st, test::GoldenState(4));
    EXPECT_EQ(game.st.InvCode(1), "AAA");  // reference data stays
    EXPECT_EQ(game.st.SpecialStake(1), 0);
}

// A load that fails takes nothing from the file: the continuation question
// comes again with the state as it was, and a new game is a clean one.
TEST_F(SavedGameTest, AFailedLoadLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string file;
    };
    GameState distinct = test::GoldenState(4);
    distinct.Year = 5;
    distinct.Quarter = 3;
    distinct.LastYearAssets.fill(777);
    const std::string whole = WriteSaveFile(distinct);
    std::string badQuarter = whole;
    badQuarter.replace(badQuarter.find(" 5  3 "), 6, " 5  7 ");
    const Case cases[] = {
        {"cut inside the investment blocks", whole.substr(0, whole.size() - 400)},
        {"a quarter out of range", badQuarter},
        {"no file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TickerScenario s;
        if (!c.file.empty()) s.h.files.files[kSaveFileName] = c.file;
        for (int i = 0; i < 200; ++i) s.h.random.Add({0.99f});
        s.h.keys.Press("yyc");  // colour, continue, the key for the disk
        GameState atQuestion;
        int reads = 0;
        s.h.keys.onRead = [&] {
            ++reads;
            if (reads == 2) atQuestion = s.game.st;
            if (reads == 4) {
                EXPECT_EQ(s.At(25, 13, 18), "NO GAME SAVE FOUND");
                s.h.keys.Press("ab");
            }
            if (reads == 6) {  // asked again: start a new game of one trader
                EXPECT_EQ(WriteSaveFile(s.game.st), WriteSaveFile(atQuestion));
                EXPECT_EQ(s.game.st.TraderName(2), "");
                s.h.keys.Press("n");
                s.h.keys.Line("1");
                s.h.keys.Line("AB");
                s.h.keys.Line("ANN");
            }
        };
        s.RunUntilKeysEnd(Step::TitleScreen);
        EXPECT_GE(reads, 9);
        const GameState& st = s.game.st;
        EXPECT_EQ(st.TraderCount, 1);
        EXPECT_EQ(st.Year, 1);
        EXPECT_EQ(st.Quarter, 1);
        EXPECT_EQ(st.Shares(1, 1), 0);
        EXPECT_EQ(st.Cash(1), 1000);
        EXPECT_EQ(st.IraShares(1), 0);
        EXPECT_EQ(st.LastYearAssets(2), 1000);  // the reference file's, not the save's 777
        EXPECT_EQ(st.TraderName(2), "");
        EXPECT_EQ(st.Price(1), 100);
    }
}

TEST_F(SavedGameTest, AskingAgainReadsTheFileAfresh) {
    const std::string whole = test::GoldenFile("one_trader.sav");
    h.files.files[kSaveFileName] = whole.substr(0, 1000);
    PlentyOfDraws();
    h.keys.Press("yyc");
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 4) {  // the pause after "NO GAME SAVE FOUND": the disk is mended
            h.files.files[kSaveFileName] = whole;
            h.keys.Press("ab");
        }
        if (reads == 6) h.keys.Press("yc");
    };
    RunUntilKeysEnd(Step::TitleScreen);
    EXPECT_GE(reads, 8);
    ExpectLoaded(game.st, test::GoldenState(1));
}

TEST_F(SavedGameTest, AFailedSaveKeepsTheGameAndItGoesOnWithC) {
    SetUpTraders(1);
    game.armed = Handler::DiskNotReady;
    game.st.Year = 2;
    game.st.Quarter = 3;
    h.files.files[kSaveFileName] = "the last good save";
    h.files.failWrites = true;
    const GameState atPrompt = game.st;
    PlentyOfDraws();
    h.keys.Press("Sc");  // save, the disk key
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 2) h.keys.Press("ab");  // the handler's pause
        if (reads == 5) {                    // the prompt again: go on without saving
            EXPECT_EQ(At(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
            EXPECT_EQ(WriteSaveFile(game.st), WriteSaveFile(atPrompt));
            h.keys.Press("c");
        }
    };
    RunUntilKeysEnd(Step::ContinueOrSave);
    EXPECT_GE(reads, 6);
    EXPECT_EQ(h.files.files[kSaveFileName], "the last good save");
    // The trader's turn has begun: the command line waits on row 24.
    EXPECT_EQ(At(24, 1, 2), "? ") << Screen();
    // ... for the first trader, whose statement heads the screen.
    const std::string& name = game.st.TraderName(1);
    EXPECT_EQ(At(1, 1, static_cast<int>(name.size())), name) << Screen();
    EXPECT_EQ(game.st.Year, 2);
    EXPECT_EQ(game.st.Quarter, 3);
}

// Saving repeats the quarter start but changes nothing in the game: the
// same quarter, no second tax or interest, no outcome, the same offer. A
// later run that loads the file shows the same quarter with the same cash.
TEST_F(SavedGameTest, SavingInQuarterOneOfYear3ChangesNothingAndTheFileContinuesIt) {
    SetUpTraders(2);
    game.armed = Handler::DiskNotReady;
    game.st.Year = 2;
    game.st.Quarter = 4;
    game.st.Cash(1) = 3000;  // a gain: the year-end tax has something to take
    game.st.TotalAssets(1) = 3000;
    game.st.Cash(2) = -100;  // a debt: the summary charges interest
    game.st.TotalAssets(2) = -100;
    game.st.SpecialReturn = 1.5f;  // the factor of the last offer resolved
    h.random.Add({0.1f, 0.6f});    // the first pass opens an offer of kind 3; no more draws
    h.keys.Press("cSc");           // the board's key, save, the disk key
    GameState atPrompt;
    std::string offerRow;
    int reads = 0;
    h.keys.onRead = [&] {
        ++reads;
        if (reads == 1) offerRow = Row(22);
        if (reads == 2) atPrompt = game.st;
        if (reads == 4) {  // the repeated board waits for its key
            EXPECT_NE(Row(4).find("YR 3 QTR 1 **"), std::string::npos) << Screen();
            EXPECT_EQ(Row(22), offerRow);
            EXPECT_EQ(Row(2).find("SPE RETURNED"), std::string::npos) << Row(2);
            for (int r = 18; r <= 20; ++r) EXPECT_NE(Row(r).find("CHANGE  0  %"), std::string::npos) << Row(r);
            h.keys.Press("c");
        }
    };
    RunUntilKeysEnd(Step::QuarterStart);
    ASSERT_EQ(reads, 5) << Screen();
    EXPECT_NE(offerRow.find("SPECIAL THREE"), std::string::npos) << offerRow;
    EXPECT_EQ(At(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
    EXPECT_NE(Row(4).find("YR> 3  QTR> 1"), std::string::npos) << Screen();
    const GameState& st = game.st;
    EXPECT_GT(atPrompt.TaxPaid(1), 0);
    EXPECT_EQ(atPrompt.Cash(2), -104);
    for (int t = 1; t <= 2; ++t) {
        EXPECT_EQ(st.Cash(t), atPrompt.Cash(t)) << t;
        EXPECT_EQ(st.TotalAssets(t), atPrompt.TotalAssets(t)) << t;
        EXPECT_EQ(st.TaxPaid(t), atPrompt.TaxPaid(t)) << t;
        EXPECT_EQ(st.LastYearAssets(t), atPrompt.LastYearAssets(t)) << t;
    }
    EXPECT_EQ(st.Year, 3);
    EXPECT_EQ(st.Quarter, 1);
    EXPECT_EQ(st.SpecialKind, 3);
    EXPECT_EQ(st.SpecialReturn, 1.5f);
    EXPECT_TRUE(h.speaker.Tunes().empty());
    EXPECT_FALSE(st.ReenteringQuarter);
    const std::string file = h.files.files[kSaveFileName];
    EXPECT_EQ(file, WriteSaveFile(atPrompt));

    // A later run.
    test::TickerScenario next;
    next.h.files.files[kSaveFileName] = file;
    next.h.random.Add({0.9f});     // the loaded quarter draws its offer: none
    next.h.keys.Press("yycc");     // colour, continue, the disk key, the board's key
    int nextReads = 0;
    next.h.keys.onRead = [&] {
        if (++nextReads == 4) {
            EXPECT_NE(next.Row(4).find("YR 3 QTR 1 **"), std::string::npos) << next.Screen();
            EXPECT_EQ(next.Row(2).find("SPE RETURNED"), std::string::npos);
        }
    };
    next.RunUntilKeysEnd(Step::TitleScreen);
    ASSERT_EQ(nextReads, 5) << next.Screen();
    EXPECT_NE(next.Row(4).find("YR> 3  QTR> 1"), std::string::npos) << next.Screen();
    for (int t = 1; t <= 2; ++t) {
        EXPECT_EQ(next.game.st.Cash(t), atPrompt.Cash(t)) << t;
        EXPECT_EQ(next.game.st.TaxPaid(t), atPrompt.TaxPaid(t)) << t;
        EXPECT_EQ(next.game.st.LastYearAssets(t), atPrompt.LastYearAssets(t)) << t;
    }
    EXPECT_EQ(next.game.st.SpecialKind, 0);
    EXPECT_TRUE(next.h.random.draws.empty());
}

}  // namespace
}  // namespace quandril
