/*
 * Types SPE commands into short turns and checks how far a trader may go into debt for a special
 * investment. Each case sets the cash and the total, queues the command, runs the turn and then
 * reads the message, the stake and the cash. The number of random values used tells whether the
 * command was completed.
 */
#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

class SpecialInvestmentTest : public test::TurnTest {};

TEST_F(SpecialInvestmentTest, StakesWithinAFifthOfWhatRemains) {
    struct Case {
        std::string command;
        float specialKind;
        float cash, total;
        bool completes;
        std::string message;
        float stake;
    };
    const std::string noOffer = ">>NO SPECIAL INVESTMENTS AVAILABLE<<";
    const std::string noCash = ">>>NOT ENOUGH CASH FOR TRANSACTION<<<";
    // The cash left may not be below minus a fifth of the total left. For 167 that is -67 against
    // -0.2 * 333 = -66.6, so it is refused. With cash -100 and total 500 a stake of 0 just passes;
    // with -101 even that fails.
    const Case cases[] = {
        {"SPE/B/166", 1, 100, 500, true, "", 166},  // 100 - 166 = -66 is not below -66.8
        {"SPE/B/167", 1, 100, 500, false, noCash, 0},
        {"SPE/B/-50", 1, 100, 500, true, "", 50},  // the sign is dropped
        {"SPE/S/0", 1, -100, 500, true, "", 0},    // nothing, but a completed command
        {"spe/b/A", 1, -100, 500, true, "", 0},    // "A" reads as 0
        {"SPE/B/0", 1, -101, 500, false, noCash, 0},
        {"SPE/B/10", 0, 100, 500, false, noOffer, 0},
        {"SPE/B/x", 0, 100, 500, false, noOffer, 0},
    };
    for (const auto& c : cases) {
        Cast(2);  // no interest at the start of the turn
        st().SpecialKind = c.specialKind;
        st().Cash(1) = c.cash;
        st().Shares(1, 10) = (c.total - c.cash) * 10;
        // The cases share one fixture, so the 166 staked in the first would otherwise carry over
        // into the next.
        st().SpecialStake(1) = 0;
        Type({c.command});
        Quiet(2);
        RunTurns();
        EXPECT_EQ(h.random.taken == 2, c.completes) << c.command;
        EXPECT_EQ(Message(), Padded(c.message)) << c.command;
        EXPECT_FLOAT_EQ(st().SpecialStake(1), c.stake) << c.command;
        EXPECT_FLOAT_EQ(st().Cash(1), c.cash - c.stake) << c.command;
        // The stake has left the total.
        if (c.completes) {
            EXPECT_FLOAT_EQ(st().TotalAssets(1), c.total - c.stake) << c.command;
        }
    }
}

TEST_F(SpecialInvestmentTest, StakesOfOneTurnAddUp) {
    Cast(2);
    st().SpecialKind = 3;
    // S adds to the stake just as B does: 100 + 50 = 150, which leaves 850 of 1000.
    Type({"SPE/B/100", "spe/s/50"});
    Quiet(3);
    RunTurns();
    EXPECT_FLOAT_EQ(st().SpecialStake(1), 150);
    EXPECT_FLOAT_EQ(st().Cash(1), 850);
}

}  // namespace
}  // namespace quandril
