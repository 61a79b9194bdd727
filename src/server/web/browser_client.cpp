/*
 * Turns what one page sends into calls on a room, and what the room decides into messages for that
 * page. Enter finds the room through the hub and sets room_, member_ and, for a seat, seatKey_;
 * keys and chat go nowhere until then, and Leave clears the three again. The view outlives the
 * stay in the room, so a refusal or a last message can still be taken from it. The reason for an
 * end has a lock of its own, as the room may give it from another thread.
 */
#include "server/web/browser_client.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "server/room/game_code.h"

namespace quandril::server::web {

std::string SeatKeyOfToken(const std::array<std::uint8_t, kTokenBytes>& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr);
    // Base64 makes 4 characters of every 3 bytes begun: the 32 bytes of SHA-256 become 44.
    // EVP_EncodeBlock also writes a closing NUL that its count leaves out, hence the + 1.
    unsigned char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int written = EVP_EncodeBlock(text, digest, static_cast<int>(length));
    return "BROWSER-SHA256:" + std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(written));
}

bool NewToken(std::array<std::uint8_t, kTokenBytes>& token, std::string& why) {
    std::size_t got = 0;
    while (got < token.size()) {
        // getrandom may give fewer bytes than asked for or be interrupted by a signal, so the loop
        // asks for the rest until the array is full.
        const ssize_t n = ::getrandom(token.data() + got, token.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::string("no random token for a seat: ") + std::strerror(errno);
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

BrowserClient::BrowserClient(Hub& hub, LogSink log, std::string who, std::string peer, std::string door,
                             std::function<void()> wake)
    : hub_(hub), log_(std::move(log)), who_(std::move(who)), peer_(std::move(peer)), wake_(std::move(wake)),
      view_(std::make_shared<BrowserView>(wake_, std::move(door))) {}

BrowserClient::~BrowserClient() { Leave(); }

void BrowserClient::Log(const std::string& line) const {
    if (log_) log_(who_ + ": " + line);
}

void BrowserClient::Enter(const Join& join) {
    // The address's path as a login's user name: "/" opens a game.
    const Login login = ParseLogin(join.path.empty() ? "new" : join.path);
    if (login.ask == Ask::Unknown) {
        // The path may be a mistyped code: never logged.
        Refuse("no game has that address");
        Log("refused: no game has that address");
        return;
    }
    std::array<std::uint8_t, kTokenBytes> token = join.token;
    // A watcher holds no seat and needs no token; a player whose page sent none gets a new one,
    // which the page is told below once a seat is given.
    if (login.ask != Ask::Watch && !join.hasToken) {
        std::string why;
        if (!NewToken(token, why)) {
            Refuse("the server cannot give a seat now");
            Log("refused: " + why);
            return;
        }
    }
    auto member = std::make_shared<Member>(view_, *this, login.ask == Ask::Watch ? "" : SeatKeyOfToken(token),
                                           peer_ + " (browser)");
    const Entry entry = hub_.Enter(login, member, peer_);
    if (!entry.room) {
        Refuse(entry.refusal);
        Log("refused: " + entry.refusal);
        return;
    }
    room_ = entry.room;
    member_ = member;
    if (entry.seat > 0) seatKey_ = member->key;
    // The page keeps the token under the path that comes back to the game.
    if (entry.seat > 0) view_->seat(token, room_->code());
    Log(entry.seat > 0 ? "in game " + std::to_string(room_->serial()) + ", seat " + std::to_string(entry.seat)
                       : "watching game " + std::to_string(room_->serial()));
}

// Leaves first, so that the seat is given up before the newer page enters and seatKey_ no longer
// matches its token.
void BrowserClient::Replaced() {
    Leave();
    Refuse("this seat was taken up again from another page of this browser.");
}

void BrowserClient::Typed(const std::vector<int>& keys) {
    if (room_ && member_) room_->Typed(*member_, keys);
}

// The codes travel between two marks in a single call: {72, 105} reaches the room as four keys.
void BrowserClient::Pasted(const std::vector<int>& codes) {
    std::vector<int> keys;
    keys.reserve(codes.size() + 2);
    keys.push_back(kPasteStart);
    keys.insert(keys.end(), codes.begin(), codes.end());
    keys.push_back(kPasteEnd);
    Typed(keys);
}

void BrowserClient::Chatted(const std::string& codes) {
    if (room_ && member_) room_->Say(*member_, codes);
}

// May be called again: with both pointers empty, a second call changes nothing.
void BrowserClient::Leave() {
    if (room_ && member_) room_->Leave(member_);
    room_.reset();
    member_.reset();
    seatKey_.clear();
}

bool BrowserClient::Refuse(const std::string& why) {
    if (view_->closed()) return false;
    view_->farewell("quandril: " + why);
    return true;
}

void BrowserClient::outputReady() {
    if (wake_) wake_();
}

// The first reason stands if the room ends it twice. The lock is let go before end(), which calls
// wake_.
void BrowserClient::hangUp(const std::string& why) {
    {
        std::lock_guard lock(whyMutex_);
        if (why_.empty()) why_ = why;
    }
    view_->end();
}

std::string BrowserClient::EndReason() const {
    std::lock_guard lock(whyMutex_);
    return why_;
}

}  // namespace quandril::server::web
