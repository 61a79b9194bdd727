/*
 * Checks how a typed line is split into its parts, without a game or a screen. ParseQuantity turns
 * the text after the trade mark into a whole, non-negative count, and ParseCommand cuts out word,
 * side, quantity and chart code by position alone. It does not judge whether they make a valid
 * command.
 */
#include "transactions/command.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quandril {
namespace {

TEST(ParseQuantity, FloorThenTheSignDropped) {
    // The order matters for negative fractions: -2.5 is floored to -3 and gives 3, where dropping
    // the sign first would give 2. Blanks are skipped (" 1 2" is 12), and reading stops at the
    // first character that fits no number ("12x9" is 12).
    struct Case {
        std::string quantity;
        float count;
    };
    const Case cases[] = {
        {"100", 100}, {"2.7", 2}, {"-5", 5}, {"x", 0}, {"-2.5", 3}, {"", 0}, {" 1 2", 12}, {"12x9", 12},
        {"1E3", 1000}, {"2.5e1", 25}, {".5", 0}, {"-.5", 1}, {"+7", 7}, {"a", 0}, {"1e", 1},
        // No count in a float: infinite, or past the last exact whole number.
        {"9E99", 0}, {"-9E99", 0}, {"16777216", 16777216}, {"2E7", 0}, {"9E38", 0},
    };
    for (const auto& c : cases) {
        // The quantity begins at the seventh character, so any six-character start would do here.
        const float q = ParseQuantity("AAA/B/" + c.quantity);
        EXPECT_FLOAT_EQ(q, c.count) << c.quantity;
        EXPECT_TRUE(std::isfinite(q)) << c.quantity;
    }
    EXPECT_FLOAT_EQ(ParseQuantityFrom("-250", 0), 250);
    EXPECT_FLOAT_EQ(ParseQuantityFrom("e", 0), 0);
}

TEST(ParseCommand, EachPartFromItsPlace) {
    using S = TradeSide;
    // The word is the first three characters and the chart code the last three, or the whole text
    // if it is shorter, so the two may overlap. An "all" leaves the quantity at 0, and a quantity
    // is read even when no side was recognised.
    struct Case {
        std::string text;
        std::string word;
        TradeSide side;
        bool all;
        float quantity;
        std::string chartCode;
        bool endWord;
    };
    const Case cases[] = {
        {"ZEN/B/100", "ZEN", S::Buy, false, 100, "100", false},
        {"zen/b/5", "zen", S::Buy, false, 5, "b/5", false},
        {"ZEN/S/A", "ZEN", S::Sell, true, 0, "S/A", false},
        {"zen/s/all", "zen", S::Sell, true, 0, "all", false},
        {"ZEN/B/a12", "ZEN", S::Buy, true, 0, "a12", false},
        {"ZEN/B/12a", "ZEN", S::Buy, false, 12, "12a", false},  // "all" only from the seventh character
        {"ZEN/X/10", "ZEN", S::None, false, 10, "/10", false},
        {"ZEN-B-10", "ZEN", S::None, false, 10, "-10", false},
        {"ZEN/B/", "ZEN", S::Buy, false, 0, "/B/", false},  // a mark, but no command: too short
        {"BCT ORB", "BCT", S::None, false, 0, "ORB", false},
        {"bctWXYZorb", "bct", S::None, false, 0, "orb", false},
        {"e", "e", S::None, false, 0, "e", true},
        {"E", "E", S::None, false, 0, "E", false},  // the end word is lower case only
        {"R/O", "R/O", S::None, false, 0, "R/O", false},
        {"$", "$", S::None, false, 0, "$", false},
        {"", "", S::None, false, 0, "", false},
    };
    for (const auto& c : cases) {
        const Command got = ParseCommand(c.text);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.word, c.word) << c.text;
        EXPECT_EQ(got.side, c.side) << c.text;
        EXPECT_EQ(got.all, c.all) << c.text;
        EXPECT_FLOAT_EQ(got.quantity, c.quantity) << c.text;
        EXPECT_EQ(got.chartCode, c.chartCode) << c.text;
        EXPECT_EQ(got.endWord, c.endWord) << c.text;
    }
    EXPECT_TRUE(ParseCommand("f/a").Is("f/a", "F/A"));
    // Is compares the whole text with the two spellings and WordIs only the first three
    // characters; neither accepts mixed case.
    EXPECT_FALSE(ParseCommand("F/a").Is("f/a", "F/A"));
    EXPECT_TRUE(ParseCommand("SPE/b/1").WordIs("spe", "SPE"));
    EXPECT_FALSE(ParseCommand("Spe/b/1").WordIs("spe", "SPE"));
}

}  // namespace
}  // namespace quandril
