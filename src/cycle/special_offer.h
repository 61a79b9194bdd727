#pragma once
// The special investment on the quarter's screens: the outcome line and
// tunes of the quarter start and the offer.
#include "game/game.h"

namespace quandril {

// Row 2: "SPE RETURNED   " and the percent returned, when an offer was open.
void ShowSpecialOutcome(Game& game);
// The good tune above a factor of 1.2, the bad one below 1.
void PlayOutcomeTunes(Game& game);
// Rolls at random whether a special is offered this quarter (RollSpecialOffer)
// and shows it on the event row.
void OfferSpecial(Game& game);
// The event row for the kind on offer, without a random draw.
void ShowSpecialOffer(Game& game);

}  // namespace quandril
