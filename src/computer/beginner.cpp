#include "computer/beginner.h"

#include <algorithm>

namespace quandril::computer {

namespace {

// A holding that fell more than this (percent, last quarter) is sold in fear.
constexpr float kPanicDrop = -4.0f;
// The share of its cash a beginner dares to put into one purchase.
constexpr float kBoldness = 0.6f;
// Cash below this (thousands) is not worth a purchase.
constexpr float kLeastPurchase = 30.0f;
// Debt beyond this share of the total is paid off before the turn ends
// (the game would not let it end with a debt past the credit line).
constexpr float kDebtLimit = 0.1f;

// Plays as a beginner: never buys advice, sells what has just fallen,
// buys what has just risen most (the news of last quarter, not the trend
// to come), keeps much of its cash idle, and knows nothing of control, the
// IRA or the special investments. A person beats it by buying the advice,
// holding through a dip, and keeping cash invested.
class Beginner final : public TurnBot {
public:
    explicit Beginner(int seat) : TurnBot(seat, Table::Game) {}

private:
    void NewTurn(const Statement&) override {
        sold_.fill(false);
        bought_ = false;
    }

    std::string Next(const Statement& s) override {
        if (s.total <= 0) return "";
        if (s.cash < -kDebtLimit * s.total) {
            int largest = 0;
            for (int k = 1; k <= kInvestments; ++k)
                if (s.inv(k).shares > 0 && (largest == 0 || s.inv(k).value > s.inv(largest).value)) largest = k;
            if (largest > 0) {
                const auto& h = s.inv(largest);
                return Sell(h, largest, std::max(SharesToRaise(-s.cash, h.price), MinimumLot(largest)));
            }
        }
        for (int k = 1; k <= kInvestments; ++k) {
            const auto& h = s.inv(k);
            if (h.shares <= 0 || sold_(k) || h.pct >= kPanicDrop || h.shares < MinimumLot(k)) continue;
            sold_(k) = true;
            return SellAll(h);
        }
        if (bought_ || s.cash < kLeastPurchase) return "";
        bought_ = true;
        int best = 0;
        for (int k = 1; k < kMoneyMarket; ++k) {
            const auto& h = s.inv(k);
            if (sold_(k) || Affordable(kBoldness * s.cash, h.price) < std::max(1.0f, MinimumLot(k))) continue;
            if (best == 0 || h.pct > s.inv(best).pct) best = k;
        }
        if (best == 0 || s.inv(best).pct <= 0) return "";
        return Buy(s.inv(best), Affordable(kBoldness * s.cash, s.inv(best).price));
    }

    Array1<bool, kInvestments> sold_{};
    bool bought_ = false;
};

}  // namespace

std::unique_ptr<Bot> MakeBeginner(int seat) { return std::make_unique<Beginner>(seat); }

}  // namespace quandril::computer
