#include "computer/strategist.h"

#include "computer/turn_notes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace quandril::computer {

namespace {

// What the rules promise, as a player reads them in the guide.
constexpr float kDividendPct = 5.0f;      // a quarter's control dividend, percent of the holding
constexpr float kCommissionPct = 1.5f;    // each way
constexpr float kInterestPct = 4.0f;      // a quarter's interest on debt
constexpr float kMoneyMarketGuess = 1.0f;   // the money market's quarterly rise before any is seen
constexpr float kIraShares = 2000.0f;     // the most an IRA purchase takes
constexpr float kTopTaxRate = 0.45f;
constexpr float kRealEstateTaxShare = 0.1f;  // of real estate's value, off the taxable gain

// The strategist's own choices, tuned with the simulator.
constexpr int kAdviceRounds = 2;           // F/A bought at most this often in a turn
constexpr int kBuyTipsWanted = 1;          // advice enough once this many buy tips are known
constexpr float kSpecialShare = 0.1f;     // of the total staked in a special investment
constexpr float kBorrowShare = 0.08f;      // of the total borrowed for a purchase worth it
constexpr float kLeastPurchase = 20.0f;    // thousands
constexpr float kLeastParking = 30.0f;     // thousands
constexpr float kIraFromYear = 12.0f;       // the IRA bought from this year on
constexpr float kFirstGuessPct = 6.0f;     // a rising trend's move before any is seen
constexpr float kSaleSlice = 0.5f;        // of the total, the most one sale turns into cash
constexpr float kDebtLimit = 0.1f;         // of the total: debt beyond it is paid down
constexpr float kDebtTarget = 0.05f;       // to this

// Reads the statement as a player who has learnt the rules: a buy tip means
// the trend rises for one more quarter at least, so the next move is on
// average half the swing (seen as the average size of the moves so far) plus
// the drift; a controlled stock pays five percent a quarter; borrowing costs
// four; the money market earns a steady rise; a special investment returns
// more than its stake on average, whatever its kind, so a quarter of the
// total goes into each; the IRA's purchases leave the total, and so the
// taxed gain, for good; real estate held over the year end lowers the tax.
// It buys advice until it knows enough, sells what is expected to fall
// unless the dividend outweighs it, puts everything into the best
// expectation (with the credit line when it pays more than the interest),
// and parks the rest in the money market.
class Strategist final : public TurnBot {
public:
    explicit Strategist(int seat) : TurnBot(seat, Table::Game), notes_(seat) {}

private:
    struct Turn {
        int advice = 0;
        bool staked = false;
        bool ira = false;
        bool repaid = false;
        Array1<bool, kInvestments> bought{};  // no sale of what this turn bought
        Array1<bool, kInvestments> sold{};    // no purchase of what this turn sold
    };

    void NewTurn(const Statement& s) override {
        turn_ = {};
        if (notes_.Moves() == 0) firstMoneyMarketPrice_ = s.inv(kMoneyMarket).price;
        notes_.NewTurn(s);
    }

    std::string Next(const Statement& s) override {
        notes_.Read(s);
        if (s.total <= 0) return "";
        if (auto line = BuyAdvice(s)) return *line;
        if (auto line = notes_.CheckControl(s)) return *line;
        if (auto line = RaiseCash(s)) return *line;
        // Cash is spent before anything more is sold: the events that take
        // all cash come with a valuation, so cash never waits for a second.
        if (auto line = StakeSpecial(s)) return *line;
        if (auto line = BuyIra(s)) return *line;
        if (auto line = BuyBest(s)) return *line;
        if (auto line = SellExpectedToFall(s)) return *line;
        if (auto line = Unpark(s)) return *line;
        if (auto line = Repay(s)) return *line;
        if (auto line = Park(s)) return *line;
        if (auto line = notes_.RecheckControl()) return *line;
        return "";
    }

    // The average size of investment k's quarterly move so far: half its swing.
    float Move(const Statement& s, int k) const {
        return notes_.Moves() > 1 ? notes_.AverageMove(k) : std::max(std::fabs(s.inv(k).pct), kFirstGuessPct);
    }

    // The money market's steady rise, as its row has shown it so far.
    // (Its price, not the rounded percentages: they hide the fraction.)
    float MoneyMarketPct(const Statement& s) const {
        const float price = s.inv(kMoneyMarket).price;
        const int moves = notes_.Moves();
        if (moves <= 1 || firstMoneyMarketPrice_ <= 0 || price <= firstMoneyMarketPrice_) return kMoneyMarketGuess;
        return 100.0f * (std::pow(price / firstMoneyMarketPrice_, 1.0f / static_cast<float>(moves - 1)) - 1.0f);
    }

    // What a holding of investment k is expected to earn next quarter, percent.
    float Expected(const Statement& s, int k, float sharesAfter) const {
        if (k == kMoneyMarket) return MoneyMarketPct(s);
        const float move = Move(s, k);
        float pct = 0;
        if (Tipped(k) == 1) pct = move;
        else if (Tipped(k) == -1) pct = s.inv(k).pct > 0 ? 0.0f : -move;  // a rise ends, or a fall goes on
        else pct = s.inv(k).pct > 0 ? 0.5f * move : -0.5f * move;         // trends tend to go on
        if (k <= kLastStock && notes_.Controls(k, sharesAfter)) pct += kDividendPct;
        if (s.quarter == 4 && IsRealEstate(k)) pct += 100.0f * kTopTaxRate * kRealEstateTaxShare;
        return pct;
    }

    std::optional<std::string> BuyAdvice(const Statement& s) {
        if (turn_.advice >= kAdviceRounds || Informed(s) || s.Has("NOT ENOUGH $ TO PAY F/A")) return std::nullopt;
        if (s.cash + kCreditLineShare * s.total < s.adviceFee) return std::nullopt;
        ++turn_.advice;
        return "F/A";
    }

    bool Informed(const Statement& s) const {
        int buys = 0;
        for (int k = 1; k < kMoneyMarket; ++k) {
            if (s.inv(k).shares > 0 && Tipped(k) == 0) return false;
            buys += Tipped(k) == 1 ? 1 : 0;
        }
        return buys >= kBuyTipsWanted;
    }

    // Shares of a holding to sell: at most a slice of the total at a time,
    // so that an event that takes all cash never takes everything.
    std::string SellSlice(const Statement& s, int k) {
        turn_.sold(k) = true;
        const auto& h = s.inv(k);
        const float slice = std::max(SharesToRaise(kSaleSlice * s.total, h.price), MinimumLot(k));
        if (slice >= h.shares) return SellAll(h);
        return Sell(h, k, slice);
    }

    // Debt beyond a tenth of the total is paid down from the holding
    // expected to earn least; the sale's cash goes to the debt at once.
    std::optional<std::string> RaiseCash(const Statement& s) {
        if (s.cash >= -kDebtLimit * s.total) return std::nullopt;
        int worst = 0;
        float worstPct = 0;
        for (int k = 1; k <= kInvestments; ++k) {
            const auto& h = s.inv(k);
            if (h.shares <= 0 || h.shares < MinimumLot(k)) continue;
            const float pct = Expected(s, k, h.shares) + (turn_.bought(k) ? 100.0f : 0.0f);
            if (worst == 0 || pct < worstPct) {
                worst = k;
                worstPct = pct;
            }
        }
        if (worst == 0) return std::nullopt;
        const auto& h = s.inv(worst);
        turn_.sold(worst) = true;
        return Sell(h, worst, std::max(SharesToRaise(-s.cash - kDebtTarget * s.total, h.price), MinimumLot(worst)));
    }

    // A holding goes when what it is expected to earn is below what a sale
    // and a purchase elsewhere cost, or below nothing at all.
    std::optional<std::string> SellExpectedToFall(const Statement& s) {
        const float best = BestExpected(s);
        for (int k = 1; k < kMoneyMarket; ++k) {
            const auto& h = s.inv(k);
            if (h.shares <= 0 || h.shares < MinimumLot(k) || turn_.bought(k)) continue;
            const float keep = Expected(s, k, h.shares);
            if (keep >= 0 && keep >= best - 2.0f * kCommissionPct) continue;
            if (keep >= MoneyMarketPct(s) - 2.0f * kCommissionPct && best <= MoneyMarketPct(s)) continue;
            return SellSlice(s, k);
        }
        return std::nullopt;
    }

    // No buy tip left worth a purchase (all refused or too poor).
    bool BuyableNone(const Statement& s) const {
        for (int k = 1; k < kMoneyMarket; ++k)
            if (Tipped(k) == 1 && !notes_.Refused(k) && !turn_.sold(k) && Expected(s, k, s.inv(k).shares) > MoneyMarketPct(s) + kCommissionPct)
                return false;
        return true;
    }

    // The best expectation among the buy tips.
    float BestExpected(const Statement& s) const {
        float best = MoneyMarketPct(s);
        for (int k = 1; k < kMoneyMarket; ++k)
            if (Tipped(k) == 1) best = std::max(best, Expected(s, k, s.inv(k).shares + 1e9f));
        return best;
    }

    std::optional<std::string> Unpark(const Statement& s) {
        const auto& mm = s.inv(kMoneyMarket);
        if (mm.shares <= 0) return std::nullopt;
        if (BestExpected(s) < MoneyMarketPct(s) + 2.0f * kCommissionPct && !(s.specialOffered && !turn_.staked))
            return std::nullopt;
        if (BuyableNone(s) && !(s.specialOffered && !turn_.staked)) return std::nullopt;
        return SellSlice(s, kMoneyMarket);
    }

    // The stake may run into debt while the debt stays within the credit
    // line of what is left.
    std::optional<std::string> StakeSpecial(const Statement& s) {
        if (!s.specialOffered || turn_.staked) return std::nullopt;
        turn_.staked = true;
        const float room = (s.cash + kCreditLineShare * s.total) / (1.0f + kCreditLineShare) - 1.0f;
        const float amount = std::floor(std::min(kSpecialShare * s.total, room));
        if (amount < 1) return std::nullopt;
        return "SPE/B/" + Whole(amount);
    }

    // Shares bought into the IRA leave the total for good, so the gain they
    // would have made taxable never is; they earn the money market's rise.
    std::optional<std::string> BuyIra(const Statement& s) {
        if (s.quarter != 4 || turn_.ira || static_cast<float>(s.year) < kIraFromYear) return std::nullopt;
        turn_.ira = true;
        const float cost = kIraShares * s.inv(kMoneyMarket).price / 1000.0f;
        if (s.cash + kCreditLineShare * s.total < cost + 1.0f) return std::nullopt;
        return "IRA/B/" + Whole(kIraShares);
    }

    std::optional<std::string> BuyBest(const Statement& s) {
        const float edge = BestExpected(s);
        const bool borrow = edge > kInterestPct + 2.0f * kCommissionPct;
        const float spend = s.cash + (borrow ? kBorrowShare * s.total : 0.0f);
        if (spend < std::max(kLeastPurchase, 0.01f * s.total)) return std::nullopt;
        int best = 0;
        float bestScore = 0;
        for (int k = 1; k < kMoneyMarket; ++k) {
            const auto& h = s.inv(k);
            if (Tipped(k) != 1 || notes_.Refused(k) || turn_.sold(k)) continue;
            const float qty = std::min(Affordable(spend, h.price), kMaxQuantity);
            if (qty < std::max(1.0f, MinimumLot(k))) continue;
            float score = Expected(s, k, h.shares + qty);
            if (h.shares <= 0) score -= kCommissionPct;
            if (best == 0 || score > bestScore) {
                best = k;
                bestScore = score;
            }
        }
        if (best == 0 || bestScore <= MoneyMarketPct(s) + kCommissionPct) return std::nullopt;
        const auto& h = s.inv(best);
        notes_.Bought(best);
        turn_.bought(best) = true;
        return Buy(h, Affordable(spend, h.price));
    }

    // Debt with nothing worth it costs four percent: the money market pays it.
    std::optional<std::string> Repay(const Statement& s) {
        const auto& mm = s.inv(kMoneyMarket);
        if (turn_.repaid || s.cash >= 0 || mm.shares <= 0 || BestExpected(s) > kInterestPct) return std::nullopt;
        turn_.repaid = true;
        return Sell(mm, kMoneyMarket, SharesToRaise(-s.cash, mm.price));
    }

    std::optional<std::string> Park(const Statement& s) {
        if (s.cash < std::max(kLeastParking, 0.02f * s.total)) return std::nullopt;
        const auto& mm = s.inv(kMoneyMarket);
        const float qty = Affordable(s.cash, mm.price);
        if (qty < 1) return std::nullopt;
        return Buy(mm, qty);
    }

    int Tipped(int k) const { return notes_.Tipped(k); }

    Turn turn_;
    TurnNotes notes_;
    float firstMoneyMarketPrice_ = 0;  // at the first turn seen
};

}  // namespace

std::unique_ptr<Bot> MakeStrategist(int seat) { return std::make_unique<Strategist>(seat); }

}  // namespace quandril::computer
