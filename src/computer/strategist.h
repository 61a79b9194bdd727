#pragma once
#include <memory>

#include "computer/bot.h"

namespace quandril::computer {

// The hard computer trader: weighs every choice the rules give a person by
// what it can expect from what the screen shows (see strategist.cpp).
std::unique_ptr<Bot> MakeStrategist(int seat);

}  // namespace quandril::computer
