#pragma once
// A live game as the operator's door shows it: never its code.
#include <cstdint>
#include <string>
#include <vector>

namespace quandril::server {

struct SeatSummary {
    std::string name;       // the trader's name in the game, "TRADER n" before it has one
    bool here = false;      // someone is connected at it
    std::string address;    // its client's, "" when away or not known
    std::int64_t idleMs = 0;  // since its last key (or its arrival)
};

struct GameSummary {
    int number = 0;
    std::string stage;      // "lobby", "playing", "waiting for its traders", "over"
    int year = 0, quarter = 0;  // 0 before the game has a quarter
    std::vector<SeatSummary> seats;
    int computers = 0;
    int watchers = 0;
};

}  // namespace quandril::server
