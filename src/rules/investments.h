#pragma once
// Finding an investment by its code; the groups are core's
// (core/investment_numbers.h), shared with the computer traders.
#include <string_view>

#include "core/investment_numbers.h"
#include "rules/game_state.h"

namespace quandril {

// The highest investment whose code or second code is exactly this text; 0 if none.
int FindInvestment(const GameState& st, std::string_view code);

}  // namespace quandril
