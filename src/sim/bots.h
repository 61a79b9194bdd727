#pragma once
// The simulator's line-up of players: the computer's trend follower and two
// bots of the simulator's own to measure it against.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "computer/bot.h"

namespace quandril::sim {

using computer::Bot;

// "trend" (advice follower with control dividends), "money" (buy and hold
// of the money market), "random" (random trades), and the game's computer
// traders by level, as they play in a game (leaving the price news on):
// "easy", "normal" (the trend follower), "hard". seat is the trader's
// number in the game (its digit in the control marks); seed drives the
// bot's own choices, never the game's draws.
std::unique_ptr<Bot> MakeBot(const std::string& kind, int seat, std::uint64_t seed);
const std::vector<std::string>& BotKinds();

}  // namespace quandril::sim
