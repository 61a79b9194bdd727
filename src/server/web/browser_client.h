#pragma once
// One browser at a game: the door's side of a member of a room. It asks
// the hub for the game the page's address names, binds a trader's seat to
// the page's token (a new one from the kernel's random source when the
// page has none for that game), and hands the room the keys the page sent.
// The door's thread calls it; the room calls its view and link from any.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/room/hub.h"
#include "server/web/browser_view.h"
#include "server/web/protocol.h"

namespace quandril::server::web {

// The room's key for a seat a token binds: a digest of the token, so that
// the token itself is never kept or logged; apart from any SSH key's.
std::string SeatKeyOfToken(const std::array<std::uint8_t, kTokenBytes>& token);
// 128 bits from getrandom; false (why says it) when the kernel has none.
bool NewToken(std::array<std::uint8_t, kTokenBytes>& token, std::string& why);

class BrowserClient final : public ClientLink {
public:
    // peer: the browser's address, which the limits on wrong codes count
    // by; door: the door's address, that the lines back are made of; wake:
    // a message waits for the door to send (from any thread).
    BrowserClient(Hub& hub, LogSink log, std::string who, std::string peer, std::string door,
                  std::function<void()> wake);
    ~BrowserClient() override;

    BrowserView& view() { return *view_; }
    void Enter(const Join& join);
    void Typed(const std::vector<int>& keys);
    void Pasted(const std::vector<int>& codes);
    // A chat line the page's entry sent whole (code page 437 codes).
    void Chatted(const std::string& codes);
    void Leave();
    bool InGame() const { return room_ != nullptr; }
    // The room's key of its seat ("" watching, or before it is in).
    const std::string& SeatKey() const { return seatKey_; }
    // Another page of the same browser took its seat up again: this one,
    // whose connection may be dead without a word, leaves and is told so.
    void Replaced();
    // Told why it may not play, unless it was told something last already.
    bool Refuse(const std::string& why);

    void outputReady() override;
    void hangUp(const std::string& why) override;
    // Why the room ended it, for the door's last line of it ("" before).
    std::string EndReason() const;

private:
    void Log(const std::string& line) const;

    Hub& hub_;
    LogSink log_;
    std::string who_;
    std::string peer_;
    std::function<void()> wake_;
    std::shared_ptr<BrowserView> view_;
    std::shared_ptr<Room> room_;
    std::shared_ptr<Member> member_;
    std::string seatKey_;
    mutable std::mutex whyMutex_;
    std::string why_;
};

}  // namespace quandril::server::web
