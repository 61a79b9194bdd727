#pragma once
// Who is at the keyboard in a game with computer traders.
#include "rules/computer_traders.h"
#include "rules/game_state.h"

namespace quandril {

// Who answers the key the game asks for now: the computer trader whose turn
// it is, any computer between the turns when no person plays, or a person
// (the values of computer/computer_keys.h).
int AtKeyboard(const GameState& st);

}  // namespace quandril
