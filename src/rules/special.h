#pragma once
// The special investment: the offer at the quarter start, the stakes, and
// the payout at the end of the quarter.
#include "core/ports.h"
#include "rules/game_state.h"

namespace quandril {

// Above this payout factor last quarter's outcome is good news (a tune).
inline constexpr float kGoodOutcomeAbove = 1.2f;
// Below this factor it is bad news: the stake shrank.
inline constexpr float kBadOutcomeBelow = 1.0f;

bool SpecialOfferOpen(const GameState& st);
// The kind on offer (1-4), or 0 when none is.
int SpecialOfferKind(const GameState& st);
// The percent the special returned: INT(factor x 100 - 100).
float SpecialReturnPct(const GameState& st);

// The quarter's offer (SpecialKind), at random: one draw; at 0.25 or less
// a second one picks the kind.
void RollSpecialOffer(GameState& st, Random& random);
// Two draws: the payout factor and the total-loss test; then every stake is
// paid out at that factor.
void ResolveSpecial(GameState& st, Random& random);

}  // namespace quandril
