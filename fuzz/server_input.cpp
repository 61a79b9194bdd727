// What a client sends the game server: a user name, then keys (chat lines
// among them) and window sizes from the opener, a friend and a watcher of
// one game, in any order and any pieces, through the input the SSH door's
// callbacks hand them to; and the seats file of the store read back. Nothing
// crashes, nothing a client sends grows the bytes waiting for any client
// past their bound, and only the opener's S starts the game.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "server/room/client_input.h"
#include "server/room/client_terminal.h"
#include "server/room/game_code.h"
#include "server/room/room.h"
#include "server/room/store.h"

using namespace quandril;
using namespace quandril::server;
using fuzz::Expect;

namespace {

struct Link final : ClientLink {
    void outputReady() override {}
    void hangUp(const std::string&) override { hung = true; }
    bool hung = false;
};

// A frame drawn whole is far below this; the rest is the bound itself.
constexpr std::size_t kMostWaiting = kMaxPendingOutput + 64 * 1024;

void CheckLogin(std::string_view user) {
    const Login login = ParseLogin(user);
    if (login.ask != Ask::Join && login.ask != Ask::Watch && login.ask != Ask::Replay) return;
    Expect(login.code.size() == static_cast<std::size_t>(kCodeLength), "a code of another length");
    for (const char c : login.code) Expect(kCodeAlphabet.find(c) != std::string_view::npos, "a code outside the alphabet");
    const Login again = ParseLogin(login.code);
    Expect(again.ask == Ask::Join && again.code == login.code, "a code that does not join by itself");
}

void CheckSeats(const std::string& text) {
    const auto seats = ParseSeats(text);
    if (!seats) return;
    Expect(!seats->keys.empty() && seats->keys.size() + static_cast<std::size_t>(seats->computers) <= 4,
           "a seats file with no trader or more than four");
    for (const std::string& key : seats->keys) Expect(fuzz::Shown(key), "a key with bytes not to be shown");
    Expect(ParseSeats(FormatSeats(*seats)) == seats, "seats that do not read back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckLogin(text.substr(0, text.find('\n')));
    CheckSeats(text);

    const Store store("/nonexistent/quandril-fuzz");
    RoomSettings settings;
    settings.code = "ABCDEF";
    settings.watchCode = "GHJKLM";
    settings.lines = [](const std::string& code) {
        return JoinLines{"ssh -p 2222 " + code + "@host", "ssh -p 2222 watch-" + code + "@host", "ssh -p 2222 replay-" + code + "@host"};
    };
    settings.speed = 0;
    settings.store = &store;
    Room room(settings);
    Link links[3];
    std::shared_ptr<ClientTerminal> terminals[3];
    std::unique_ptr<ClientInput> inputs[3];
    std::shared_ptr<Member> members[3];
    TerminalSpec spec;
    spec.term = "xterm";
    spec.rows = 30;
    spec.cols = 80;
    for (int i = 0; i < 3; ++i) {
        terminals[i] = std::make_shared<ClientTerminal>(spec);
        members[i] = std::make_shared<Member>(terminals[i], links[i], i == 1 ? "SHA256:friend" : "");
        Expect(room.Enter(members[i], i == 2).empty(), "a client refused in an open lobby");
    }
    // The room is the fuzzer's: the inputs share it without owning it.
    std::shared_ptr<Room> shared(&room, [](Room*) {});
    for (int i = 0; i < 3; ++i) inputs[i] = std::make_unique<ClientInput>(shared, members[i]);

    bool openerAskedToStart = false;
    std::size_t at = 0;
    std::int64_t now = 0;
    while (at + 2 <= size) {
        const int who = data[at] % 3;
        const bool resize = (data[at] & 0x80) != 0;
        const std::size_t length = data[at + 1] % 32u;
        at += 2;
        const std::string_view piece = std::string_view(text).substr(at, length);
        at += piece.size();
        if (links[who].hung) continue;
        if (resize && piece.size() >= 4) {
            // A window change's two 32-bit sides, as a client may send any.
            auto side = [&](std::size_t k) {
                return static_cast<std::int64_t>(static_cast<std::int16_t>(
                    static_cast<unsigned char>(piece[k]) << 8 | static_cast<unsigned char>(piece[k + 1])));
            };
            inputs[who]->WindowChange(side(0), side(2));
        } else {
            if (who == 0 && piece.find_first_of("Ss") != std::string_view::npos) openerAskedToStart = true;
            inputs[who]->Data(piece, now);
            now += KeyDecoder::kFollowUpMs;
            inputs[who]->Due(now);
            room.Tick(now);
        }
        if (links[who].hung) room.Leave(members[who]);
        for (auto& t : terminals) Expect(t->takeOutput().size() <= kMostWaiting, "a client's bytes past their bound");
    }
    Expect(!room.Started() || openerAskedToStart, "the game started without the opener's S");
    room.Close("", "");
    return 0;
}
