// The journal tells what happened from the state before and after each
// frame, and a trader's event from the statement's row that shows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/companion_panel.h"
#include "app/game_journal.h"
#include "data/reference_data.h"
#include "support/fixture.h"

namespace quandril {
namespace {

GameState TwoTraders() {
    GameState st;
    LoadReferenceData(st, test::TestReference{}.Text());
    st.TraderCount = 2;
    st.Year = 3;
    st.Quarter = 2;
    for (int t = 1; t <= 2; ++t) {
        st.Cash(t) = 1000;
        st.TraderName(t) = t == 1 ? "ALICE" : "BOB";
        st.TraderInitials(t) = t == 1 ? "AL" : "BO";
    }
    return st;
}

void WriteRow(Frame& f, int row, const std::string& text) {
    for (int col = 1; col <= kCols; ++col) {
        f.at(row, col).ch = static_cast<std::uint8_t>(col <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(col - 1)] : ' ');
    }
}

// One change between two frames and the entries it adds to the journal.
TEST(GameJournal, EachKindOfChangeBecomesItsEntry) {
    struct Case {
        const char* name;
        std::function<void(GameState&, Frame&)> change;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"a purchase", [](GameState& st, Frame&) { st.Shares(1, 2) += 300; st.Cash(1) -= 15; },
         {"ALICE BOUGHT 300 BBB AT $50"}},
        {"a sale", [](GameState& st, Frame&) { st.Shares(1, 1) = 0; }, {"ALICE SOLD 40 AAA AT $100"}},
        {"the IRA", [](GameState& st, Frame&) { st.IraShares(1) += 12; }, {"ALICE PUT 12 SHRS INTO THE IRA"}},
        {"a stake", [](GameState& st, Frame&) { st.SpecialStake(1) += 250; },
         {"ALICE STAKED $250000 IN SPECIAL TWO"}},
        {"a transfer", [](GameState& st, Frame&) { st.Cash(1) -= 100; st.Cash(2) += 100; },
         {"ALICE GAVE $100000 TO BOB"}},
        {"an event", [](GameState& st, Frame& f) { WriteRow(f, 22, "LOSS 12 $ 30000"); st.Cash(1) -= 30; st.StatementCount += 1; },
         {"ALICE: LOSS 12 $ 30000"}},
        {"a text on row 22 that is no event", [](GameState& st, Frame& f) { WriteRow(f, 22, "LOSS $ 3"); st.StatementCount += 1; },
         {}},
        {"the market step, the special open", [](GameState& st, Frame&) {
             st.TurnOf = 0;
             st.Price(1) = 104;
             st.Price(2) = 45;
             st.SpecialReturn = 1.5f;
         },
         {"NEWS YEAR 3 QTR 3: AAA +$4 BBB -$5 CCC +$0 DDD +$0 EEE +$0 RER +$0 REC +$0 GLD +$0 SLV +$0 MMK +$0",
          "SPECIAL TWO RETURNED 50%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState st = TwoTraders();
        st.Shares(1, 1) = 40;
        st.SpecialKind = 2;
        st.TurnOf = 1;
        Frame f;
        GameJournal journal;
        journal.Observe(st, f);
        ASSERT_EQ(journal.Entries().size(), 1u);
        EXPECT_EQ(journal.Entries()[0], "PLAY GOES ON IN YEAR 3 QTR 2");
        c.change(st, f);
        journal.Observe(st, f);
        const std::vector<std::string> added(journal.Entries().begin() + 1, journal.Entries().end());
        EXPECT_EQ(added, c.entries);
        // Nothing changed since: nothing more.
        journal.Observe(st, f);
        EXPECT_EQ(journal.Entries().size(), c.entries.size() + 1);
    }
}

// A journal told to keep so many entries keeps the newest of them.
TEST(GameJournal, KeptToAFewItKeepsTheNewest) {
    GameState st = TwoTraders();
    st.TurnOf = 1;
    Frame f;
    GameJournal journal;
    journal.KeepAtMost(2);
    journal.Observe(st, f);
    for (int n = 1; n <= 3; ++n) {
        st.IraShares(1) += static_cast<float>(n);
        journal.Observe(st, f);
    }
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"ALICE PUT 2 SHRS INTO THE IRA", "ALICE PUT 3 SHRS INTO THE IRA"}));
}

// An event stays on row 22 while the statement is valued again and again,
// and comes back with the statement after the help screen: one entry. The
// same text at a later valuation after another is a new event.
TEST(GameJournal, AnEventIsLoggedOnceHoweverLongItShows) {
    GameState st = TwoTraders();
    st.TurnOf = 2;
    Frame f;
    GameJournal journal;
    journal.Observe(st, f);
    WriteRow(f, 22, "WIN 3 $ 20000");
    st.StatementCount = 1;
    journal.Observe(st, f);
    st.StatementCount = 2;  // a valuation without an event
    journal.Observe(st, f);
    Frame help;
    WriteRow(help, 22, "HELP TEXT");
    journal.Observe(st, help);
    journal.Observe(st, f);  // the statement put back
    WriteRow(f, 22, "LOSS 14 $ 5000");
    st.StatementCount = 3;
    journal.Observe(st, f);
    WriteRow(f, 22, "WIN 3 $ 20000");
    st.StatementCount = 4;
    journal.Observe(st, f);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"PLAY GOES ON IN YEAR 3 QTR 2", "BOB: WIN 3 $ 20000",
                                                           "BOB: LOSS 14 $ 5000", "BOB: WIN 3 $ 20000"}));
}

// The turn of the year keeps what the tax left each trader; another game
// set up or loaded starts the journal again.
TEST(GameJournal, YearEndsAreKeptAndANewGameStartsAfresh) {
    GameState st = TwoTraders();
    Frame f;
    GameJournal journal;
    journal.Observe(st, f);
    st.Year = 4;
    st.Quarter = 1;
    st.LastYearAssets(1) = 1200;
    st.LastYearAssets(2) = 900;
    journal.Observe(st, f);
    ASSERT_EQ(journal.YearEnds().count(3), 1u);
    EXPECT_EQ(journal.YearEnds().at(3), (std::vector<float>{1200, 900}));

    st.TraderCount = 1;
    st.TraderName(1) = "CAROL";
    journal.Observe(st, f);
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"PLAY GOES ON IN YEAR 4 QTR 1"});
    EXPECT_TRUE(journal.YearEnds().empty());
}

}  // namespace
}  // namespace quandril
