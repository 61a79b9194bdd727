#pragma once
#include <stdexcept>

#include "game/game.h"

namespace quandril {

// The reference data file is missing or damaged: the program cannot start.
// The message names the file, the item and what was expected.
struct StartupFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Title, colour question, reference data, calendar.
Step TitleScreen(Game& game);
// "is this a continuation of a saved game?" on the news screen.
Step ContinuationQuestion(Game& game);

}  // namespace quandril
