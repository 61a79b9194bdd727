/*
 * Checks the year-end tax and the interest on debt by setting up one trader in a fresh state,
 * applying the rule and reading the account back. Cash and assets are in thousands of dollars,
 * while prices times shares are in dollars.
 */
#include "rules/tax_interest.h"

#include <gtest/gtest.h>

namespace quandril {
namespace {

TEST(YearEndTax, RateClimbsWithTheWholeGain) {
    struct Case {
        float gain, tax;
    };
    // The rate applies to the whole gain, rounded to a whole number: 249 at 15 percent is 37.35,
    // so 37, while 250 at 20 percent is 50.
    const Case cases[] = {{99, 10}, {100, 15}, {249, 37}, {250, 50}, {1000, 450}, {5000, 2250}, {-50, 0}, {4, 0}};
    for (const auto& c : cases) {
        GameState st;
        st.LastYearAssets(2) = 1000;
        st.TotalAssets(2) = 1000 + c.gain;
        st.Cash(2) = 300;
        LevyYearEndTax(st, 2);
        EXPECT_FLOAT_EQ(st.TaxPaid(2), c.tax) << c.gain;
        EXPECT_FLOAT_EQ(st.Cash(2), 300 - c.tax) << c.gain;
        EXPECT_FLOAT_EQ(st.LastYearAssets(2), 1000 + c.gain - c.tax) << c.gain;  // a loss resets the base
        EXPECT_FLOAT_EQ(st.TotalAssets(2), 1000 + c.gain) << c.gain;
    }
}

TEST(YearEndTax, OneTenthOfTheRealEstateIsLeftOut) {
    GameState st;
    st.Price(6) = 25;
    st.Price(7) = 40;
    st.Shares(1, 6) = 40000;  // 1,000,000 dollars
    st.Shares(1, 7) = 25000;  // 1,000,000 dollars
    st.LastYearAssets(1) = 1000;
    st.TotalAssets(1) = 1300;  // gain 300, less 200 for the real estate
    LevyYearEndTax(st, 1);
    EXPECT_FLOAT_EQ(st.TaxPaid(1), 15);  // 100 at 15 percent
}

TEST(DebtInterest, FourPercentWithHalvesRoundedUp) {
    struct Case {
        float cash, after;
    };
    // Interest is rounded before it is charged: 12 owes 0.48, so nothing, and 13 owes 0.52, so 1.
    // Positive cash stays as it is.
    const Case cases[] = {{-12, -12}, {-13, -14}, {-100, -104}, {-50, -52}, {0, 0}, {50, 50}};
    for (const auto& c : cases) {
        GameState st;
        st.Cash(3) = c.cash;
        ChargeDebtInterest(st, 3);
        EXPECT_FLOAT_EQ(st.Cash(3), c.after) << c.cash;
    }
}

}  // namespace
}  // namespace quandril
