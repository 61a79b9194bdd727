#pragma once
// The lobby: the game's code, the lines friends type, who has joined, and
// the opener's keys.
#include <optional>
#include <string>
#include <vector>

#include "core/computer_level.h"
#include "core/ports.h"

namespace quandril::server {

struct LobbyView {
    std::string code;
    std::string joinLine;   // what a friend types to join
    std::string watchLine;  // and to watch
    int people = 1;         // joined so far, the opener first
    std::vector<ComputerLevel> computers;  // after the people, by level
    int watchers = 0;
    std::vector<bool> away;  // per person: away, the seat waiting for its trader
    // For a trader without a key: the line of its own seat ("" for others),
    // and whether it is the opener's.
    std::string yourLine;
    bool opener = false;
};

// The opener's keys in the lobby.
inline constexpr char kMoreComputersKey = '+';
inline constexpr char kFewerComputersKey = '-';
inline constexpr char kStartKey = 'S';
inline constexpr char kEasyComputerKey = 'E';
inline constexpr char kNormalComputerKey = 'N';
inline constexpr char kHardComputerKey = 'H';

// The level of the computer trader a key of the opener adds (+ adds a
// normal one; E, N and H in either case one of their level), or none.
std::optional<ComputerLevel> LobbyComputerKey(int key);

Frame DrawLobby(const LobbyView& view);

}  // namespace quandril::server
