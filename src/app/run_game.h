#pragma once
// The whole program on a given platform.
#include <stdexcept>
#include <string>

#include "game/game.h"

namespace quandril {

// The reference data file is missing or damaged: the program cannot start.
// The message names the file, the item and what was expected.
struct StartupFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs start-up and the quarter loop. On a real platform it never returns:
// the game ends holding its final screen. Throws StartupFailure. The help
// screen names guidePath as the place of the investors guide; colour may
// answer the colour monitor question in advance.
void RunGame(Platform& platform, const std::string& guidePath, ColourAnswer colour = ColourAnswer::Ask);

}  // namespace quandril
