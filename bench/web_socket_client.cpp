/*
 * Talks to a WebSocket server over a blocking TCP socket, with in_ as the one buffer between the
 * socket and the frame parser. Open sends the upgrade request and strips the answer's head from
 * in_, so it has to succeed before messages are exchanged. Receive then alternates between taking
 * whole frames from in_ and reading more bytes, answering pings and joining fragments on the way.
 * Once the link is found closed, fd_ is -1, and later sends and reads fail at once.
 */
#include "web_socket_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace quandril::bench {
namespace {

// Each three bytes become 24 bits, written as four characters of six bits; missing bytes count as
// zero and show as '='. The single byte 0x4D gives indexes 19 and 16, so "TQ==". Open's 16-byte
// key gives 24 characters.
std::string Base64(const unsigned char* p, std::size_t n) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        const unsigned v = (unsigned{p[i]} << 16) | (i + 1 < n ? unsigned{p[i + 1]} << 8 : 0u) | (i + 2 < n ? unsigned{p[i + 2]} : 0u);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < n ? k[(v >> 6) & 63] : '=';
        out += i + 2 < n ? k[v & 63] : '=';
    }
    return out;
}

// send may take only part of the bytes, so the rest is offered again until none is left.
// MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE that
// would end the process.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

WebSocketClient::~WebSocketClient() {
    if (fd_ >= 0) ::close(fd_);
}

std::string WebSocketClient::Open(int port, std::string_view path, std::string_view origin) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return std::string("socket: ") + std::strerror(errno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return std::string("connect: ") + std::strerror(errno);
    // As a browser's small messages go: at once.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    unsigned char key[16];
    if (::getrandom(key, sizeof key, 0) != sizeof key || ::getrandom(&seed_, sizeof seed_, 0) != sizeof seed_)
        return "no random bytes";
    std::string request = "GET ";
    request.append(path).append(" HTTP/1.1\r\nHost: 127.0.0.1:").append(std::to_string(port));
    request.append("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ");
    request.append(Base64(key, sizeof key)).append("\r\nOrigin: ").append(origin).append("\r\n\r\n");
    if (!WriteAll(fd_, request)) return "the request could not be sent";
    // The answer's head; what follows it is the first frames.
    for (;;) {
        // The head may arrive in several pieces, so the whole of in_ is searched after each read.
        // Only the head and its blank line are erased: frames that came in the same read stay for
        // Receive.
        if (const auto end = in_.find("\r\n\r\n"); end != std::string::npos) {
            const std::string head = in_.substr(0, end);
            in_.erase(0, end + 4);
            if (head.rfind("HTTP/1.1 101", 0) != 0) return "refused: " + head.substr(0, head.find("\r\n"));
            return "";
        }
        if (in_.size() > 8192) return "an answer without end";
        // The 10 s are for each read, not for the whole handshake.
        const int n = ReadSome(10000);
        if (n < 0) return "closed during the handshake";
        if (n == 0) return "no answer to the handshake in 10 s";
    }
}

// Builds one unfragmented frame: 0x80 in the first byte marks it final, 0x80 in the second says
// that a mask follows. A payload of 5 bytes has the length byte 0x85; one of 300 has 0xFE, then
// 0x01 0x2C.
bool WebSocketClient::SendFrame(unsigned char opcode, std::string_view payload) {
    if (fd_ < 0) return false;
    std::string frame;
    frame += static_cast<char>(0x80 | opcode);
    if (payload.size() < 126) {
        frame += static_cast<char>(0x80 | payload.size());
    } else {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xff);
    }
    // Steps the seed that Open filled, so each frame gets a new mask.
    seed_ = seed_ * 1103515245u + 12345u;
    const unsigned char mask[4] = {static_cast<unsigned char>(seed_ >> 24), static_cast<unsigned char>(seed_ >> 16),
                                   static_cast<unsigned char>(seed_ >> 8), static_cast<unsigned char>(seed_)};
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ static_cast<char>(mask[i % 4]));
    return WriteAll(fd_, frame);
}

// SendFrame writes at most a 16-bit length, so anything longer is refused before a byte goes out.
bool WebSocketClient::Send(std::string_view payload) { return payload.size() <= 0xffff && SendFrame(0x2, payload); }

// Nothing is erased from in_ until the whole frame is there, so after false the same frame is
// parsed again from its start. The out parameters may have changed even then.
bool WebSocketClient::TakeFrame(unsigned char& opcode, std::string& payload, bool& fin) {
    if (in_.size() < 2) return false;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
    fin = (b(0) & 0x80) != 0;
    opcode = b(0) & 0x0f;
    const bool masked = (b(1) & 0x80) != 0;
    std::uint64_t len = b(1) & 0x7f;
    std::size_t at = 2;
    if (len == 126) {
        if (in_.size() < 4) return false;
        // Lengths are big-endian: 0x01 0x2C is 300.
        len = (std::uint64_t{b(2)} << 8) | b(3);
        at = 4;
    } else if (len == 127) {
        if (in_.size() < 10) return false;
        len = 0;
        for (std::size_t i = 2; i < 10; ++i) len = (len << 8) | b(i);
        at = 10;
    }
    const std::size_t maskAt = at;
    if (masked) at += 4;
    if (in_.size() < at + len) return false;
    payload.assign(in_, at, static_cast<std::size_t>(len));
    if (masked)
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ in_[maskAt + i % 4]);
    in_.erase(0, at + static_cast<std::size_t>(len));
    return true;
}

int WebSocketClient::ReadSome(int ms) {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, ms);
    while (ready < 0 && errno == EINTR) ready = ::poll(&p, 1, ms);
    // A poll that fails for another reason than a signal also counts as nothing read.
    if (ready <= 0) return 0;
    char buf[16384];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR) n = ::recv(fd_, buf, sizeof buf, 0);
    // Zero bytes from recv after a successful poll mean that the other side has finished sending.
    // Setting fd_ to -1 keeps the destructor from closing the descriptor again.
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return -1;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

WebSocketClient::Got WebSocketClient::Receive(int ms, std::string& message) {
    using namespace std::chrono;
    // A fixed end time, so that pings and partial frames do not extend the wait.
    const auto until = steady_clock::now() + milliseconds(ms);
    for (;;) {
        unsigned char opcode = 0;
        std::string payload;
        bool fin = true;
        // Buffered frames come before any read: one read can bring several messages, and the later
        // ones are returned by later calls even with ms at 0.
        while (TakeFrame(opcode, payload, fin)) {
            if (opcode == 0x9) {
                SendFrame(0xA, payload);
            } else if (opcode == 0x8) {
                ::close(fd_);
                fd_ = -1;
                return Got::Closed;
            } else if (opcode <= 0x2) {
                // Fragments are kept in a member because a ping may come between them, or the time
                // may run out before the last one.
                partial_ += payload;
                if (fin) {
                    message.swap(partial_);
                    // After the swap partial_ holds the caller's old text, which would otherwise
                    // begin the next message.
                    partial_.clear();
                    return Got::Message;
                }
            }
        }
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        // A negative timeout would make poll wait without end; at 0 it still picks up bytes that
        // are already there.
        const int n = ReadSome(static_cast<int>(std::max<long long>(left, 0)));
        if (n < 0) return Got::Closed;
        if (n == 0) return Got::Nothing;
    }
}

}  // namespace quandril::bench
