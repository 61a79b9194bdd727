#include "computer/trend_follower.h"

#include "computer/turn_notes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace quandril::computer {

namespace {

// Advice bought at most this often in a turn.
constexpr int kAdviceRounds = 3;
// Debt beyond this share of the total is paid off by a sale.
constexpr float kDebtToRaise = 0.05f;
// Cash worth a purchase: at least this much (thousands) and this share of the total.
constexpr float kLeastPurchase = 20.0f;
constexpr float kLeastPurchaseShare = 0.02f;
// Idle cash worth parking in the money market, likewise.
constexpr float kLeastParking = 50.0f;
constexpr float kLeastParkingShare = 0.1f;
// A buy's score: the average move so far, plus these points.
constexpr float kControlPoints = 5.0f;   // a stock controlled, or to be controlled by this buy
constexpr float kHoldingPoints = 1.5f;   // already held: no second commission
constexpr float kFirstMovePoints = 1.0f; // before there is an average: the last move and this

// Buys the advice, sells what it is told to sell, puts its cash into the
// investment it is told to buy that has moved most so far, and looks with
// "R/O" for the stocks it controls: those it keeps through a sell tip while
// they are still rising, because the control dividend pays for the risk.
// Cash with nothing to buy waits in the money market.
class TrendFollower final : public TurnBot {
public:
    TrendFollower(int seat, Table table) : TurnBot(seat, table), notes_(seat) {}

private:
    // What the follower knows of the turn under way.
    struct Turn {
        int advice = 0;            // F/A bought
        bool unparked = false;     // the money market sold to buy
        bool parked = false;       // cash put in the money market
        Array1<bool, kInvestments> sold{};     // looked at for a sell tip
    };

    void NewTurn(const Statement& s) override {
        turn_ = {};
        notes_.NewTurn(s);
    }

    std::string Next(const Statement& s) override {
        notes_.Read(s);
        if (s.total <= 0) return "";  // broke: any entry ends the turn
        if (auto line = BuyAdvice(s)) return *line;
        if (auto line = notes_.CheckControl(s)) return *line;
        if (auto line = SellTipped(s)) return *line;
        if (auto line = RaiseCash(s)) return *line;
        if (auto line = Unpark(s)) return *line;
        if (auto line = BuyBest(s)) return *line;
        if (auto line = Park(s)) return *line;
        if (auto line = notes_.RecheckControl()) return *line;
        return "";
    }

    std::optional<std::string> BuyAdvice(const Statement& s) {
        if (turn_.advice >= kAdviceRounds || Informed(s) || s.Has("NOT ENOUGH $ TO PAY F/A")) return std::nullopt;
        if (s.cash + kCreditLineShare * s.total < s.adviceFee) return std::nullopt;
        ++turn_.advice;
        return "F/A";
    }

    // Each holding tipped to sell is sold whole, once: not a controlled
    // stock still rising, not real estate below its lot. The money market
    // is where idle cash waits: it is sold to buy, never on a tip (it rises
    // either way).
    std::optional<std::string> SellTipped(const Statement& s) {
        for (int k = 1; k <= kInvestments; ++k) {
            const auto& h = s.inv(k);
            if (k == kMoneyMarket) continue;
            if (h.shares <= 0 || turn_.sold(k) || Tipped(k) != -1) continue;
            turn_.sold(k) = true;
            if (k <= kLastStock && notes_.Controlled(k) && h.pct >= 0) continue;
            if (h.shares < MinimumLot(k)) continue;
            return SellAll(h);
        }
        return std::nullopt;
    }

    std::optional<std::string> RaiseCash(const Statement& s) const {
        if (s.cash >= -kDebtToRaise * s.total) return std::nullopt;
        const int k = CheapestToSell(s);
        if (k == 0) return std::nullopt;
        const auto& h = s.inv(k);
        return Sell(h, k, std::max(SharesToRaise(-s.cash, h.price), MinimumLot(k)));
    }

    std::optional<std::string> Unpark(const Statement& s) {
        const auto& parked = s.inv(kMoneyMarket);
        if (turn_.unparked || parked.shares <= 0 || !HasBuyTip()) return std::nullopt;
        turn_.unparked = true;
        return SellAll(parked);
    }

    // All the cash into the buy-tipped investment of the best score.
    std::optional<std::string> BuyBest(const Statement& s) {
        if (s.cash < std::max(kLeastPurchase, kLeastPurchaseShare * s.total)) return std::nullopt;
        int best = 0;
        float bestScore = 0;
        for (int k = 1; k <= kInvestments; ++k) {
            const auto& h = s.inv(k);
            if (k == kMoneyMarket || Tipped(k) != 1 || notes_.Refused(k)) continue;
            const float qty = std::min(Affordable(s.cash, h.price), kMaxQuantity);
            if (qty < std::max(1.0f, MinimumLot(k))) continue;
            const float score = Score(s, k, h.shares + qty);
            if (best == 0 || score > bestScore) {
                best = k;
                bestScore = score;
            }
        }
        if (best == 0) return std::nullopt;
        const auto& h = s.inv(best);
        notes_.Bought(best);
        return Buy(h, Affordable(s.cash, h.price));
    }

    // Nothing worth buying: the cash waits in the money market, out of
    // reach of the events that take all cash.
    std::optional<std::string> Park(const Statement& s) {
        if (turn_.parked || s.cash < std::max(kLeastParking, kLeastParkingShare * s.total)) return std::nullopt;
        turn_.parked = true;
        const auto& parked = s.inv(kMoneyMarket);
        const float qty = Affordable(s.cash, parked.price);
        if (qty < 1) return std::nullopt;
        return Buy(parked, qty);
    }

    // Enough advice for this quarter: something to buy, and a word on every
    // holding. Each further "F/A" costs the fee and another valuation, and
    // every valuation risks a random event on the cash.
    bool Informed(const Statement& s) const {
        if (!HasBuyTip()) return false;
        for (int k = 1; k < kMoneyMarket; ++k)
            if (s.inv(k).shares > 0 && Tipped(k) == 0) return false;
        return true;
    }

    bool HasBuyTip() const {
        for (int k = 1; k < kMoneyMarket; ++k)
            if (Tipped(k) == 1) return true;
        return false;
    }

    int Tipped(int k) const { return notes_.Tipped(k); }

    // How far the investment has moved in a quarter on average, plus the
    // control dividend where this holding would earn it.
    float Score(const Statement& s, int k, float sharesAfter) const {
        float score = notes_.Moves() > 1 ? notes_.AverageMove(k) : std::fabs(s.inv(k).pct) + kFirstMovePoints;
        if (k <= kLastStock && notes_.Controls(k, sharesAfter)) score += kControlPoints;
        if (s.inv(k).shares > 0) score += kHoldingPoints;
        return score;
    }

    // Raise cash from the holding that earns least: not a controlled stock
    // if there is another.
    int CheapestToSell(const Statement& s) const {
        int best = 0;
        for (int pass = 0; pass < 2 && best == 0; ++pass)
            for (int k = 1; k <= kInvestments; ++k) {
                const auto& h = s.inv(k);
                if (h.shares <= 0) continue;
                if (pass == 0 && k <= kLastStock && notes_.Controlled(k)) continue;
                if (best == 0 || h.value > s.inv(best).value) best = k;
            }
        return best;
    }

    Turn turn_;
    TurnNotes notes_;
};

}  // namespace

std::unique_ptr<Bot> MakeTrendFollower(int seat, Table table) { return std::make_unique<TrendFollower>(seat, table); }

}  // namespace quandril::computer
