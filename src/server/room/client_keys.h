#pragma once
// The keys in what a terminal client types, for any door that carries a
// terminal's bytes: decoded in bounded pieces, with the lone-ESC timer (an
// ESC may be the start of a longer key; alone for long enough, it is a
// key). Used on the door's thread alone.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quandril::server {

// Bytes of input decoded at a time: a flood is cut into pieces this big,
// so the decoder holds no more than this many keys at once.
inline constexpr std::size_t kInputChunk = 256;
// Keys taken from one piece of input; the rest of a flood is dropped, as
// the game's own type-ahead would be.
inline constexpr std::size_t kMostKeysAtOnce = 64;
// No time at which anything is due.
inline constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

class ClientKeys {
public:
    // The keys in the bytes typed at nowMs (steady clock), at most
    // kMostKeysAtOnce.
    std::vector<int> typed(std::string_view bytes, std::int64_t nowMs);
    // When a held lone ESC becomes a key; kNever when nothing is held.
    std::int64_t dueMs() const { return heldSinceMs_ < 0 ? kNever : heldSinceMs_ + KeyDecoder::kFollowUpMs; }
    // At or after dueMs: what the decoder held, as keys.
    std::vector<int> expired(std::int64_t nowMs);

private:
    KeyDecoder decoder_;
    std::int64_t heldSinceMs_ = -1;
};

}  // namespace quandril::server
