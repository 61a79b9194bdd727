/*
 * Checks a game state from the calendar to the traders' accounts and returns a sentence about the
 * first rule that fails, or an empty string.
 */
#include "support/game_invariants.h"

#include <cmath>

#include "rules/new_game.h"

namespace quandril::test {

namespace {
std::string Of(const char* what, int t) { return std::string(what) + " of trader " + std::to_string(t); }
}  // namespace

std::string BrokenInvariant(const GameState& st) {
    // Written as a negated range so that a NaN year, for which the comparisons are false, is
    // reported too.
    if (!(st.Year >= 1.0f && st.Year <= 16.0f)) return "the year is " + std::to_string(st.Year);
    // The count has to pass before the loop, which uses it as the bound for trader numbers.
    if (st.TraderCount < 0 || st.TraderCount > kTraders) return "the trader count is " + std::to_string(st.TraderCount);
    const int traders = st.TraderCount;
    for (int t = 1; t <= traders; ++t) {
        if (!std::isfinite(st.Cash(t))) return Of("the cash", t) + " is not a number";
        if (!std::isfinite(st.TotalAssets(t))) return Of("the total assets", t) + " are not a number";
        // Negated like the year, so a NaN holding fails as well as a negative one.
        for (int k = 1; k <= kInvestments; ++k)
            if (!(st.Shares(t, k) >= 0.0f))
                return Of("the shares", t) + " of investment " + std::to_string(k) + " are " +
                       std::to_string(st.Shares(t, k));
        if (!(st.IraShares(t) >= 0.0f)) return Of("the IRA shares", t) + " are " + std::to_string(st.IraShares(t));
        if (st.TraderInitials(t).size() > static_cast<std::size_t>(kLongestInitials))
            return Of("the initials", t) + " are too long";
        if (st.TraderName(t).size() > static_cast<std::size_t>(kLongestName)) return Of("the name", t) + " is too long";
    }
    return {};
}

}  // namespace quandril::test
