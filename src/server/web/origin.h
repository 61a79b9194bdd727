#pragma once
// Whose pages may open a game: a WebSocket's handshake names the page's
// origin, and only the door's own (its address, or the name friends use,
// --host, at the door's port and scheme) may play. A page from anywhere
// else cannot open or join a game for its visitor.
#include <string>
#include <string_view>
#include <vector>

namespace quandril::server::web {

struct DoorAddress {
    std::vector<std::string> hosts;  // names and addresses the door answers to
    int port = 8080;
    bool tls = false;
    std::string proxied;             // the origin of a reverse proxy in front of it ("" for none)
};

// The origin of an address friends open ("https://games.example.org/" gives
// "https://games.example.org"); "" for an address that is not http(s)://HOST[:PORT][/].
std::string OriginOf(std::string_view address);

// The origin as a browser sends it: "http://host:port", the port left out
// where it is the scheme's own, an IPv6 address in brackets.
bool OriginAllowed(std::string_view origin, const DoorAddress& door);

}  // namespace quandril::server::web
