// The browsers' door on any message: the decoder of the page's messages
// takes only what it can give back byte for byte, within its bounds, and
// names the fault of the rest with a plain text; the cells decoder a C++
// client uses never leaves a frame half changed or out of its range, and
// the moved message's reader takes only a game's path, as it was sent.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "server/web/protocol.h"

using namespace quandril;
using quandril::server::web::Chat;
using quandril::server::web::Join;
using quandril::server::web::Malformed;
using quandril::server::web::PageMessage;
using quandril::server::web::Paste;
using namespace quandril::server::web;
using fuzz::Expect;

namespace {

std::string Codes(const std::vector<int>& keys) {
    std::string s;
    for (const int k : keys) {
        Expect(k >= 0 && k <= 255, "a key outside code page 437");
        s += static_cast<char>(k);
    }
    return s;
}

std::string Encoded(const PageMessage& m) {
    if (const auto* j = std::get_if<Join>(&m)) return EncodeJoin(j->path, j->hasToken ? &j->token : nullptr);
    if (const auto* k = std::get_if<server::web::Keys>(&m)) {
        Expect(!k->keys.empty() && k->keys.size() <= kMostKeys, "keys beyond their bound");
        return EncodeKeys(Codes(k->keys));
    }
    if (const auto* p = std::get_if<Paste>(&m)) {
        Expect(!p->codes.empty() && p->codes.size() <= kMostPasted, "a paste beyond its bound");
        return EncodePaste(Codes(p->codes));
    }
    const auto& c = std::get<Chat>(m);
    Expect(!c.codes.empty() && c.codes.size() <= kMostChat, "a chat line beyond its bound");
    return EncodeChat(c.codes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PageMessage m = DecodePageMessage(bytes);
    if (const auto* bad = std::get_if<Malformed>(&m)) {
        Expect(bad->why != nullptr && fuzz::Shown(bad->why) && bad->why[0] != '\0', "a refusal without a plain reason");
    } else {
        Expect(size <= kMaxPageMessage, "a message over its bound taken");
        Expect(Encoded(m) == bytes, "a message taken that does not encode back to itself");
        if (const auto* j = std::get_if<Join>(&m)) Expect(j->path.size() <= kMostPath, "a path beyond its bound");
    }

    std::string path = "unchanged";
    if (ReadMoved(bytes, path)) {
        Expect(GamePath(path) && !path.empty(), "a moved message taken with no game's path");
        Expect(EncodeMoved(path) == bytes, "a moved message taken that does not encode back to itself");
    } else {
        Expect(path == "unchanged", "a refused moved message changed the path");
    }

    Frame before;
    before.cells[0] = Cell{'Q', 14, 1, 0};
    Frame after = before;
    if (ApplyCells(bytes, after)) {
        Expect(after.border <= 15 && after.cursorRow >= 1 && after.cursorRow <= kRows && after.cursorCol >= 1 &&
                   after.cursorCol <= kCols,
               "a frame out of its range");
        for (const Cell& c : after.cells) Expect(c.fg <= 15 && c.bg <= 15, "a colour out of the palette");
        // Nothing changed is no message at all.
        const std::string encoded = EncodeCells(&before, after);
        Frame again = before;
        Expect(after == before ? encoded.empty() : ApplyCells(encoded, again) && again == after,
               "the cells do not encode back");
    } else {
        Expect(after == before, "a refused cells message changed the frame");
    }
    return 0;
}
