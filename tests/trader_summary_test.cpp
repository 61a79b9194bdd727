#include <gtest/gtest.h>

#include "cycle/quarter_cycle.h"
#include "cycle/trader_summary.h"
#include "rules/valuation.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

using test::NumberEndsAt;

class TraderSummaryTest : public test::GameTest {
protected:
    TraderSummaryTest() { SetUpTraders(2); }

    // The summary as the quarter start shows it: on the revalued totals.
    void Show() {
        RevalueHoldingByHolding(st);
        ShowTraderSummary(game);
        game.con.Present();
    }
    GameState& st = game.st;
};

TEST_F(TraderSummaryTest, LayoutOfTwoTradersWithAbsentColumnsAtZero) {
    st.Year = 3;
    st.Quarter = 2;
    st.Shares(3, 1) = 5000;  // a row of an absent trader is never valued
    Show();
    for (int c = 1; c <= 40; ++c) {
        EXPECT_EQ(CellAt(2, c).ch, 205) << c;
        EXPECT_EQ(CellAt(21, c).ch, 205) << c;
    }
    EXPECT_EQ(Row(4), "    **TRADER SUMMARY  YR> 3  QTR> 2 **  ");
    EXPECT_EQ(Row(5), " INV   P/S    AX    BX                  ");
    // Rules in groups under INV, P/S and the four traders, code 0 between.
    for (int c = 2; c <= 39; ++c) {
        const bool gap = c >= 5 && (c - 5) % 7 < 2;
        EXPECT_EQ(CellAt(6, c).ch, gap ? 0 : 205) << c;
    }
    for (int c = 14; c <= 39; ++c) {
        const bool gap = c >= 19 && (c - 19) % 7 < 2;
        EXPECT_EQ(CellAt(19, c).ch, gap ? 0 : 205) << c;
    }
    EXPECT_EQ(CellAt(19, 13).ch, ' ');
    for (int c = 1; c <= 38; ++c) EXPECT_EQ(CellAt(17, c).ch, 0) << c;
    EXPECT_EQ(At(7, 2, 3), "AAA");
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 11, 100));
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 32, 0));
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 39, 0, false));
    EXPECT_EQ(At(18, 1, 9), " CASH    ");
    EXPECT_EQ(At(20, 1, 9), " CASH VAL");
    for (int row : {18, 20}) {
        EXPECT_TRUE(NumberEndsAt(h.display, row, 18, 1000));
        EXPECT_TRUE(NumberEndsAt(h.display, row, 25, 1000));
        EXPECT_TRUE(NumberEndsAt(h.display, row, 32, 0));
        EXPECT_TRUE(NumberEndsAt(h.display, row, 39, 0, false));
    }
    EXPECT_EQ(st.TotalAssets(3), 0);
}

TEST_F(TraderSummaryTest, HoldingsAreRoundedToThousandsAndRevalueTheTotals) {
    st.Price(1) = 33;
    st.Shares(1, 1) = 1500;  // 49.5 + 0.5 floored
    st.Shares(2, 1) = 1499;
    st.Shares(2, 10) = 4;    // 400 dollars: rounds to nothing
    st.Cash(1) = 200;
    st.TotalAssets(1) = 999;  // stale, replaced
    Show();
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 11, 33));
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 18, 50));
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 25, 49));
    EXPECT_TRUE(NumberEndsAt(h.display, 16, 25, 0));
    EXPECT_EQ(st.TotalAssets(1), 250);
    EXPECT_EQ(st.TotalAssets(2), 1049);
    EXPECT_TRUE(NumberEndsAt(h.display, 20, 18, 250));
    EXPECT_TRUE(NumberEndsAt(h.display, 20, 25, 1049));
}

// The quarter start charges the quarter's interest before its summary; the
// pass repeated after a save and the final summary charge none.
TEST_F(TraderSummaryTest, DebtInterestIsChargedBeforeTheQuartersSummaryOnly) {
    enum class Pass { Quarter, Repeated, Final };
    struct Case {
        float cash1, cash2;
        Pass pass;
        float after1, after2;
    };
    const Case cases[] = {
        {50, -100, Pass::Quarter, 50, -104},
        {-100, -50, Pass::Quarter, -104, -52},
        {-13, -12, Pass::Quarter, -14, -12},
        {-100, -50, Pass::Repeated, -100, -50},
        {-100, -50, Pass::Final, -100, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash1 << " " << c.cash2 << " " << static_cast<int>(c.pass));
        st.Year = 1;
        st.Quarter = 1;  // no year end, no tax
        st.Cash(1) = c.cash1;
        st.Cash(2) = c.cash2;
        if (c.pass == Pass::Final) {
            st.GameEnded = true;
            EXPECT_THROW(RunStep(game, Step::FinalSummary), GameHeld);
        } else {
            st.ReenteringQuarter = c.pass == Pass::Repeated;
            if (c.pass == Pass::Quarter) h.random.Add({0.9f});  // no offer
            h.keys.Press("c");                                   // past the board
            ASSERT_EQ(RunStep(game, Step::QuarterStart), Step::ContinueOrSave);
            game.con.Present();
        }
        EXPECT_EQ(st.Cash(1), c.after1);
        EXPECT_EQ(st.Cash(2), c.after2);
        EXPECT_TRUE(NumberEndsAt(h.display, 18, 25, c.after2));
    }
}

TEST_F(TraderSummaryTest, RowColoursAndControlMarks) {
    st.AnnualPct(3) = -1;
    st.AnnualPct(4) = 15;
    st.AnnualPct(5) = 14;
    st.ControlMark(2) = " 2";
    Show();
    EXPECT_EQ(CellAt(9, 2).fg, 4);
    EXPECT_EQ(CellAt(9, 39).fg, 4);
    // The fourth column ends in 39 with no blank after: column 40 keeps the
    // cleared screen's colours.
    EXPECT_EQ(CellAt(9, 40).fg, 0);
    EXPECT_EQ(CellAt(10, 2).fg, 2);
    EXPECT_EQ(CellAt(11, 2).fg, 0);
    EXPECT_EQ(CellAt(10, 11).bg, 7);
    EXPECT_EQ(At(8, 2, 4), "BBB2");
    for (int row = 7; row <= 11; ++row) {
        EXPECT_EQ(CellAt(row, 5).fg, 7) << row;  // white on blue
        EXPECT_EQ(CellAt(row, 5).bg, 1) << row;
    }
    EXPECT_EQ(At(7, 5, 1), " ");
    EXPECT_EQ(CellAt(12, 5).bg, 7);  // only the stocks carry a mark
    EXPECT_EQ(CellAt(18, 2).fg, 0);  // normal colours after the marks
    EXPECT_EQ(CellAt(18, 2).bg, 7);

    game.con.SchemeMonoNormal();
    Show();
    for (int r = 1; r <= 21; ++r)
        for (int c = 1; c <= 40; ++c) {
            ASSERT_EQ(CellAt(r, c).fg, 7) << r << "," << c;
            ASSERT_EQ(CellAt(r, c).bg, 0) << r << "," << c;
        }
    EXPECT_EQ(At(8, 5, 1), "2");
}

TEST_F(TraderSummaryTest, FinalFormShowsTheIraRowAndHoldsWithoutReadingKeys) {
    st.GameEnded = true;
    st.IraShares(1) = 2500;  // at 100: 250
    st.IraShares(2) = 1999;  // 199.9: truncated
    st.IraShares(3) = 5000;  // absent trader: never valued
    h.keys.Press("cS\r");
    EXPECT_THROW(RunStep(game, Step::FinalSummary), GameHeld);
    EXPECT_EQ(h.keys.reads, 0);
    EXPECT_EQ(h.keys.script.size(), 3u);
    EXPECT_EQ(At(17, 1, 4), " IRA");
    EXPECT_TRUE(NumberEndsAt(h.display, 17, 11, 100));
    EXPECT_TRUE(NumberEndsAt(h.display, 17, 18, 250));
    EXPECT_TRUE(NumberEndsAt(h.display, 17, 25, 199));
    EXPECT_TRUE(NumberEndsAt(h.display, 17, 32, 0));
    EXPECT_EQ(At(17, 38, 3), " 0 ");  // the fourth column keeps its blank in column 40
    EXPECT_EQ(Row(22), ">>>>>>>>>GAME OVER<<<<<<<<<" + std::string(13, ' '));
    EXPECT_EQ(At(18, 1, 9), " CASH    ");  // the whole summary stays up
}

TEST_F(TraderSummaryTest, ThePromptKeyChoosesTurnsSaveOrTheEnd) {
    struct Case {
        float year;
        int key;
        Step next;
    };
    const Case cases[] = {
        {1, 'c', Step::RunTraderTurns}, {1, 'C', Step::RunTraderTurns},  {1, 13, Step::RunTraderTurns},
        {1, 'x', Step::RunTraderTurns}, {1, 's', Step::SaveGame},        {15, 'S', Step::SaveGame},
        {16, 'S', Step::FinalEvaluation}, {16, 'c', Step::FinalEvaluation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.key);
        st.Year = c.year;
        // A key typed before the prompt is discarded, not taken as the answer.
        h.keys.TypeAhead(c.next == Step::SaveGame ? "c" : "s");
        h.keys.Press(c.key);
        EXPECT_EQ(ContinueOrSave(game), c.next);
        EXPECT_EQ(At(24, 1, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
    }
}

}  // namespace
}  // namespace quandril
