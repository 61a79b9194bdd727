#pragma once
// The browsers' door of quandril-server: one libwebsockets context, served
// by a thread of its own, for HTTP (the page's own files, nothing else)
// and the WebSocket at /door that plays a game through the hub, as the SSH
// door does. Its limits are the SSH door's: connections at once, new games'
// sockets a minute from one address, the time to be in a game, the keys in
// a message and the output that may wait.
#include <cstdint>
#include <memory>
#include <string>

#include "server/room/hub.h"
#include "server/web/page_files.h"

namespace quandril::server {
class OpenPerAddress;
}

namespace quandril::server::web {

struct WebDoorSettings {
    std::string address = "127.0.0.1";
    int port = 8080;               // 0: any free port (see WebDoor::port)
    std::string host;              // how friends name the server, for the origin and the lobby's line
    std::string certFile, keyFile; // both for https and wss
    std::string publicAddress;     // what friends open when a reverse proxy is in front ("" for the door's own)
    int maxConnections = 64;
    int perAddressPerMinute = 30;
    int loginSeconds = 30;
    LogSink log;
    OpenPerAddress* perAddressOpen = nullptr;  // shared with the other door; none: no such limit
};

class WebDoor {
public:
    WebDoor(WebDoorSettings settings, PageFiles files);
    ~WebDoor();
    WebDoor(const WebDoor&) = delete;
    WebDoor& operator=(const WebDoor&) = delete;

    // Listens; "" when it does, else why not. Nothing is served yet.
    std::string Listen();
    // Serves, on a thread of its own, with the games of the hub.
    void Serve(Hub& hub);
    // The port it listens on.
    int port() const;
    // The address a friend opens: http(s)://HOST:PORT/, or the proxy's.
    std::string Address() const;
    // Ends every connection (their games have said their farewells) and the thread.
    void Stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The door with the page's files found beside the program's data (the
// installed web files, or the build tree's), listening; null with the
// reason in problem.
std::unique_ptr<WebDoor> OpenWebDoor(const WebDoorSettings& settings, std::string& problem);

// The lines of another door with the browsers' addresses below them:
// ADDRESS/CODE joins, ADDRESS/watch-CODE watches.
JoinLinesFor WithBrowserLines(JoinLinesFor lines, const std::string& address);

}  // namespace quandril::server::web
