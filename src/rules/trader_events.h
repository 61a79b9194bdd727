#pragma once
// The windfalls and losses that may strike while a trader's statement is
// valued. The rule decides the event and its amount; the statement shows it.
#include <optional>

#include "core/ports.h"
#include "rules/game_state.h"

namespace quandril {

struct TraderEvent {
    int text = 0;        // the event text (1-20) of the reference data
    float amount = 0;    // thousands of dollars
    bool windfall = false;
};

// The chance of an event at one valuation of the statement.
inline constexpr float kEventChance = 0.16f;

// The rare windfall that grows with the trader's cash: the square root of ten
// times the cash, both in thousands of dollars. It gives 100 ($100,000) at a
// cash of 1000 ($1,000,000), a tenth of the other rare windfall, and grows
// ever more slowly with richer traders. Not rounded.
float CashWindfall(float tenTimesCash);

// The valuation's event chance and, when it strikes, the event. The chance is
// drawn at every valuation, also in the fourth quarter, which has no events;
// in the first quarter the valuation right after the first display is spared.
std::optional<TraderEvent> RollTraderEvent(const GameState& st, int t, Random& random);

// The event's change of trader t's cash.
void ApplyTraderEvent(GameState& st, int t, const TraderEvent& event);

}  // namespace quandril
