/*
 * Follows a special offer through a quarter. QuarterStart prints the outcome of the open offer
 * from SpecialKind and SpecialReturn, plays its tune, and then draws the next offer, which
 * overwrites SpecialKind. At the quarter's end MarketStep resolves the offer: it sets the new
 * factor and pays the stakes into cash. Random numbers are queued in h.random in the order the
 * game takes them, so a changed number or order of draws breaks these tests.
 */
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "console/sounds.h"
#include "cycle/quarter_cycle.h"
#include "cycle/special_offer.h"
#include "rules/special.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

using Tunes = std::vector<std::string>;

class SpecialOfferTest : public test::GameTest {
protected:
    SpecialOfferTest() { SetUpTraders(1); }

    // A failed ASSERT here leaves only this helper, not the calling test. Present comes last so
    // that At, Row and CellAt read the screen just drawn.
    void LoneQuarterStart() {
        ASSERT_EQ(QuarterStart(game), Step::ContinueOrSave);
        game.con.Present();
    }
};

TEST_F(SpecialOfferTest, OutcomeLineColourAndTuneFollowTheFactor) {
    struct Case {
        float kind, factor;
        const char* percent;
        int fg;
        Tunes tunes;
    };
    // The percentage is the factor less 1, floored: 1.75 gives 75, and 0.999 gives -0.1 and so -1.
    // Figures of 0 or more carry a blank in the sign's place.
    const Case cases[] = {
        {4, 1.75f, " 75", 2, {kGoodNewsTune}},
        {1, 0.0f, "-100", 4, {kBadNewsTune}},
        {2, 1.1f, " 10", 2, {}},
        {3, 0.999f, "-1", 4, {kBadNewsTune}},
        {2, 1.2f, " 20", 2, {}},  // exactly 1.2 plays nothing
        {2, 1.21f, " 21", 2, {kGoodNewsTune}},
        {1, 1.0f, " 0", 0, {}},  // a factor of 1 keeps the normal colours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        h.speaker.calls.clear();
        game.st.SpecialKind = c.kind;
        game.st.SpecialReturn = c.factor;
        // 0.9 is above the 0.25 limit, so no new offer opens and a single draw is enough.
        h.random.Add({0.9f});
        LoneQuarterStart();
        EXPECT_EQ(At(2, 1, 9), std::string(9, ' '));
        // 31 columns remain from column 10. The label takes 15 and the percent sign with its blank
        // 2, so " 75" leaves 11 blanks.
        EXPECT_EQ(At(2, 10, 40 - 9), "SPE RETURNED   " + std::string(c.percent) + " %" +
                                         std::string(40 - 9 - 15 - std::string(c.percent).size() - 2, ' '));
        EXPECT_EQ(CellAt(2, 10).fg, c.fg);
        EXPECT_EQ(CellAt(2, 10).bg, 7);
        EXPECT_EQ(CellAt(3, 2).fg, 0);  // normal colours from the rule on
        EXPECT_EQ(h.speaker.Tunes(), c.tunes);
        EXPECT_EQ(game.st.SpecialKind, 0.0f);  // reset by the offer draw
    }
}

TEST_F(SpecialOfferTest, MonochromeShowsTheOutcomeUncolouredButStillPlaysTheTune) {
    game.con.SchemeMonoNormal();
    game.st.SpecialKind = 1;
    game.st.SpecialReturn = 0;
    h.random.Add({0.9f});
    LoneQuarterStart();
    EXPECT_EQ(At(2, 10, 20), "SPE RETURNED   -100 ");
    EXPECT_EQ(CellAt(2, 10).fg, 7);
    EXPECT_EQ(CellAt(2, 10).bg, 0);
    EXPECT_EQ(h.speaker.Tunes(), Tunes{kBadNewsTune});
}

// The kind alone decides: a factor of 3 would otherwise print as 200 percent.
TEST_F(SpecialOfferTest, WithoutAnOpenOfferThereIsNoOutcomeLineAndNoTune) {
    game.st.SpecialKind = 0;
    game.st.SpecialReturn = 3;  // left from an earlier offer
    h.random.Add({0.9f});
    LoneQuarterStart();
    EXPECT_EQ(Row(2), std::string(40, ' '));
    EXPECT_TRUE(h.speaker.Tunes().empty());
}

TEST_F(SpecialOfferTest, OfferDrawsAKindAtOneInFour) {
    struct Case {
        float r, rKind, kind;
        const char* line;
        long draws;
    };
    // A first draw of up to 0.25 opens an offer. The second picks the kind as the floor of four
    // times the draw, plus 1: 0.5 gives 3, 0.99 gives 4.
    const Case cases[] = {
        {0.25f, 0.0f, 1, "SPEC INV OPPORTUNITY: SPECIAL ONE", 2},
        {0.0f, 0.99f, 4, "SPEC INV OPPORTUNITY: SPECIAL FOUR", 2},
        {0.1f, 0.5f, 3, "SPEC INV OPPORTUNITY: SPECIAL THREE", 2},
        {0.2501f, 0.0f, 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        // A case without an offer leaves its second draw in the queue, where a later case would
        // take it.
        h.random.draws.clear();
        h.random.taken = 0;
        h.random.Add({c.r, c.rKind});
        LoneQuarterStart();
        EXPECT_EQ(game.st.SpecialKind, c.kind);
        EXPECT_EQ(h.random.taken, c.draws);
        EXPECT_EQ(Row(22), std::string(c.line) + std::string(40 - std::string(c.line).size(), ' '));
        if (c.kind > 0) {
            EXPECT_EQ(CellAt(22, 1).fg, 2);
            EXPECT_EQ(CellAt(22, 1).bg, 7);
        }
    }
}

TEST_F(SpecialOfferTest, ResolveDrawsTheFactorThenTheLossTestAndPaysTheStakes) {
    struct Case {
        float kind, r1, r2, stake, factor, paid;
    };
    // For kind 4 the factor is 0.75 plus twice the first draw, so 0.5 gives 1.75. A second draw
    // under the kind's loss limit, 0.15 for kind 4, turns the factor into 0.
    const Case cases[] = {
        {4, 0.5f, 0.9f, 100, 1.75f, 175},
        {4, 0.5f, 0.15f, 100, 1.75f, 175},  // the loss test is strict
        {4, 0.5f, 0.1499f, 100, 0, 0},
        {1, 0.5f, 0.4f, 100, 0, 0},
        {1, 0.5f, 0.45f, 100, 2.5f, 250},
        {2, 0.0f, 0.9f, 100, 0.25f, 25},
        {4, 0.325f, 0.9f, 1, 1.4f, 1},  // 1.4 + 0.5 floored
        {4, 0.425f, 0.9f, 1, 1.6f, 2},
    };
    game.st.TraderCount = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.r1 << " " << c.r2);
        game.st.SpecialKind = c.kind;
        game.st.Cash(1) = 500;
        game.st.Cash(2) = 500;
        game.st.SpecialStake(1) = c.stake;
        game.st.SpecialStake(2) = 0;
        h.random.taken = 0;
        h.random.Add({c.r1, c.r2});
        ResolveSpecial(game.st, game.random());
        // Both draws are taken even when the stake is lost, so later draws keep their places.
        EXPECT_EQ(h.random.taken, 2);
        EXPECT_FLOAT_EQ(game.st.SpecialReturn, c.factor);
        EXPECT_EQ(game.st.Cash(1), 500 + c.paid);
        EXPECT_EQ(game.st.Cash(2), 500);  // nothing staked, nothing paid
    }
}

TEST_F(SpecialOfferTest, AStakeIsPaidAtTheQuarterEndAndAnnouncedAtTheNextStart) {
    game.st.SkipNewsReport = true;
    h.random.Add({0.1f, 0.99f});  // kind 4 on offer
    LoneQuarterStart();
    ASSERT_EQ(game.st.SpecialKind, 4.0f);
    game.st.Cash(1) = 900;  // the stake as the command takes it
    game.st.SpecialStake(1) = 100;

    test::AddDraws(h.random, 30, 0.5f);  // ten new trends
    h.random.Add({0.5f, 0.9f});          // factor 1.75, no loss
    EXPECT_EQ(MarketStep(game), Step::QuarterStart);
    // 900 plus 100 times 1.75.
    EXPECT_EQ(game.st.Cash(1), 1075);
    EXPECT_EQ(game.st.SpecialStake(1), 0);
    // The market step took exactly the 32 queued draws, the trends' before the special's.
    EXPECT_TRUE(h.random.draws.empty());

    h.random.Add({0.9f});
    LoneQuarterStart();
    EXPECT_EQ(At(2, 10, 20), "SPE RETURNED    75 %");
    EXPECT_EQ(CellAt(2, 12).fg, 2);
    EXPECT_EQ(h.speaker.Tunes(), Tunes{kGoodNewsTune});
}

TEST_F(SpecialOfferTest, AQuarterWithoutAnOfferDrawsNoFactor) {
    game.st.SkipNewsReport = true;
    h.random.Add({0.9f});
    LoneQuarterStart();
    EXPECT_EQ(Row(22), std::string(40, ' '));
    game.st.SpecialReturn = 2;  // the factor of an earlier offer stays as it was
    // Exactly the trends' share of draws, with nothing left over for a factor.
    test::AddDraws(h.random, 30, 0.5f);
    MarketStep(game);  // a factor draw would run out of draws
    EXPECT_EQ(game.st.SpecialReturn, 2.0f);
    h.random.Add({0.9f});
    LoneQuarterStart();
    EXPECT_EQ(Row(2), std::string(40, ' '));
    EXPECT_TRUE(h.speaker.Tunes().empty());
}

}  // namespace
}  // namespace quandril
