/*
 * Types commands at the transaction prompt of a running turn and checks where each one leads. A
 * test sets up a position, queues its input with Type and its random draws with Quiet, and only
 * then calls RunTurns, which returns true if the turns ended and false if play stopped at a prompt
 * with the input used up. How far a command got is read from the draws taken, the count of
 * statements shown and the message in row 21. Loops call Cast for each case, because these counts
 * are compared as absolute numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

class CommandLineTest : public test::TurnTest {};

// Where a command continued, as the player and the draws show it.
enum class Outcome { Completed, Footer, Refused, TurnEnds, Chart };

// The defaults describe a command that changes nothing: no message, the 100 shares still held and
// no stake in the special investment.
struct CommandCase {
    std::string command;
    Outcome outcome;
    std::string message = "";  // row 21 of a refusal
    float aaaShares = 100;     // after the command, of 100 held
    float stake = 0;
};

TEST_F(CommandLineTest, EveryWordInItsPlaceInTheOrderOfTheRules) {
    const std::string qtr4 = ">>>NO IRA TRANSACTIONS UNTIL QTR 4<<< ";
    const std::string kBad = ">>>INCORRECT INPUT<<<";
    // A word counts in all capitals or all lower case, never mixed, so "Aaa" and "R/o" fail. A
    // trade needs at least seven characters: "AAA/B/" is refused, while "AAA/B/x" is accepted as a
    // purchase of 0 shares.
    const CommandCase cases[] = {
        {"e", Outcome::TurnEnds},
        {"", Outcome::TurnEnds},
        {"E", Outcome::Footer, kBad},
        {"AAA/B/10", Outcome::Completed, "", 110},
        {"aaa/b/10", Outcome::Completed, "", 110},
        {"AAA/s/10", Outcome::Completed, "", 90},
        {"aaa/S/10", Outcome::Completed, "", 90},
        {"AAA/B/x", Outcome::Completed, "", 100},  // a purchase of 0 shares
        {"Aaa/B/10", Outcome::Footer, kBad},
        {"aAA/B/10", Outcome::Footer, kBad},
        {"AAA/B/", Outcome::Footer, kBad},  // six characters
        {"AAA/X/10", Outcome::Footer, kBad},
        {"AAA-B-10", Outcome::Footer, kBad},
        {"ZZZ/B/10", Outcome::Footer, kBad},
        {"R/O", Outcome::Footer, ""},
        {"r/o", Outcome::Footer, ""},
        {"R/o", Outcome::Footer, kBad},
        {"F/a", Outcome::Footer, kBad},
        {"*", Outcome::Footer, kBad},
        {"!", Outcome::Footer, kBad},
        {"SPE/B/10", Outcome::Completed, "", 100, 10},
        {"spe/s/10", Outcome::Completed, "", 100, 10},  // the sell mark invests too
        {"Spe/B/10", Outcome::Footer, kBad},
        {"SPE/x/10", Outcome::Footer, kBad},
        {"IRA/B/10", Outcome::Refused, qtr4},
        {"ira/s/10", Outcome::Refused, qtr4},
        {"Ira/B/10", Outcome::Footer, kBad},
        {"BCT AAA", Outcome::Chart},
        {"bct/AAA", Outcome::Chart},
        {"BCTWXYZAAA", Outcome::Chart},
        {"BCT aaa", Outcome::Chart},
        {"Bct AAA", Outcome::Footer, kBad},
        {"BCT ZZZ", Outcome::Footer, kBad},
        {"BCT", Outcome::Footer, kBad},
        {"Help", Outcome::Footer, kBad},
        {"??", Outcome::Footer, kBad},
    };
    for (const auto& c : cases) {
        Cast(1);
        st().Shares(1, 1) = 100;
        // With kind 0 there is nothing on offer and the SPE rows would be refused, so an
        // investment is made available for every command.
        st().SpecialKind = 1;
        Type({c.command});
        // The chart takes a key of its own before the turn goes back to the prompt.
        if (c.outcome == Outcome::Chart) h.keys.Press("c");
        // One draw serves the valuation at the start of the turn and the other the one after a
        // completed command. Commands that are turned down leave the second unused.
        Quiet(2);
        const bool ended = RunTurns();
        const std::string& cmd = c.command;
        EXPECT_EQ(ended, c.outcome == Outcome::TurnEnds) << cmd;
        EXPECT_FLOAT_EQ(st().Shares(1, 1), c.aaaShares) << cmd;
        EXPECT_FLOAT_EQ(st().SpecialStake(1), c.stake) << cmd;
        if (ended) continue;
        switch (c.outcome) {
            case Outcome::Completed:
            case Outcome::Chart:
                // The two counters together tell the paths apart: a completed command values again
                // and shows a new statement (2 draws, 2 statements), the footer path shows one
                // without valuing (1 and 2), and a refusal does neither (1 and 1).
                EXPECT_EQ(h.random.taken, 2) << cmd;  // valued again
                EXPECT_FLOAT_EQ(st().StatementCount, 2) << cmd;
                EXPECT_EQ(Message(), Padded("")) << cmd;
                break;
            case Outcome::Footer:
                EXPECT_EQ(h.random.taken, 1) << cmd;  // no valuation
                EXPECT_FLOAT_EQ(st().StatementCount, 2) << cmd;
                EXPECT_EQ(Message(), Padded(c.message)) << cmd;
                break;
            case Outcome::Refused:
                EXPECT_EQ(h.random.taken, 1) << cmd;  // straight back to the prompt
                EXPECT_FLOAT_EQ(st().StatementCount, 1) << cmd;
                EXPECT_EQ(Message(), Padded(c.message)) << cmd;
                break;
            case Outcome::TurnEnds:
                break;
        }
        // The chart is gone by the end, as row 1 then holds the trader's heading again, so Seen
        // has to look back over earlier screens.
        EXPECT_EQ(Seen(1, "     BAR CHART FOR AAA  (STOCK A)"), c.outcome == Outcome::Chart) << cmd;
        EXPECT_EQ(Row(1).substr(0, 12), "TRADER 1(AX)") << cmd;
        // "*" sets the switch and is still answered as incorrect input, so the message alone does
        // not mean that nothing happened.
        EXPECT_EQ(st().SkipNewsReport, cmd == "*") << cmd;
    }
}

TEST_F(CommandLineTest, TheSwitchesHoldAcrossCommands) {
    Type({"*", "AAA/B/1", "!"});
    Quiet(2);
    RunTurns();
    EXPECT_FALSE(st().SkipNewsReport);
    const auto prompts = Prompts();
    // Three commands make four prompts: one before each, and the last where the input runs out.
    ASSERT_EQ(prompts.size(), 4u);
    // Index 20 is row 21, since the rows of a kept screen count from 0.
    EXPECT_EQ(prompts[1][20], Padded(">>>INCORRECT INPUT<<<"));
    EXPECT_EQ(Message(), Padded(">>>INCORRECT INPUT<<<"));
}

TEST_F(CommandLineTest, EnterEndsTheTurnOnlyWithinTheCreditLine) {
    // The debt must stay below the credit line: 199 against 200 ends the turn, exactly 200 does
    // not.
    struct Case {
        float cash;
        bool ends;
    };
    // Holdings make the total 1000, so the credit line is 200. Two traders,
    // so that no interest is charged at the start of the turn.
    const Case cases[] = {{-199, true}, {-200, false}, {-500, false}, {1000, true}};
    for (const auto& c : cases) {
        Cast(2);
        st().Cash(1) = c.cash;
        // A share of investment 10 is worth 0.10, so cash of -199 needs 11990 shares, worth 1199,
        // to bring the total to 1000.
        st().Shares(1, 10) = (1000 - c.cash) * 10;
        Type({""});
        Quiet(2);
        RunTurns();
        EXPECT_EQ(Seen(1, "TRADER 2"), c.ends) << c.cash;
        if (!c.ends) {
            EXPECT_EQ(Message(), Padded(">>>SELL ASSETS TO REDUCE DEBT<<<")) << c.cash;
            EXPECT_EQ(CellAt(21, 4).fg, 4) << c.cash;
            EXPECT_EQ(CellAt(20, 9).fg, 0) << c.cash;  // the counter in normal colours
            EXPECT_TRUE(st().LotWaiver) << c.cash;
            EXPECT_FLOAT_EQ(st().StatementCount, 2) << c.cash;
        }
    }
}

TEST_F(CommandLineTest, TheDebtWarningWaivesTheLotsForTheNextCommandOnly) {
    // The debt is 500 against holdings of 150 + 1350, a total of 1000 and a credit line of 200, so
    // the empty entry brings the warning.
    st().Cash(1) = -500;
    st().Shares(1, 7) = 5000;  // 150 of commercial real estate
    st().Shares(1, 10) = 13500;
    // Debt warning; a sale below the lot passes; the refresh ends the waiver.
    Type({"", "REC/S/100", "REC/S/100"});
    Quiet(2);
    RunTurns();
    // Only one of the two equal sales went through. Both are below the lot of 2500, so the first
    // passed on the waiver alone.
    EXPECT_FLOAT_EQ(st().Shares(1, 7), 4900);
    EXPECT_EQ(Message(), Padded("MIN>RER=1000 SHRS & MIN>REC=2500 SHRS"));
    EXPECT_FALSE(st().LotWaiver);
}

TEST_F(CommandLineTest, EveryRefusalOnRow21InItsColoursAndThenWhereTheTurnGoesOn) {
    struct Case {
        std::vector<std::string> commands;  // the last one is turned down
        std::function<void(GameState&)> setUp;
        std::string message;
        bool warning;  // red, then the footer; otherwise the colours in force and the prompt at once
    };
    const auto nothing = [](GameState&) {};
    // The positions sit just past a limit where they can: cash of 1000 and a credit line of 200
    // make 1200, one short of a fee of 1201. The second IRA command fails because the first has
    // used up the year's only one.
    const Case cases[] = {
        {{"xyz"}, nothing, ">>>INCORRECT INPUT<<<", true},
        {{""}, [](GameState& st) { st.Cash(1) = -300; st.Shares(1, 10) = 13000; },
         ">>>SELL ASSETS TO REDUCE DEBT<<<", true},
        {{"AAA/B/99999"}, nothing, ">>>NOT ENOUGH CASH FOR TRANSACTION<<<", false},
        {{"RER/B/10"}, nothing, "MIN>RER=1000 SHRS & MIN>REC=2500 SHRS", false},
        {{"F/A"}, [](GameState& st) { st.AdviceFee = 1201; }, ">>>NOT ENOUGH $ TO PAY F/A<<<", false},
        {{"SPE/B/1"}, [](GameState& st) { st.SpecialKind = 0; }, ">>NO SPECIAL INVESTMENTS AVAILABLE<<", false},
        {{"IRA/B/1"}, nothing, ">>>NO IRA TRANSACTIONS UNTIL QTR 4<<<", false},
        {{"IRA/B/1", "IRA/B/1"}, [](GameState& st) { st.Quarter = 4; }, ">>NO MORE IRA TRANSACTIONS THIS YEAR<<",
         false},
    };
    for (bool colour : {true, false}) {
        for (const auto& c : cases) {
            Cast(2, colour);  // no interest at the start of the turn
            c.setUp(st());
            for (const auto& command : c.commands) Type({command});
            Quiet(2);
            RunTurns();
            const std::string& what = c.message;
            const auto prompts = Prompts();
            ASSERT_FALSE(prompts.empty()) << what;
            EXPECT_EQ(prompts.back()[20], Padded(c.message)) << what;
            // On mono both kinds are white on black; on colour a warning is red
            // and a refusal keeps the panel's black on white.
            EXPECT_EQ(CellAt(21, 4).fg, colour ? (c.warning ? 4 : 0) : 7) << what;
            EXPECT_EQ(CellAt(21, 4).bg, colour ? 7 : 0) << what;
            // The footer counts each statement shown; after a refusal it does not run.
            const float footers = static_cast<float>(prompts.size()) - (c.warning ? 0.0f : 1.0f);
            // A warning has two prompts and two footers; a refusal as the first command has two
            // prompts and one footer. For the repeated IRA command it is three prompts and two
            // footers, as the first one completes.
            EXPECT_FLOAT_EQ(st().StatementCount, footers) << what;
            // The counter in row 20 runs one behind, so after two statements it reads "( 1 )".
            EXPECT_EQ(At(20, 8, 5), "( " + test::Num(footers - 1.0f) + " )") << what;
        }
    }
}

TEST_F(CommandLineTest, IncorrectInputOnMonochromeIsWhiteOnBlack) {
    Cast(1, false);
    Type({"xyz"});
    Quiet(1);
    RunTurns();
    EXPECT_EQ(Message(), Padded(">>>INCORRECT INPUT<<<"));
    EXPECT_EQ(CellAt(21, 4).fg, 7);
    EXPECT_EQ(CellAt(21, 4).bg, 0);
}

TEST_F(CommandLineTest, ABrokeTraderEndsTheTurnWithAnyInput) {
    // There are no holdings, so the total is below zero as well. A lone trader is charged interest
    // at the start of the turn, here 4 on a debt of 100, and the purchase is never carried out.
    st().Cash(1) = -100;
    Type({"AAA/B/10"});
    Quiet(1);
    EXPECT_TRUE(RunTurns());
    EXPECT_FLOAT_EQ(st().Shares(1, 1), 0);
    EXPECT_FLOAT_EQ(st().Cash(1), -104);  // only the interest of the turn
}

TEST_F(CommandLineTest, TheEntryClearsTheMessageRowsAndTheCreditLineFollowsTheTotal) {
    // The second entry buys 0 shares, so it completes without a message of its own and any text
    // left in row 21 would come from "xyz".
    Type({"xyz", "AAA/B/0"});
    Quiet(2);
    // Input is read only once RunTurns starts, so the position may still change here. The total is
    // 1000 + 500 = 1500, and a fifth of it is the credit line.
    st().Shares(1, 10) = 5000;  // total 1500
    RunTurns();
    EXPECT_EQ(Row(21), Padded(""));
    EXPECT_EQ(Row(22), Padded(""));
    EXPECT_FLOAT_EQ(st().CreditLine, 300);
}

}  // namespace
}  // namespace quandril
