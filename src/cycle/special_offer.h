#pragma once
// The special investment: the outcome line and tunes of the quarter start,
// the offer, and the payout at the end of the quarter.
#include "game/game.h"

namespace quandril {

// Row 2: "SPE RETURNED   " and the percent returned, when an offer was open.
void ShowSpecialOutcome(Game& game);
// The good tune above a factor of 1.2, the bad one below 1.
void PlayOutcomeTunes(Game& game);
// One draw; at 0.25 or less a second one picks the kind, shown on row 22.
void OfferSpecial(Game& game);
// Row 22 for the kind on offer, without drawing.
void ShowSpecialOffer(Game& game);
// Two draws: the payout factor and the total-loss test; then the payout.
void ResolveSpecial(Game& game);

}  // namespace quandril
