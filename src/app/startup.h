#pragma once
#include "game/game.h"

namespace quandril {

// Title, colour question, reference data, calendar.
Step TitleScreen(Game& game);
// "is this a continuation of a saved game?" on the news screen.
Step ContinuationQuestion(Game& game);

}  // namespace quandril
