#pragma once
// What `quandril-server --games` prints: the store's games as an operator
// needs them (number, state, quarter, traders, last save), never their
// codes, which are the keys to the games.
#include <ctime>
#include <string>
#include <vector>

#include "server/room/store.h"

namespace quandril::server {

// One line a game, by number; times in UTC.
std::string FormatStoredGames(std::vector<StoredGame> games, const std::string& dir);

}  // namespace quandril::server
