/*
 * Plays trader turns from scripted commands and checks the statement screen they produce. A test
 * sets up the game state, queues commands with Type and random draws with Quiet, and lets RunTurns
 * play. State has to be set before RunTurns, because the first display values the holdings and
 * stores the total. The result is read from the last screen through Row, At and CellAt, or from
 * the screens at the successive command prompts through Prompts. Cash and totals are in thousands
 * of dollars, while share prices are in dollars.
 */
#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;
using test::Place;

class StatementTest : public test::TurnTest {};

// Code 205 is the double horizontal line of code page 437. The cast is needed because the value
// does not fit a signed char.
const std::string kDouble(1, static_cast<char>(205));
std::string Rule(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kDouble;
    return s;
}

// 15 shares at 100 dollars are 1500 dollars, shown as 2 thousand. With 1000 in cash the total is
// 1002, and the cash share of 99.8 percent is floored to 99.
TEST_F(StatementTest, LayoutOfTheFirstDisplay) {
    st().Shares(1, 1) = 15;
    st().PctChange(1) = 5;
    st().AnnualPct(1) = 20;
    st().PctChange(2) = -1;
    st().AnnualPct(2) = -4;
    st().SpecialKind = 1;
    Quiet(1);
    // False means that the keys ran out with the turn still open: no command was typed, so the
    // first display stays on the screen.
    EXPECT_FALSE(RunTurns());

    EXPECT_EQ(Row(1), Place({{1, "TRADER 1(AX)"}, {27, "YR> 1 QTR> 2"}}));
    EXPECT_EQ(Row(2), Padded(" INV   P/S    SHRS     VALUE   NPC  EAP"));
    EXPECT_EQ(Row(3), Place({{2, Rule(3)}, {7, Rule(5)}, {14, Rule(7)}, {23, Rule(7)}, {32, Rule(3)}, {37, Rule(3)}}));
    EXPECT_EQ(CellAt(3, 5).ch, 0);  // the gaps of the rule are code 0
    EXPECT_EQ(Row(4), Place({{2, "AAA"}, {8, " 100"}, {18, " 15"}, {23, "$"}, {28, " 2"}, {33, " 5"}, {37, " 20"}}));
    EXPECT_EQ(Row(5), Place({{2, "BBB"}, {9, " 50"}, {19, " 0"}, {23, "$"}, {28, " 0"}, {33, "-1"}, {38, "-4"}}));
    EXPECT_EQ(Row(13), Place({{2, "MMK"}, {8, " 100"}, {19, " 0"}, {23, "$"}, {28, " 0"}, {33, " 0"}, {38, " 0"}}));
    EXPECT_EQ(Row(14), Place({{1, " STOCKS"}, {14, "$"}, {20, " 2"}, {25, " 0"}, {28, "%"}, {31, "F/A"}, {35, "*SPE*"}}));
    EXPECT_EQ(Row(15), Place({{1, " REAL ESTATE"}, {14, "$"}, {20, " 0"}, {25, " 0"}, {28, "%"}, {31, "$ 5000"}}));
    EXPECT_EQ(Row(16), Place({{1, " MIN/PMT"}, {14, "$"}, {20, " 0"}, {25, " 0"}, {28, "%"}}));
    EXPECT_EQ(Row(17), Place({{1, " MONEY MKT"}, {14, "$"}, {20, " 0"}, {25, " 0"}, {28, "%"}}));
    EXPECT_EQ(Row(18), Place({{1, " CASH"}, {14, "$"}, {17, " 1000"}, {24, " 99"}, {28, "%"}}));
    EXPECT_EQ(Row(19), Place({{14, Rule(8)}}));
    EXPECT_EQ(Row(20), Place({{1, " TOTAL"}, {8, "( 0 )"}, {14, "$"}, {17, " 1002"}}));
    EXPECT_EQ(Row(23), Padded("ENTER TRANSACTION?(INV/B<>S/SHRS)"));
    EXPECT_EQ(Row(24), Padded("? "));
    EXPECT_FLOAT_EQ(st().TotalAssets(1), 1002);
    EXPECT_FLOAT_EQ(st().StatementCount, 1);
}

TEST_F(StatementTest, ColoursOnAColourMonitor) {
    st().AnnualPct(1) = 15;   // green from 15 on
    st().AnnualPct(2) = -1;   // red below 0
    st().AnnualPct(3) = 14;   // normal
    st().StockAvgChange = 4;  // green above 3.75
    st().RealEstateAvgChange = -1;
    // Between 0 and the green limit of 3.75, so this category keeps the normal colour.
    st().MetalsAvgChange = 3;
    st().SpecialKind = 2;
    Quiet(1);
    RunTurns();
    EXPECT_EQ(h.display.last.border, 1);
    EXPECT_EQ(CellAt(4, 2).fg, 2);
    EXPECT_EQ(CellAt(4, 38).fg, 2);
    EXPECT_EQ(CellAt(5, 2).fg, 4);
    EXPECT_EQ(CellAt(6, 2).fg, 0);
    EXPECT_EQ(CellAt(14, 2).fg, 2);
    EXPECT_EQ(CellAt(15, 2).fg, 4);
    EXPECT_EQ(CellAt(16, 2).fg, 0);
    EXPECT_EQ(CellAt(14, 31).fg, 0);  // F/A
    EXPECT_EQ(CellAt(14, 35).fg, 7);  // *SPE* white on green
    EXPECT_EQ(CellAt(14, 35).bg, 2);
    EXPECT_EQ(CellAt(20, 9).fg, 0);  // counter
    // No control marks are drawn here, so *SPE* is the one place in these 24 rows with another
    // background.
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 40; ++c)
            if (!(r == 14 && c >= 35 && c <= 39)) {
                ASSERT_EQ(CellAt(r, c).bg, 7) << r << "," << c;
            }
}

TEST_F(StatementTest, MonochromeIsWhiteOnBlackThroughout) {
    // The second argument chooses the monochrome monitor. The values set below would bring out
    // green and red on a colour one.
    Cast(1, false);
    st().AnnualPct(1) = 20;
    st().AnnualPct(2) = -4;
    st().StockAvgChange = 10;
    st().RealEstateAvgChange = -10;
    st().SpecialKind = 1;
    st().Quarter = 4;  // the IRA notice too
    Quiet(1);
    RunTurns();
    EXPECT_EQ(At(14, 35, 5), "*SPE*");
    EXPECT_EQ(h.display.last.border, 0);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 40; ++c) {
            ASSERT_EQ(CellAt(r, c).fg, 7) << r << "," << c;
            ASSERT_EQ(CellAt(r, c).bg, 0) << r << "," << c;
        }
}

// Half a thousand rounds up in each row, but the category adds the dollars first: 500 and 500 make
// 1, not 2. The total of 1001 takes the category's figure.
TEST_F(StatementTest, CategoriesRoundTheirOwnSumNotTheRows) {
    st().Shares(1, 1) = 5;   // 500 dollars: the row shows 1
    st().Shares(1, 2) = 10;  // 500 dollars: the row shows 1
    Quiet(1);
    RunTurns();
    EXPECT_EQ(At(4, 28, 2), " 1");
    EXPECT_EQ(At(5, 28, 2), " 1");
    EXPECT_EQ(At(14, 14, 8), "$      1");  // 1000 dollars of stocks in all
    EXPECT_FLOAT_EQ(st().TotalAssets(1), 1001);
}

TEST_F(StatementTest, PercentagesOfNegativeCashAndNoneOfABrokeTotal) {
    struct Case {
        float cash, mmkShares;
        std::string cashRow, mmkRow;
    };
    // The money market stands at 100 dollars a share, so 10000 shares show as 1000. A lone
    // trader's negative cash first grows by 4 percent: -1345 becomes -1398.8 and shows as -1399,
    // while -5 becomes -5.2 and still shows as -5.
    const Case cases[] = {
        // -0.5 percent floors to -1; the total is 995.
        {-5, 10000, Place({{1, " CASH"}, {14, "$"}, {20, "-5"}, {25, "-1"}, {28, "%"}}),
         Place({{1, " MONEY MKT"}, {14, "$"}, {17, " 1000"}, {23, " 100"}, {28, "%"}})},
        // A total of 0 or below: no percentage, so nothing runs into the figures.
        {-1, 5, Place({{1, " CASH"}, {14, "$"}, {20, "-1"}}), Place({{1, " MONEY MKT"}, {14, "$"}, {20, " 1"}})},
        // -1345 with the quarter's interest; its share would have read -139900.
        {-1345, 0, Place({{1, " CASH"}, {14, "$"}, {17, "-1399"}}), Place({{1, " MONEY MKT"}, {14, "$"}, {20, " 0"}})},
    };
    for (const auto& c : cases) {
        Cast(1);
        st().Cash(1) = c.cash;
        st().Shares(1, 10) = c.mmkShares;
        Quiet(1);
        RunTurns();
        EXPECT_EQ(Row(18), c.cashRow) << c.cash;
        EXPECT_EQ(Row(17), c.mmkRow) << c.cash;
    }
}

// One turn's setting and the two notice rows expected from it. Row 21 is shared by the tax and
// broke notices, row 22 belongs to the IRA notice, and an empty string stands for a blank row.
struct NoticeCase {
    float year, quarter;
    bool broke;
    float iraShares;
    std::string row21, row22;
};

TEST_F(StatementTest, NoticesAndTheirConditions) {
    const std::string broke = "       ***YOU'RE BROKE***              ";
    const std::string tax = ">>>YOU PAID A $ 15000 TAX BILL<<<";
    // The tax notice needs quarter 1 of a year after the first. The IRA notice needs quarter 4 and
    // a trader who is not broke, as the last case shows.
    const NoticeCase cases[] = {
        {2, 1, false, 0, tax, ""},
        {1, 1, false, 0, "", ""},
        {2, 2, false, 0, "", ""},
        {2, 1, true, 0, tax, ""},  // the tax bill overwrites the broke notice
        {3, 3, true, 0, broke, ""},
        {1, 4, false, 0, "", ">>>IRA=  0  SHRS  VAL= $ 0 <<<"},
        {1, 4, false, 1234, "", ">>>IRA=  1234  SHRS  VAL= $ 123 <<<"},
        {1, 4, true, 1234, broke, ""},
    };
    for (const auto& c : cases) {
        // Screens, keys and draws outlast a case, so they are emptied before the next turn is set
        // up.
        waits.clear();
        h.keys.script.clear();
        h.random.draws.clear();
        Cast(1);
        st().Year = c.year;
        st().Quarter = c.quarter;
        // Held in thousands: 15 prints as $ 15000.
        st().TaxPaid(1) = 15;
        st().IraShares(1) = c.iraShares;
        // There are no other holdings to make up for it, so the total falls below 0.
        if (c.broke) st().Cash(1) = -100;
        Quiet(1);
        RunTurns();
        const std::string label = std::to_string(c.year) + "/" + std::to_string(c.quarter);
        EXPECT_EQ(Row(21), Padded(c.row21)) << label;
        EXPECT_EQ(Row(22), Padded(c.row22)) << label;
        if (!c.row22.empty()) {
            EXPECT_EQ(CellAt(22, 4).fg, 2) << label;
        }
        if (!c.row21.empty()) {
            EXPECT_EQ(CellAt(21, 10).fg, 4) << label;
        }
    }
}

TEST_F(StatementTest, TaxBillOnlyOnTheFirstDisplayOfTheTurn) {
    st().Year = 2;
    st().Quarter = 1;
    st().TaxPaid(1) = 15;
    // Buying 0 shares brings a second display without changing the holdings.
    Type({"AAA/B/0"});
    Quiet(2);
    RunTurns();
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    // Prompts counts screens and rows from 0, so index 20 is screen row 21.
    EXPECT_EQ(prompts[0][20], Padded(">>>YOU PAID A $ 15000 TAX BILL<<<"));
    EXPECT_EQ(prompts[1][20], Padded(""));
}

TEST_F(StatementTest, CounterGrowsWithEveryFooterButNotWithRefusals) {
    Type({"xx", "IRA/B/1", "R/O", "AAA/B/0"});
    Quiet(2);
    RunTurns();
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 5u);
    // A footer prints the count and then raises it, so four footers show 0 to 3 and leave 4. The
    // unknown "xx" gets a new footer; the refused IRA command does not, and its prompt still shows
    // 1.
    const char* counters[] = {"( 0 )", "( 1 )", "( 1 )", "( 2 )", "( 3 )"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(prompts[i][19].substr(7, 5), counters[i]) << i;
    EXPECT_FLOAT_EQ(st().StatementCount, 4);
    EXPECT_EQ(h.random.taken, 2);  // only the first display and the purchase valued
}

TEST_F(StatementTest, ControlMarksNeedAStrictMajorityAndTheMinimum) {
    Cast(2);
    // A mark needs more than half of all shares held, and at least the minimum. Stock n stands in
    // row n + 3, with the mark in column 5 right after its code.
    st().Shares(1, 1) = 600;  // against 400: trader 1
    st().Shares(2, 1) = 400;
    st().Shares(1, 2) = 500;  // half each: nobody
    st().Shares(2, 2) = 500;
    st().Shares(2, 3) = 600;  // alone and above the minimum: trader 2
    st().Shares(1, 4) = 400;  // alone but below the minimum of 500
    st().Shares(3, 5) = 900;  // rows of traders out of the game still count as others
    // 800 is above the minimum but less than half of the 1700 held, since the 900 of row 3 count
    // too.
    st().Shares(1, 5) = 800;
    Type({"R/O"});
    Quiet(1);
    RunTurns();
    EXPECT_EQ(At(4, 2, 4), "AAA1");
    EXPECT_EQ(At(5, 2, 4), "BBB ");
    EXPECT_EQ(At(6, 2, 4), "CCC2");
    EXPECT_EQ(At(7, 2, 4), "DDD ");
    EXPECT_EQ(At(8, 2, 4), "EEE ");
    EXPECT_EQ(st().ControlMark(1), " 1");
    EXPECT_EQ(st().ControlMark(3), " 2");
    EXPECT_EQ(st().ControlMark(2), " ");
    EXPECT_EQ(CellAt(4, 5).fg, 7);
    EXPECT_EQ(CellAt(4, 5).bg, 1);
    // The mark's blue background covers its own cell and not the code before it.
    EXPECT_EQ(CellAt(4, 4).bg, 7);
    EXPECT_EQ(Message(), Padded(""));
    EXPECT_EQ(h.random.taken, 1);  // straight to the footer: no valuation
}

// A trade's row is written from the column after the code on: the mark of
// the stock traded goes, those of the others stay.
TEST_F(StatementTest, ATradeRedrawsItsRowOverTheControlMark) {
    // R/O puts marks on both stocks, then a purchase of 0 shares redraws the first row alone. The
    // second prompt shows the screen before the trade, the last screen the one after it.
    Cast(2);
    st().Shares(1, 1) = 600;
    st().Shares(1, 2) = 600;
    st().AnnualPct(1) = -3;  // the row in red
    Type({"R/O", "AAA/B/0"});
    Quiet(2);
    RunTurns();
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1][3].substr(1, 4), "AAA1");
    EXPECT_EQ(At(4, 2, 4), "AAA ");
    EXPECT_EQ(CellAt(4, 5).bg, 7) << "in the row's colours, not the mark's";
    EXPECT_EQ(CellAt(4, 5).fg, CellAt(4, 2).fg);
    EXPECT_EQ(At(5, 2, 4), "BBB1");
    EXPECT_EQ(Row(4), Place({{2, "AAA"}, {8, " 100"}, {17, " 600"}, {23, "$"}, {27, " 60"}, {33, " 0"}, {38, "-3"}}));
}

TEST_F(StatementTest, BrokeTradersAreSkippedOnlyInGamesOfTwoOrMore) {
    Cast(2);
    // The skip goes by this stored total; the trader's cash and shares are left as they were
    // dealt.
    st().TotalAssets(1) = 0;  // as the summary stored it
    Type({""});
    Quiet(1);
    EXPECT_TRUE(RunTurns());
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0][0].substr(0, 12), "TRADER 2(BX)");

    // A lone trader keeps the turn, however broke.
    waits.clear();
    Cast(1);
    st().TotalAssets(1) = 0;
    // The display works out the total anew, so the cash has to go as well for the broke notice to
    // appear.
    st().Cash(1) = 0;
    Type({""});
    Quiet(1);
    EXPECT_TRUE(RunTurns());
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0][20], Padded("       ***YOU'RE BROKE***"));
}

TEST_F(StatementTest, OnlyALoneTraderPaysInterestAtTheStartOfTheTurn) {
    st().Cash(1) = -100;
    // Worth 1000 thousand, which keeps the trader solvent despite the negative cash.
    st().Shares(1, 10) = 10000;
    Type({""});
    Quiet(1);
    RunTurns();
    // 4 percent on the 100 owed.
    EXPECT_FLOAT_EQ(st().Cash(1), -104);

    Cast(2);
    st().Cash(1) = -100;
    st().Shares(1, 10) = 10000;
    Type({"", ""});
    Quiet(2);
    EXPECT_TRUE(RunTurns());
    EXPECT_FLOAT_EQ(st().Cash(1), -100);
}

TEST_F(StatementTest, EveryTurnStartsWithClearedCounters) {
    Cast(2);
    st().Quarter = 4;
    // The empty command ends trader 1's turn. None follows trader 2's purchase, so the run stops
    // at that trader's prompt and leaves their screen to be checked.
    Type({"IRA/B/1", "", "IRA/B/1"});
    // A first display and a purchase for both traders, at one draw a valuation.
    Quiet(4);
    RunTurns();
    // Trader 2's IRA command is their first of the turn: it completes.
    EXPECT_FLOAT_EQ(st().IraShares(1), 1);
    EXPECT_FLOAT_EQ(st().IraShares(2), 1);
    // The second footer of trader 2's own turn; a count carried over from trader 1 would stand
    // higher.
    EXPECT_EQ(Row(20).substr(7, 5), "( 1 )");
}

}  // namespace
}  // namespace quandril
