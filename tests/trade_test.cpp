#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;
using test::Place;

const std::string kNoCash = ">>>NOT ENOUGH CASH FOR TRANSACTION<<<";
const std::string kLots = "MIN>RER=1000 SHRS & MIN>REC=2500 SHRS";

// Two traders, so that no interest touches the cash at the start of the turn.
class TradeTest : public test::TurnTest {
protected:
    TradeTest() { Cast(2); }

    // Trader 1 with this cash and these holdings; the money market tops the
    // total up to 1000, so the credit line is 200.
    void Holding(float cash, std::initializer_list<std::pair<int, float>> holdings) {
        Cast(2);
        st().Cash(1) = cash;
        float value = cash;
        for (const auto& [k, shares] : holdings) {
            st().Shares(1, k) = shares;
            value += st().Price(k) * shares / 1000;
        }
        st().Shares(1, 10) += (1000 - value) * 10;
    }
    // One command that draws nothing of its own.
    void Trade(const std::string& command, float cash, std::initializer_list<std::pair<int, float>> holdings) {
        Holding(cash, holdings);
        Type({command});
        Quiet(2);
        RunTurns();
    }
    bool Completed() const { return h.random.taken == 2; }
};

TEST_F(TradeTest, PurchaseAndSaleAtTheFactors) {
    struct Case {
        std::string command;
        float cash, held;  // of BBB at 50
        float cashAfter, heldAfter;
    };
    const Case cases[] = {
        {"BBB/B/10", 500, 0, 499, 10},       // INT(507.5 / 1000 + 0.5) = 1
        {"BBB/S/10", 500, 10, 500, 0},       // INT(0.4925 + 500 + 0.5)
        {"BBB/S/500", 500, 100, 505, 0},     // more than held sells the holding
        {"BBB/s/A", 500, 100, 505, 0},       // "A" sells the holding
        {"BBB/S/a", 500, 0, 500, 0},         // nothing held: completes, changes nothing
        {"BBB/B/1000", 500, 0, 449, 1000},   // 50750 dollars
        {"BBB/b/-20.9", 500, 0, 499, 21},    // floor, then the sign dropped
    };
    for (const auto& c : cases) {
        Trade(c.command, c.cash, {{2, c.held}});
        EXPECT_TRUE(Completed()) << c.command;
        EXPECT_FLOAT_EQ(st().Cash(1), c.cashAfter) << c.command;
        EXPECT_FLOAT_EQ(st().Shares(1, 2), c.heldAfter) << c.command;
        EXPECT_EQ(Message(), Padded("")) << c.command;
    }
}

TEST_F(TradeTest, BuyingAllBorrowsUpToNineteenPercent) {
    struct Case {
        float cash;
        bool completes;
        float shares;  // of AAA at 100
    };
    const Case cases[] = {
        {1000, true, 11724},  // INT(1190 / 100 x 985.2217)
        {-195, true, 0},      // below 0: none, and 0 shares fit the credit line
        {-300, false, 0},     // none, and even 0 shares are beyond the credit line
    };
    for (const auto& c : cases) {
        Trade("AAA/B/A", c.cash, {});
        EXPECT_EQ(Completed(), c.completes) << c.cash;
        EXPECT_FLOAT_EQ(st().Shares(1, 1), c.shares) << c.cash;
        EXPECT_EQ(Message(), Padded(c.completes ? "" : kNoCash)) << c.cash;
    }
    Trade("AAA/B/A", 1000, {});
    EXPECT_FLOAT_EQ(st().Cash(1), -190);  // INT(1189.99 + 0.5)
}

TEST_F(TradeTest, CostUpToCashPlusCreditLine) {
    // Cash 100 and a total of 1000: 300 may be spent.
    Trade("AAA/B/2960", 100, {});  // INT(300.44 + 0.5) = 300
    EXPECT_TRUE(Completed());
    EXPECT_FLOAT_EQ(st().Cash(1), -200);
    EXPECT_FLOAT_EQ(st().Shares(1, 1), 2960);

    Trade("AAA/B/2961", 100, {});  // 301
    EXPECT_FALSE(Completed());
    EXPECT_EQ(Message(), Padded(kNoCash));
    EXPECT_FLOAT_EQ(st().Cash(1), 100);
    EXPECT_FLOAT_EQ(st().Shares(1, 1), 0);
    EXPECT_FLOAT_EQ(st().StatementCount, 1);
}

TEST_F(TradeTest, RealEstateTradesInLots) {
    struct Case {
        std::string command;
        bool completes;
    };
    const Case cases[] = {
        {"RER/B/999", false}, {"RER/B/1000", true}, {"rer/s/999", false}, {"RER/S/1000", true},
        {"REC/B/2499", false}, {"REC/B/2500", true}, {"REC/S/2499", false}, {"REC/S/A", true},
        {"RER/B/x", false},
    };
    for (const auto& c : cases) {
        Trade(c.command, 500, {{6, 3000}, {7, 3000}});
        EXPECT_EQ(Completed(), c.completes) << c.command;
        EXPECT_EQ(Message(), Padded(c.completes ? "" : kLots)) << c.command;
        if (!c.completes) {
            EXPECT_FLOAT_EQ(st().Shares(1, 6), 3000) << c.command;
            EXPECT_FLOAT_EQ(st().Shares(1, 7), 3000) << c.command;
            EXPECT_FLOAT_EQ(st().Cash(1), 500) << c.command;
        }
    }
}

TEST_F(TradeTest, TheRowIsRedrawnInItsColours) {
    Cast(2);
    st().Shares(1, 1) = 1000;
    st().AnnualPct(1) = -8;
    st().PctChange(1) = -2;
    Type({"AAA/S/990"});
    Quiet(2);
    RunTurns();
    // The shorter figures leave no digits of the longer ones behind.
    EXPECT_EQ(Row(4), Place({{2, "AAA"}, {8, " 100"}, {19, "10"}, {23, "$"}, {28, " 1"}, {33, "-2"}, {38, "-8"}}));
    EXPECT_EQ(CellAt(4, 20).fg, 4);
    EXPECT_EQ(CellAt(4, 29).fg, 4);
    EXPECT_EQ(CellAt(14, 2).fg, 0);  // the colours are restored after the row
    EXPECT_EQ(At(18, 14, 8), "$   1098");
}

TEST_F(TradeTest, AdviceExactlyAtTheFee) {
    // The fee is 5; the credit line is 200.
    Holding(-195, {});
    Type({"F/A"});
    Draws({0.99f, 0.0f, 0.0f, 0.99f});  // one tip, on investment 1
    RunTurns();
    EXPECT_EQ(h.random.taken, 4);
    EXPECT_FLOAT_EQ(st().Cash(1), -200);  // in debt beyond the fee

    Trade("f/a", -196, {});
    EXPECT_FALSE(Completed());
    EXPECT_EQ(Message(), Padded(">>>NOT ENOUGH $ TO PAY F/A<<<"));
    EXPECT_FLOAT_EQ(st().Cash(1), -196);
}

TEST_F(TradeTest, EveryAdviceCostsTheFeeAndDrawsFreshTipsFromTheTrends) {
    st().TrendDir(1) = 1;   // rising with a quarter to run: buy
    st().TrendLeft(1) = 1;
    st().TrendDir(2) = 1;   // rising but ending: sell
    st().TrendLeft(2) = 0;
    st().TrendDir(3) = -1;  // falling: sell
    st().TrendLeft(3) = 5;
    Type({"F/A", "F/A"});
    Draws({0.99f, 0.5f, 0.0f, 0.1f, 0.2f, 0.99f, 0.0f, 0.3f, 0.99f});
    RunTurns();
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1][15].substr(30), "Buy  AAA  ");
    EXPECT_EQ(prompts[1][16].substr(30), "Sell BBB  ");
    EXPECT_EQ(prompts[1][17].substr(30), "Sell CCC  ");
    EXPECT_EQ(prompts[1][18].substr(30), "          ");
    EXPECT_EQ(prompts[2][15].substr(30), "Sell DDD  ");
    // Only the rows of the new tips are written: the earlier ones stay.
    EXPECT_EQ(prompts[2][16].substr(30), "Sell BBB  ");
    EXPECT_EQ(prompts[2][17].substr(30), "Sell CCC  ");
    EXPECT_EQ(prompts[2][18].substr(30), "          ");
    EXPECT_FLOAT_EQ(st().Cash(1), 990);
    EXPECT_TRUE(h.random.draws.empty());
    EXPECT_EQ(h.random.taken, 9);
}

}  // namespace
}  // namespace quandril
