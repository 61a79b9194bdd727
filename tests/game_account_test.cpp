// The account printed after a finished game.
#include <gtest/gtest.h>

#include "app/game_account.h"
#include "rules/computer_traders.h"

namespace quandril {
namespace {

// Builds the state of a game that has ended, with the traders numbered from 1 in the order given,
// so the first pair becomes trader 1. The tests rely on that order when they list places and
// yearly totals.
GameState Finished(std::vector<std::pair<std::string, float>> traders) {
    GameState st;
    st.TraderCount = static_cast<int>(traders.size());
    st.GameEnded = true;
    for (int t = 1; t <= st.TraderCount; ++t) {
        st.TraderName(t) = traders[static_cast<std::size_t>(t - 1)].first;
        // Totals are held in thousands of dollars: 12000.5 is printed as $12,000,500.
        st.TotalAssets(t) = traders[static_cast<std::size_t>(t - 1)].second;
    }
    return st;
}

TEST(GameAccount, RanksTabulatesTheYearsAndSaysTheObjectiveAndThePlaces) {
    const GameState st = Finished({{"ALICE", 9000}, {"BOB", 12000.5f}, {"CAROL", 9000}});
    // Each year maps to one total per trader, in trader order and again in thousands. The account
    // adds the "final" row from TotalAssets, not from this map.
    const std::map<int, std::vector<float>> years = {{14, {1500, 2000, 900}}, {15, {8000, 11000, 8500}}};
    // Places also go by trader number, not by rank: ALICE 3, BOB 1, and CAROL 0, which prints as
    // not among the 20 best.
    EXPECT_EQ(GameAccount(st, years, {{3, 1, 0}, ""}),
              "Quandril: the game is over.\n"
              "\n"
              "Final ranking\n"
              "  1  BOB              $12,000,500\n"
              "  2  ALICE             $9,000,000\n"  // of equals the first named first
              "  3  CAROL             $9,000,000\n"
              "\n"
              "Total assets at the end of each year, after tax\n"
              "  Year         ALICE           BOB         CAROL\n"
              "    14    $1,500,000    $2,000,000      $900,000\n"
              "    15    $8,000,000   $11,000,000    $8,500,000\n"
              " final    $9,000,000   $12,000,500    $9,000,000\n"
              "\n"
              "The objective, more than $10,000,000: met by BOB; not met by ALICE and CAROL.\n"
              "Hall of fame: ALICE 3rd of the 20 best, BOB 1st of the 20 best and CAROL not among the 20 best.\n");
}

// A computer trader's place is in the computer traders' own list.
TEST(GameAccount, AComputerTradersPlaceIsAmongComputers) {
    GameState st = Finished({{"ALICE", 900}, {"", 3000}});
    // The levels must be set before the naming, which starts at trader 2 and replaces the empty
    // name above with "COMPUTER 1 (HARD)".
    st.ComputerTraders = {ComputerLevel::Hard};
    NameComputerTraders(st, 2);
    const std::string account = GameAccount(st, {}, {{4, 1}, ""});
    EXPECT_NE(account.find("\nHall of fame: ALICE 4th of the 20 best and COMPUTER 1 (HARD) 1st of the 20 best computer traders.\n"),
              std::string::npos)
        << account;
}

TEST(GameAccount, ALoneTrader) {
    struct Case {
        float total;
        FamePlaces fame;
        const char* objective;
        const char* fameLine;
    };
    // With no place to give, the text in the second field becomes the hall of fame line, and the
    // account adds the full stop.
    for (const Case& c : {Case{10000, {{12}, ""}, "not met.", "12th of the 20 best."},  // exactly $10 million is not enough
                          Case{10001, {{}, "a replayed game is not entered again"}, "met.",
                           "a replayed game is not entered again."}}) {
        SCOPED_TRACE(c.total);
        const std::string account = GameAccount(Finished({{"ZOE", c.total}}), {}, c.fame);
        // The newlines at both ends pin the whole line, so a name after "met" would fail: a lone
        // trader is not named here.
        EXPECT_NE(account.find(std::string("\nThe objective, more than $10,000,000: ") + c.objective + "\n"), std::string::npos)
            << account;
        EXPECT_NE(account.find(std::string("\nHall of fame: ") + c.fameLine + "\n"), std::string::npos) << account;
    }
}

}  // namespace
}  // namespace quandril
