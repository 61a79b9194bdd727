#pragma once
// The computer traders of a game, one kind per level. Each plays from the
// screen and types as a person does, and never touches what the whole
// table sees.
#include <memory>

#include "computer/bot.h"
#include "core/computer_level.h"

namespace quandril::computer {

std::unique_ptr<Bot> MakeComputerTrader(ComputerLevel level, int seat);

}  // namespace quandril::computer
