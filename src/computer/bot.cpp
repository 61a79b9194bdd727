/*
 * Turns trades into typed command lines and works out their share counts. Command starts a fresh
 * count when the year or quarter changes, then deals with a debt demand, the command limit and the
 * news switch, in that order, before it asks Next.
 */
#include "computer/bot.h"

#include <algorithm>
#include <cmath>

namespace quandril::computer {

namespace {
constexpr int kMaxCommands = 40;  // a turn that goes on longer ends
}  // namespace

std::string Whole(float x) { return std::to_string(static_cast<long long>(x)); }

std::string Buy(const Statement::Holding& h, float qty) { return h.code + "/B/" + Whole(std::min(qty, kMaxQuantity)); }
std::string Sell(const Statement::Holding& h, int k, float qty) {
    // With 300 held and a lot of 100, a request for 500 is typed as 300.
    if (qty > h.shares && h.shares > 0 && h.shares >= MinimumLot(k)) qty = h.shares;
    return h.code + "/S/" + Whole(std::min(qty, kMaxQuantity));
}
std::string SellAll(const Statement::Holding& h) { return h.code + "/S/A"; }

float Affordable(float cash, float price) {
    if (cash <= 0 || price <= 0) return 0;
    return std::floor(cash * 1000.0f / (price * kPurchaseFactor));
}

float SharesToRaise(float cash, float price) { return std::ceil(cash * 1000.0f / (price * kSaleFactor)) + 1.0f; }

std::string TurnBot::Command(const Statement& s) {
    if (s.year != year_ || s.quarter != quarter_) {
        year_ = s.year;
        quarter_ = s.quarter;
        commands_ = 0;
        NewTurn(s);
    }
    ++commands_;
    // Tested before the limit, so a demand to sell is still answered after 40 commands.
    if (s.Has("SELL ASSETS TO REDUCE DEBT")) return SellLargest(s);
    if (commands_ > kMaxCommands) return "";
    if (!newsOff_) {
        newsOff_ = true;
        return "*";
    }
    return Next(s);
}

std::string TurnBot::SellLargest(const Statement& s) {
    int best = 0;
    for (int k = 1; k <= kInvestments; ++k) {
        const auto& h = s.inv(k);
        // On equal values the lower investment number stays.
        if (h.shares > 0 && (best == 0 || h.value > s.inv(best).value)) best = k;
    }
    return best == 0 ? "" : SellAll(s.inv(best));
}

}  // namespace quandril::computer
