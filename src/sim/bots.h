#pragma once
// The simulated players. A bot sees only what a player sees (the statement
// on the screen at the transaction prompt) and answers with the line a
// player would type; it never touches the game state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/screen.h"

namespace quandril::sim {

class Bot {
public:
    virtual ~Bot() = default;
    // The line to type at the transaction prompt; "" is Enter alone.
    virtual std::string Command(const Statement& s) = 0;
};

// "trend" (advice follower with control dividends), "money" (buy and hold
// of the money market), "random" (random trades). seat is the trader's
// number in the game (its digit in the control marks); seed drives the
// bot's own choices, never the game's draws.
std::unique_ptr<Bot> MakeBot(const std::string& kind, int seat, std::uint64_t seed);
const std::vector<std::string>& BotKinds();

}  // namespace quandril::sim
