#pragma once
// The server's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quandril::server {

struct ServerOptions {
    std::string address = "127.0.0.1";  // only the machine itself, unless asked
    int port = 2222;
    std::string host;                    // how friends name the server; the address by default
    std::optional<std::uint64_t> seed;
    double speed = 1.0;
    bool allowRoot = false;
    bool scores = false;
    bool games = false;                  // list the store's games and exit
    bool help = false;
    bool version = false;
    int maxConnections = 64;
    int maxGames = 32;
    int perAddressPerMinute = 30;        // new connections from one address
    int loginSeconds = 30;               // from connecting to the game's screen
    int idleMinutes = 30;                // a game nobody is at or types in is saved and closed
    double lobbyMinutes = 10;            // a lobby not started by then is closed
    double emptyMinutes = 5;             // a started game with nobody connected is saved and closed
    int perAddressOpen = 8;              // connections open at once from one address (or IPv6 /64)
    int loops = 0;                       // session loops; 0: one a core (DefaultLoops)
    int keepDays = 30;                   // an unfinished game untouched this long leaves the store
    int standInMinutes = 2;              // a computer plays the turns of a trader away this long
    // The browsers' door: on by default, where it is built.
    bool web = true;
    bool webAsked = false;               // --web given: a door that cannot listen ends the start
    std::string webAddress = "127.0.0.1";
    int webPort = 8080;
    std::string webCert, webKey;         // both, or neither: https and wss
    std::string webUrl;                  // what friends open, where a reverse proxy is in front of the door
};

struct ParsedServerOptions {
    std::optional<ServerOptions> options;
    std::string error;
};

// The session loops when --loops is not given: one a core, at most kMostLoops.
inline constexpr int kMostLoops = 16;
int DefaultLoops();

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args);
// The options in force, as the log's start line gives them.
std::string OptionsLine(const ServerOptions& o);
std::string ServerUsage();

}  // namespace quandril::server
