#pragma once
#include <memory>

#include "computer/bot.h"

namespace quandril::computer {

// The trend follower: buys the advice, follows its tips and keeps the stocks
// it controls. It draws nothing at random: the same screens, the same keys.
std::unique_ptr<Bot> MakeTrendFollower(int seat, Table table);

}  // namespace quandril::computer
