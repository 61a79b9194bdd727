/*
 * Rolls the random windfalls and losses of a valuation in two steps: RollTraderEvent draws whether
 * one strikes, and DecideEvent then draws its text, size and direction. Both only read the state;
 * the cash changes when the result is handed to ApplyTraderEvent. The draws come in a fixed order,
 * so adding or moving one shifts the later numbers of a seeded Random.
 */
#include "rules/trader_events.h"

#include <algorithm>
#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {

constexpr int kCashWindfallText = 9;
constexpr int kMillionText = 10;
constexpr int kAllCashText = 20;
constexpr int kFirstLossText = 11;  // losses are the texts 11-20

TraderEvent DecideEvent(const GameState& st, int t, Random& random) {
    TraderEvent event;
    // A draw of 0.5 gives text 5; min holds a product that rounds up to 10 at 9.
    event.text = std::min(9, static_cast<int>(std::floor(random.draw() * 9.0f + 1.0f)));
    event.amount = std::floor((random.draw() * 40.0f + 10.0f) * st.Price(kMoneyMarket) / 100.0f + 0.5f);
    if (random.draw() >= 0.6f) {
        event.windfall = true;
        if (random.draw() < 0.02f) {
            const float r5 = random.draw();
            if (st.Cash(t) > 0.0f && r5 < 0.5f) {
                event.text = kCashWindfallText;
                event.amount = CashWindfall(10.0f * st.Cash(t));
            } else {
                event.text = kMillionText;
                event.amount = 1000.0f;
            }
        }
        return event;
    }
    // Moves the texts 1-9 to 11-19, so 5 becomes 15; 20 is reached only by the loss of all cash
    // below.
    event.text += kFirstLossText - 1;
    const float r6 = random.draw();
    if (st.Cash(t) > 0.0f && r6 < 0.05f) {
        event.text = kAllCashText;
        event.amount = st.Cash(t);
    }
    return event;
}

}  // namespace

float CashWindfall(float tenTimesCash) { return std::sqrt(tenTimesCash); }

std::optional<TraderEvent> RollTraderEvent(const GameState& st, int t, Random& random) {
    const float r = random.draw();
    if (st.Quarter == 4.0f || r >= kEventChance) return std::nullopt;
    if (st.StatementCount == 1.0f && st.Quarter == 1.0f) return std::nullopt;
    return DecideEvent(st, t, random);
}

void ApplyTraderEvent(GameState& st, int t, const TraderEvent& event) {
    if (event.windfall) st.Cash(t) += event.amount; else st.Cash(t) -= event.amount;
}

}  // namespace quandril
