#include "computer/trend_follower.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quandril::computer {

namespace {

// Buys the advice, sells what it is told to sell, puts its cash into the
// investment it is told to buy that has moved most so far, and looks with
// "R/O" for the stocks it controls: those it keeps through a sell tip while
// they are still rising, because the control dividend pays for the risk.
// Cash with nothing to buy waits in the money market.
class TrendFollower final : public TurnBot {
public:
    using TurnBot::TurnBot;

private:
    static constexpr int kAdviceRounds = 3;

    void NewTurn(const Statement& s) override {
        tips_.fill(0);
        advice_ = 0;
        checked_ = false;
        rechecked_ = false;
        boughtStock_ = false;
        expectMarks_ = false;
        lastBuy_ = -1;
        unparked_ = false;
        parkedThisTurn_ = false;
        sold_.fill(false);
        refused_.fill(false);
        for (int k = 0; k < 10; ++k) {
            moveSum_[static_cast<std::size_t>(k)] += std::fabs(s.inv[static_cast<std::size_t>(k)].pct);
        }
        ++moves_;
    }

    std::string Next(const Statement& s) override {
        for (const Tip& tip : s.tips)
            if (tip.index >= 0) tips_[static_cast<std::size_t>(tip.index)] = tip.buy ? 1 : -1;
        if (expectMarks_) {
            LearnControl(s);
            expectMarks_ = false;
        }
        if (lastBuy_ >= 0 && (s.Has("NOT ENOUGH CASH") || s.Has("MIN>RER"))) refused_[static_cast<std::size_t>(lastBuy_)] = true;
        lastBuy_ = -1;

        if (s.total <= 0) return "";  // broke: any entry ends the turn
        if (advice_ < kAdviceRounds && !Informed(s) && !s.Has("NOT ENOUGH $ TO PAY F/A") &&
            s.cash + 0.2f * s.total >= s.adviceFee) {
            ++advice_;
            return "F/A";
        }
        if (!checked_ && HoldsStock(s)) {
            checked_ = true;
            expectMarks_ = true;
            return "R/O";
        }
        for (int k = 0; k < 10; ++k) {
            const auto& h = s.inv[static_cast<std::size_t>(k)];
            // The money market is where idle cash waits: it is sold to buy,
            // never on a tip (it rises either way).
            if (k == kMoneyMarket) continue;
            if (h.shares <= 0 || sold_[static_cast<std::size_t>(k)] || Tipped(k) != -1) continue;
            sold_[static_cast<std::size_t>(k)] = true;
            if (k < kStocks && controlled_[static_cast<std::size_t>(k)] && h.pct >= 0) continue;
            if (h.shares < Lot(k)) continue;
            return SellAll(h);
        }
        if (s.cash < -0.05f * s.total) {
            const int k = CheapestToSell(s);
            if (k >= 0) {
                const auto& h = s.inv[static_cast<std::size_t>(k)];
                return Sell(h, std::max(SharesToRaise(-s.cash, h.price), Lot(k)));
            }
        }
        const auto& parked = s.inv[kMoneyMarket];
        if (!unparked_ && parked.shares > 0 && HasBuyTip()) {
            unparked_ = true;
            return SellAll(parked);
        }
        if (s.cash >= std::max(20.0f, 0.02f * s.total)) {
            int best = -1;
            float bestScore = 0;
            for (int k = 0; k < 10; ++k) {
                const auto& h = s.inv[static_cast<std::size_t>(k)];
                if (k == kMoneyMarket || Tipped(k) != 1 || refused_[static_cast<std::size_t>(k)]) continue;
                const float qty = std::min(Affordable(s.cash, h.price), kMaxQuantity);
                if (qty < std::max(1.0f, Lot(k))) continue;
                const float score = Score(s, k, h.shares + qty);
                if (best < 0 || score > bestScore) {
                    best = k;
                    bestScore = score;
                }
            }
            if (best >= 0) {
                const auto& h = s.inv[static_cast<std::size_t>(best)];
                lastBuy_ = best;
                boughtStock_ = boughtStock_ || best < kStocks;
                return Buy(h, Affordable(s.cash, h.price));
            }
        }
        // Nothing worth buying: the cash waits in the money market, out of
        // reach of the events that take all cash.
        if (!parkedThisTurn_ && s.cash >= std::max(50.0f, 0.1f * s.total)) {
            parkedThisTurn_ = true;
            const float qty = Affordable(s.cash, parked.price);
            if (qty >= 1) return Buy(parked, qty);
        }
        if (boughtStock_ && !rechecked_) {
            rechecked_ = true;
            expectMarks_ = true;
            return "R/O";
        }
        return "";
    }

    // Enough advice for this quarter: something to buy, and a word on every
    // holding. Each further "F/A" costs the fee and another valuation, and
    // every valuation risks a random event on the cash.
    bool Informed(const Statement& s) const {
        if (!HasBuyTip()) return false;
        for (int k = 0; k < kMoneyMarket; ++k) {
            const auto& h = s.inv[static_cast<std::size_t>(k)];
            if (h.shares > 0 && Tipped(k) == 0) return false;
        }
        return true;
    }

    bool HasBuyTip() const {
        for (int k = 0; k < kMoneyMarket; ++k)
            if (Tipped(k) == 1) return true;
        return false;
    }

    // 1 for a buy tip this turn on investment index k, -1 for a sell tip,
    // 0 when nothing was said.
    int Tipped(int k) const { return tips_[static_cast<std::size_t>(k)]; }

    static bool HoldsStock(const Statement& s) {
        for (int k = 0; k < kStocks; ++k)
            if (s.inv[static_cast<std::size_t>(k)].shares > 0) return true;
        return false;
    }

    void LearnControl(const Statement& s) {
        for (int j = 0; j < kStocks; ++j) {
            const std::size_t u = static_cast<std::size_t>(j);
            controlled_[u] = s.controlMark[u] == static_cast<char>('0' + seat_);
            if (controlled_[u]) controlAt_[u] = std::min(controlAt_[u], s.inv[u].shares);
        }
    }

    // How far the investment has moved in a quarter on average, plus the
    // control dividend where this holding would earn it.
    float Score(const Statement& s, int k, float sharesAfter) const {
        const std::size_t u = static_cast<std::size_t>(k);
        float score = moves_ > 1 ? moveSum_[u] / static_cast<float>(moves_) : std::fabs(s.inv[u].pct) + 1.0f;
        if (k < kStocks && (controlled_[u] || sharesAfter >= controlAt_[u])) score += 5.0f;
        if (s.inv[u].shares > 0) score += 1.5f;  // no second commission
        return score;
    }

    // Raise cash from the holding that earns least: not a controlled stock
    // if there is another.
    int CheapestToSell(const Statement& s) const {
        int best = -1;
        for (int pass = 0; pass < 2 && best < 0; ++pass)
            for (int k = 0; k < 10; ++k) {
                const auto& h = s.inv[static_cast<std::size_t>(k)];
                if (h.shares <= 0) continue;
                if (pass == 0 && k < kStocks && controlled_[static_cast<std::size_t>(k)]) continue;
                if (best < 0 || h.value > s.inv[static_cast<std::size_t>(best)].value) best = k;
            }
        return best;
    }

    std::array<std::int8_t, 10> tips_{};
    int advice_ = 0;
    bool checked_ = false;
    bool rechecked_ = false;
    bool boughtStock_ = false;
    bool expectMarks_ = false;
    int lastBuy_ = -1;
    bool unparked_ = false;
    bool parkedThisTurn_ = false;
    std::array<bool, 10> sold_{};
    std::array<bool, 10> refused_{};
    std::array<bool, kStocks> controlled_{};
    std::array<float, kStocks> controlAt_{1e30f, 1e30f, 1e30f, 1e30f, 1e30f};
    std::array<float, 10> moveSum_{};
    int moves_ = 0;
};

}  // namespace

std::unique_ptr<Bot> MakeTrendFollower(int seat, Table table) { return std::make_unique<TrendFollower>(seat, table); }

}  // namespace quandril::computer
