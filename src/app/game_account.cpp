/*
 * Writes the closing report of a game as one plain text, section after section. GameAccount builds
 * it in a single pass from the final state, the year-end totals and the fame places, while the
 * small helpers only format amounts, columns and lists. Traders count from 1 in the state but from
 * 0 in names, in a year's totals and in fame.place, hence the shifts by one.
 */
#include "app/game_account.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/portable/score_table.h"
#include "rules/computer_traders.h"
#include "rules/final_ranking.h"

namespace quandril {

namespace {

// Rounds to whole dollars, so 12.5 becomes 12500. Multiplying in double avoids a further float
// rounding of large totals.
std::string Dollars(float thousands) { return DollarsText(std::llround(static_cast<double>(thousands) * 1000.0)); }

// Text that fills the width or exceeds it comes back uncut; the test also keeps the unsigned
// subtraction from wrapping round.
std::string Right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Left(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Ordinal(int n) {
    // 11 to 13 take "th" whatever their last digit, past a hundred too: 112 leaves 12 and gives
    // 112th, while 21 gives 21st.
    const int tens = n % 100, ones = n % 10;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::string GameAccount(const GameState& st, const std::map<int, std::vector<float>>& yearEnds,
                        const FamePlaces& fame) {
    const int traders = std::clamp(st.TraderCount, 0, kTraders);
    std::vector<std::string> names;
    std::size_t width = 14;  // "$10,000,000" and then some
    for (int t = 1; t <= traders; ++t) {
        names.push_back(PlainName(st, t));
        // Two more than the longest name, so right-aligned headings stay at least two blanks
        // apart.
        width = std::max(width, names.back().size() + 2);
    }
    std::string out = "Quandril: the game is over.\n\nFinal ranking\n";
    // Of equal totals the first named ranks first, as the winner is found.
    std::vector<int> order(static_cast<std::size_t>(traders));
    std::iota(order.begin(), order.end(), 1);
    // Totals of 500, 900 and 900 give the order 2, 3, 1; the two equal ones are still numbered 1
    // and 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return st.TotalAssets(a) > st.TotalAssets(b); });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int t = order[i];
        out += Right(std::to_string(i + 1), 3) + "  " + Left(names[static_cast<std::size_t>(t - 1)], width) +
               Right(Dollars(st.TotalAssets(t)), 14) + "\n";
    }

    out += "\nTotal assets at the end of each year, after tax\n" + Right("Year", 6);
    for (const std::string& name : names) out += Right(name, width);
    out += "\n";
    for (const auto& [year, assets] : yearEnds) {
        out += Right(std::to_string(year), 6);
        // A year with fewer totals than traders gets blank cells, which keeps the columns in line.
        for (std::size_t t = 0; t < names.size(); ++t) out += Right(t < assets.size() ? Dollars(assets[t]) : "", width);
        out += "\n";
    }
    out += Right("final", 6);
    for (int t = 1; t <= traders; ++t) out += Right(Dollars(st.TotalAssets(t)), width);
    out += "\n\nThe objective, more than $10,000,000: ";
    std::vector<std::string> met, missed;
    for (int t = 1; t <= traders; ++t) (MetObjective(st.TotalAssets(t)) ? met : missed).push_back(names[static_cast<std::size_t>(t - 1)]);
    if (traders == 1) {
        out += met.empty() ? "not met.\n" : "met.\n";
    } else {
        if (!met.empty()) out += "met by " + Listed(met) + (missed.empty() ? ".\n" : "; ");
        if (!missed.empty()) out += "not met by " + Listed(missed) + ".\n";
    }

    out += "Hall of fame: ";
    // An empty list, or one of another length, counts as not entered. Past this test place can be
    // indexed by trader.
    if (fame.place.size() != names.size()) {
        out += fame.notEntered + ".\n";
        return out;
    }
    std::vector<std::string> places;
    for (std::size_t t = 0; t < names.size(); ++t) {
        const int p = fame.place[t];
        // A computer trader's place is among computer traders only.
        const std::string best = std::to_string(kScoreTableSize) + " best" +
                                 (IsComputerTrader(st, static_cast<int>(t) + 1) ? " computer traders" : "");
        // Place 2 reads "2nd of the" and so on, place 0 "not among the".
        const std::string where = p > 0 ? Ordinal(p) + " of the " + best : "not among the " + best;
        places.push_back(traders == 1 ? where : names[t] + " " + where);
    }
    out += Listed(places) + ".\n";
    return out;
}

}  // namespace quandril
