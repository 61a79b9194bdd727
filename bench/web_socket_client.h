#pragma once
// A WebSocket client of the least kind, for the benches: the opening
// handshake over plain TCP, masked binary messages out, whole messages in,
// pings answered. Loopback benches only: no TLS, no extensions.
#include <string>
#include <string_view>

namespace quandril::bench {

class WebSocketClient {
public:
    WebSocketClient() = default;
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;
    ~WebSocketClient();

    // Connects to 127.0.0.1:port and upgrades GET path with this Origin;
    // "" when it did, else what went wrong.
    std::string Open(int port, std::string_view path, std::string_view origin);
    // One binary message, masked as a client must; false once the link is gone.
    bool Send(std::string_view payload);
    enum class Got { Message, Nothing, Closed };
    // The next binary message within ms (pings answered on the way).
    Got Receive(int ms, std::string& message);

private:
    // Bytes into in_ within ms: how many, 0 for none, -1 once closed.
    int ReadSome(int ms);
    bool SendFrame(unsigned char opcode, std::string_view payload);
    // One whole frame from in_: its opcode and payload; false when more
    // bytes are needed.
    bool TakeFrame(unsigned char& opcode, std::string& payload, bool& fin);

    int fd_ = -1;
    std::string in_;        // bytes read and not yet a whole frame
    std::string partial_;   // a message's fragments so far
    unsigned int seed_ = 0;
};

}  // namespace quandril::bench
