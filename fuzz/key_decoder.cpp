// The key decoder on any bytes: the keys do not depend on how the bytes
// were split up, and none of them is a control the game must never see.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/terminal/key_decoder.h"

using namespace quandril;
using fuzz::Expect;

namespace {
void Drain(KeyDecoder& decoder, std::vector<int>& keys) {
    for (int k; (k = decoder.next()) != kNoKey;) keys.push_back(k);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    KeyDecoder chunk;
    std::vector<int> chunkKeys;
    chunk.feed(bytes);
    Drain(chunk, chunkKeys);
    chunk.expire();
    Drain(chunk, chunkKeys);

    KeyDecoder single;
    std::vector<int> singleKeys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        single.feed(bytes.substr(i, 1));
        Drain(single, singleKeys);
    }
    single.expire();
    Drain(single, singleKeys);

    Expect(chunkKeys == singleKeys, "byte by byte gives other keys than one chunk");
    Expect(!chunk.holding() && !single.holding(), "bytes held after the follow-up time");
    // Characters, the key without a character, and the two marks around a paste.
    for (int k : chunkKeys)
        Expect(((k >= 0 && k <= kNonCharKey) || k == kPasteStart || k == kPasteEnd) && k != 27 && k != 10 &&
                   k != 127,
               "the key " + std::to_string(k) + " came out");
    return 0;
}
