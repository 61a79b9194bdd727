/*
 * Checks the board of prices that opens a quarter, both as drawn on the headless screen and as
 * figures in the game state. Most tests set prices, then call ShowBoard, which picks a colour
 * scheme, scripts the random draws and runs QuarterStart. The figures are worked out during that
 * run, so prices and previous averages have to be in place before it. One test calls the drawing
 * steps directly to show the board twice, and the last runs QuarterStart with two traders, where
 * the board waits for a key and gives way to the summary.
 */
#include <gtest/gtest.h>

#include "cycle/big_board.h"
#include "cycle/quarter_cycle.h"
#include "rules/quarter_figures.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

using test::NumberEndsAt;

class BigBoardTest : public test::GameTest {
protected:
    BigBoardTest() { SetUpTraders(1); }

    // A lone trader's quarter start: the board stays up for the prompt.
    void ShowBoard(bool colour = true, std::initializer_list<float> offerDraws = {0.9f}) {
        if (colour) game.con.SchemeColourNormal(); else game.con.SchemeMonoNormal();
        h.random.Add(offerDraws);  // by default no special offer
        // A fatal assertion leaves only this helper, so after a failure here the calling test
        // still goes on to its own checks.
        ASSERT_EQ(QuarterStart(game), Step::ContinueOrSave);
        game.con.Present();
    }
    void SetPrice(int k, float price, float prev) {
        // Both prices are set together, so a row's change depends on the test alone; equal values
        // mean no change.
        game.st.Price(k) = price;
        game.st.PrevPrice(k) = prev;
    }
};

TEST_F(BigBoardTest, FramesHeadingAndColumnTitles) {
    ShowBoard();
    for (int c = 2; c <= 39; ++c) {
        EXPECT_EQ(CellAt(3, c).ch, 205) << c;
        EXPECT_EQ(CellAt(6, c).ch, 196) << c;
        EXPECT_EQ(CellAt(21, c).ch, 205) << c;
    }
    EXPECT_EQ(CellAt(3, 1).ch, ' ');
    EXPECT_EQ(CellAt(3, 40).ch, ' ');
    // The heading starts in row 3, column 40 and wraps: its text begins in column 8.
    EXPECT_EQ(Row(4), "       ** BIG BOARD-YR 1 QTR 1 **       ");
    EXPECT_EQ(At(5, 1, 16), " INV     TYPE   ");
    EXPECT_EQ(At(5, 22, 17), " P/S    NPC   EAP");
    EXPECT_EQ(At(7, 2, 3), "AAA");
    EXPECT_EQ(At(7, 6, 7), "STOCK A");
    EXPECT_EQ(At(16, 2, 3), "MMK");
    EXPECT_EQ(game.st.Year, 1.0f);
    EXPECT_EQ(game.st.Quarter, 1.0f);
    // Panel colours on a colour monitor: black on white, blue border.
    EXPECT_EQ(CellAt(4, 8).fg, 0);
    EXPECT_EQ(CellAt(4, 8).bg, 7);
    EXPECT_EQ(h.display.last.border, 1);
}

TEST_F(BigBoardTest, InvestmentRowsShowChangesAndTheirColours) {
    // The annual figure is four times the change before flooring. From 1000 to 1005 is 0.5 %,
    // shown as 0, yet the annual figure is 2 and not 0; from 1000 to 995 is -0.5 %, floored to -1,
    // with -2 a year. An annual 16 is already green (2), 12 is still black (0), and anything below
    // zero here is red (4).
    struct Case {
        float price, prev, pct, annual;
        int fg;
    };
    // One investment per case; the colour follows the annualised change.
    const Case cases[] = {
        {105, 100, 5, 20, 2},  {103, 100, 3, 12, 0}, {104, 100, 4, 16, 2}, {99, 100, -1, -4, 4},
        {100, 100, 0, 0, 0},   {1, 1, 0, 0, 0},      {1005, 1000, 0, 2, 0}, {995, 1000, -1, -2, 4},
        {1, 2, -50, -200, 4},  {2, 1, 100, 400, 2},
    };
    for (int k = 1; k <= 10; ++k) SetPrice(k, cases[k - 1].price, cases[k - 1].prev);
    ShowBoard();
    for (int k = 1; k <= 10; ++k) {
        const Case& c = cases[k - 1];
        // Investment 1 stands in row 7 and investment 10 in row 16, so the ten cases fill the
        // whole list.
        const int row = k + 6;
        SCOPED_TRACE(row);
        EXPECT_EQ(game.st.PctChange(k), c.pct);
        EXPECT_EQ(game.st.AnnualPct(k), c.annual);
        EXPECT_TRUE(NumberEndsAt(h.display, row, 26, c.price));
        EXPECT_TRUE(NumberEndsAt(h.display, row, 32, c.pct));
        EXPECT_TRUE(NumberEndsAt(h.display, row, 38, c.annual));
        // Checking a cell near each end of the row shows that the code and the last number share
        // one colour.
        EXPECT_EQ(CellAt(row, 2).fg, c.fg);
        EXPECT_EQ(CellAt(row, 38).fg, c.fg);
        EXPECT_EQ(CellAt(row, 38).bg, 7);
    }
}

TEST_F(BigBoardTest, SectorAveragesAreFlooredAndStoredForTheNextBoard) {
    const float stocks[] = {10, 11, 12, 13, 15};
    for (int k = 1; k <= 5; ++k) SetPrice(k, stocks[k - 1], stocks[k - 1]);
    // Investments 6 and 7 form the real estate average, 8 and 9 the metals: (401 + 200) / 2 =
    // 300.5, floored to 300. Investment 10 belongs to no sector.
    SetPrice(6, 25, 25);
    SetPrice(7, 30, 30);
    SetPrice(8, 401, 401);
    SetPrice(9, 200, 200);
    ShowBoard();
    EXPECT_EQ(game.st.StockAvg, 12.0f);        // 61 / 5 = 12.2
    EXPECT_EQ(game.st.RealEstateAvg, 27.0f);   // 27.5
    EXPECT_EQ(game.st.MetalsAvg, 300.0f);      // 300.5
    // Flooring goes down, not toward zero, so -72.7 becomes -73. The change is taken from the
    // average already floored to 12, not from 12.2.
    EXPECT_EQ(game.st.StockAvgChange, -73.0f);  // (12 - 44) * 100 / 44 = -72.7
    EXPECT_EQ(At(18, 1, 40), " STOCK AVG.   = $  12  CHANGE -73  %    ");
    EXPECT_EQ(At(19, 1, 40), " R.E. AVG.    = $  27  CHANGE  0  %     ");
    EXPECT_EQ(At(20, 1, 40), " MIN/PREC AVG = $  300  CHANGE  0  %    ");
    // What is kept for the next comparison is the floored average, the same number the board
    // shows.
    EXPECT_EQ(game.st.PrevStockAvg, 12.0f);
    EXPECT_EQ(game.st.PrevRealEstateAvg, 27.0f);
    EXPECT_EQ(game.st.PrevMetalsAvg, 300.0f);
}

TEST_F(BigBoardTest, SectorRowsTurnGreenFromFourPercentAndRedBelowZero) {
    struct Case {
        float average, change;
        int fg;
    };
    // The previous averages are set to 100 below, so each average lies above or below it by
    // exactly its percentage.
    const Case cases[] = {{104, 4, 2}, {103, 3, 0}, {99, -1, 4}};
    // Each sector meets each case once.
    for (int shift = 0; shift < 3; ++shift) {
        SCOPED_TRACE(shift);
        // Shift 0 gives stocks 104, real estate 103 and metals 99; shift 1 gives 103, 99 and 104.
        // Neighbouring rows thus differ in colour, and a colour carried over from the row above
        // would show.
        const Case& s = cases[shift % 3];
        const Case& r = cases[(shift + 1) % 3];
        const Case& m = cases[(shift + 2) % 3];
        for (int k = 1; k <= 5; ++k) SetPrice(k, s.average, s.average);
        SetPrice(6, r.average, r.average);
        SetPrice(7, r.average, r.average);
        SetPrice(8, m.average, m.average);
        SetPrice(9, m.average, m.average);
        // Each board overwrites these with the averages it has just shown, so they must be reset
        // on every pass or the next one would compare with the last case instead of 100.
        game.st.PrevStockAvg = game.st.PrevRealEstateAvg = game.st.PrevMetalsAvg = 100;
        ShowBoard();
        EXPECT_EQ(game.st.StockAvgChange, s.change);
        EXPECT_EQ(game.st.RealEstateAvgChange, r.change);
        EXPECT_EQ(game.st.MetalsAvgChange, m.change);
        EXPECT_EQ(CellAt(18, 2).fg, s.fg);
        EXPECT_EQ(CellAt(19, 2).fg, r.fg);
        EXPECT_EQ(CellAt(20, 2).fg, m.fg);
        EXPECT_EQ(CellAt(21, 2).fg, 0);  // normal colours after the last sector row
        for (int c = 2; c <= 39; ++c) ASSERT_EQ(CellAt(17, c).ch, 196) << c;
    }
}

TEST_F(BigBoardTest, MonochromeDrawsNoColourAndLeavesRow17Empty) {
    SetPrice(1, 105, 100);
    SetPrice(2, 99, 100);
    // The stock average becomes (105 + 99 + 600) / 5 = 160.8, floored to 160, a rise that would be
    // green on a colour monitor.
    for (int k = 3; k <= 5; ++k) SetPrice(k, 200, 200);  // stock average well up
    SetPrice(8, 1, 400);                                 // metals average down
    game.st.SpecialKind = 4;
    game.st.SpecialReturn = 1.75f;
    ShowBoard(false, {0.1f, 0.0f});  // an outcome line and a new offer too
    EXPECT_EQ(game.st.AnnualPct(1), 20.0f);
    EXPECT_EQ(At(22, 1, 33), "SPEC INV OPPORTUNITY: SPECIAL ONE");
    EXPECT_EQ(Row(17), std::string(40, ' '));
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 40; ++c) {
            // A fatal check stops at the first wrong cell; otherwise one wrong scheme could report
            // all 960 cells.
            ASSERT_EQ(CellAt(r, c).fg, 7) << r << "," << c;
            ASSERT_EQ(CellAt(r, c).bg, 0) << r << "," << c;
        }
    EXPECT_EQ(h.display.last.border, 0);
}

TEST_F(BigBoardTest, ASecondBoardInTheSameQuarterShowsNoSectorChange) {
    SetPrice(1, 150, 100);
    SetPrice(6, 40, 25);
    SetPrice(8, 500, 400);
    // The steps are called directly rather than through QuarterStart, so both passes belong to one
    // quarter. The first pass stores its averages as the previous ones, and the second then
    // compares each average with itself.
    for (int pass = 1; pass <= 2; ++pass) {
        game.con.Cls();
        DrawBoardTopRule(game);
        ComputeQuarterFigures(game.st);
        ShowBigBoard(game);
        game.con.Present();
        // Without a change on the first pass, the zeros after the second would prove nothing.
        if (pass == 1) {
            EXPECT_NE(game.st.StockAvgChange, 0.0f);
        }
    }
    EXPECT_EQ(game.st.StockAvgChange, 0.0f);
    EXPECT_EQ(game.st.RealEstateAvgChange, 0.0f);
    EXPECT_EQ(game.st.MetalsAvgChange, 0.0f);
    for (int row = 18; row <= 20; ++row) EXPECT_NE(Row(row).find(" CHANGE  0  %"), std::string::npos) << Row(row);
    EXPECT_EQ(game.st.PctChange(1), 50.0f);  // the price changes stand
}

TEST_F(BigBoardTest, ClosingLineWaitsForAnyKeyInNormalColours) {
    // With a second trader the board is replaced after its key, so its closing line can only be
    // looked at while that key is being read.
    game.st.TraderCount = 2;
    h.random.Add({0.1f, 0.0f});  // an offer is shown first, in green
    std::string closing;
    int fg = -1;
    h.keys.onRead = [&] {
        // Only the first read is recorded, so a later screen cannot replace the captured line.
        if (closing.empty()) {
            closing = Row(24);
            fg = CellAt(24, 11).fg;
            // These cells were never written: they hold 0 and not a space, although Row gives them
            // as blanks.
            EXPECT_EQ(CellAt(24, 2).ch, 0);
            EXPECT_EQ(CellAt(24, 10).ch, 0);
            EXPECT_EQ(CellAt(22, 1).fg, 2);
        }
    };
    h.keys.TypeAhead("x");  // discarded: the key must come after the line
    h.keys.Press("?");
    EXPECT_EQ(QuarterStart(game), Step::ContinueOrSave);
    EXPECT_EQ(closing, "          PRESS -C- TO CONTINUE         ");
    EXPECT_EQ(fg, 0);
    // The waiting "x" was dropped without counting as a read; the only read took "?", which also
    // shows that a key other than C is accepted.
    EXPECT_EQ(h.keys.reads, 1);
    game.con.Present();
    EXPECT_NE(Row(4).find("TRADER SUMMARY"), std::string::npos);  // the summary follows
}

}  // namespace
}  // namespace quandril
