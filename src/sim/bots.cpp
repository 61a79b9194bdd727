#include "sim/bots.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "computer/levels.h"
#include "computer/trend_follower.h"
#include "platform/portable/seeded_random.h"

namespace quandril::sim {

namespace {

using namespace computer;

const std::vector<std::string> kKinds = {"trend", "money", "random", "easy", "normal", "hard"};

// Puts all its cash into the money market and holds it, selling only to pay
// a debt (the tax bill).
class MoneyMarketHolder final : public TurnBot {
public:
    explicit MoneyMarketHolder(int seat) : TurnBot(seat, Table::Simulator) {}

private:
    void NewTurn(const Statement&) override { traded_ = false; }

    std::string Next(const Statement& s) override {
        const auto& mm = s.inv(kMoneyMarket);
        if (traded_) return "";
        traded_ = true;
        if (s.cash < 0 && mm.shares > 0) return Sell(mm, kMoneyMarket, SharesToRaise(-s.cash, mm.price));
        const float qty = Affordable(s.cash, mm.price);
        if (qty >= 1) return Buy(mm, qty);
        return "";
    }

    bool traded_ = false;
};

// Up to three commands a quarter, each picked at random from what a player
// can do: buy or sell a random amount of a random investment, buy advice
// without reading it, stake in the special investment, use the IRA.
class RandomTrader final : public TurnBot {
public:
    RandomTrader(int seat, std::uint64_t seed) : TurnBot(seat, Table::Simulator), rng_(seed) {}

private:
    void NewTurn(const Statement&) override {
        planned_ = static_cast<int>(rng_.draw() * 4.0f);
        done_ = 0;
    }

    std::string Next(const Statement& s) override {
        if (done_ >= planned_) return "";
        ++done_;
        const float r = rng_.draw();
        if (r < 0.5f) {
            const auto& h = s.inv(Pick(kInvestments));
            return Buy(h, Affordable(rng_.draw() * s.cash, h.price));
        }
        if (r < 0.85f) {
            std::vector<int> held;
            for (int k = 1; k <= kInvestments; ++k)
                if (s.inv(k).shares > 0) held.push_back(k);
            if (held.empty()) return "";
            const int k = held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())) - 1)];
            const auto& h = s.inv(k);
            if (rng_.draw() < 0.3f) return SellAll(h);
            return Sell(h, k, std::floor(rng_.draw() * h.shares) + 1.0f);
        }
        if (r < 0.92f) return "F/A";
        if (r < 0.97f) {
            if (!s.specialOffered || s.cash <= 0) return "R/O";
            return "SPE/B/" + Whole(std::floor(rng_.draw() * 0.2f * s.cash));
        }
        if (s.quarter == 4) return "IRA/B/" + Whole(std::floor(rng_.draw() * 2000.0f));
        return "R/O";
    }

    // One of 1..n, each as likely.
    int Pick(int n) { return std::min(n - 1, static_cast<int>(rng_.draw() * static_cast<float>(n))) + 1; }

    SeededRandom rng_;
    int planned_ = 0;
    int done_ = 0;
};

}  // namespace

const std::vector<std::string>& BotKinds() { return kKinds; }

std::unique_ptr<Bot> MakeBot(const std::string& kind, int seat, std::uint64_t seed) {
    if (kind == "trend") return MakeTrendFollower(seat, Table::Simulator);
    if (kind == "money") return std::make_unique<MoneyMarketHolder>(seat);
    if (kind == "random") return std::make_unique<RandomTrader>(seat, seed);
    if (kind == "easy") return MakeComputerTrader(ComputerLevel::Easy, seat);
    if (kind == "normal") return MakeComputerTrader(ComputerLevel::Normal, seat);
    if (kind == "hard") return MakeComputerTrader(ComputerLevel::Hard, seat);
    throw std::invalid_argument("unknown bot '" + kind + "' (trend, money, random, easy, normal or hard)");
}

}  // namespace quandril::sim
