#pragma once
#include <functional>

#include "game/game.h"

namespace quandril {

// Runs one phase and returns the next.
Step RunStep(Game& game, Step step);

// The driver loop from a given step. A file failure runs the armed handler
// and goes on at its resume step; without a handler it is rethrown.
// Returns only if a phase throws something else (a headless script ending).
// beforeStep, when given, hears of every step before it runs.
void RunFrom(Game& game, Step step, const std::function<void(const Game&, Step)>& beforeStep = nullptr);

}  // namespace quandril
