#pragma once
// The lobby: the game's code, the lines friends type, who has joined, and
// the opener's keys.
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril::server {

struct LobbyView {
    std::string code;
    std::string joinLine;   // what a friend types to join
    std::string watchLine;  // and to watch
    int people = 1;         // joined so far, the opener first
    int computers = 0;
    int watchers = 0;
};

// The opener's keys in the lobby.
inline constexpr char kMoreComputersKey = '+';
inline constexpr char kFewerComputersKey = '-';
inline constexpr char kStartKey = 'S';

Frame DrawLobby(const LobbyView& view);

}  // namespace quandril::server
