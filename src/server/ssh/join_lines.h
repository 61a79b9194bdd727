#pragma once
// The lines friends type to join and to watch a game over SSH.
#include <string>

#include "server/room/hub.h"

namespace quandril::server {

// "ssh -p PORT CODE@HOST", "ssh -p PORT watch-CODE@HOST" and, for a
// finished game, "ssh -p PORT replay-CODE@HOST".
JoinLinesFor SshJoinLines(const std::string& host, int port);

}  // namespace quandril::server
