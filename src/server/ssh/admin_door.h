#pragma once
// The operator's door: `ssh admin@HOST` from a key listed in the server's
// admin_keys (authorized_keys format) lists the live games and the
// connections, and ends a game or a connection. Games are shown by number,
// never by code: the operator needs none to end one, and a code shown
// would be one more place it could leak from.
#include <libssh/libssh.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/room/game_summary.h"
#include "server/room/hub.h"

namespace quandril::server {

struct ConnectionSummary {
    int id = 0;
    std::string address;
    int port = 0;
    std::string doing;        // "logging in", "game 3 seat 1", "watching game 3", "admin"
    std::int64_t idleMs = 0;  // since its last input
};

struct AdminDoor {
    std::string keysFile;  // authorized_keys format
    std::string version;   // the server's, in the door's first line
    Hub* hub = nullptr;
    std::function<std::vector<ConnectionSummary>(std::int64_t nowMs)> connections;
    std::function<bool(int id)> endConnection;  // false: no such connection
};

// Whether the key of this fingerprint ("SHA256:...") is one of the file's;
// a file that is missing lists none, one that cannot be read says why.
bool AdminKeyListed(const std::string& file, const std::string& fingerprint, std::string& problem);

// The listing the door shows, lines ending "\r\n".
std::string AdminListing(const std::vector<GameSummary>& games, const std::vector<ConnectionSummary>& connections);

// One command line: what to show, and whether the session ends.
struct AdminAnswer {
    std::string text;
    bool quit = false;
};
AdminAnswer AdminCommand(const std::string& line, const AdminDoor& door, std::int64_t nowMs);

// The door on an open session channel with a terminal, on the
// connection's own thread (blocking): until quit, the client leaves, or
// it has been idle kAdminIdleMs. log is the connection's.
inline constexpr std::int64_t kAdminIdleMs = 10 * 60 * 1000;
void ServeAdmin(ssh_channel channel, const AdminDoor& door, const std::function<void(const std::string&)>& log);

}  // namespace quandril::server
