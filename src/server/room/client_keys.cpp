/*
 * Runs typed bytes through one decoder that keeps an unfinished sequence between calls;
 * heldSinceMs_ records when its wait began, and expired turns what has waited long enough into
 * keys.
 */
#include "server/room/client_keys.h"

namespace quandril::server {

std::vector<int> ClientKeys::typed(std::string_view bytes, std::int64_t nowMs) {
    std::vector<int> keys;
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, kInputChunk);
        bytes.remove_prefix(piece.size());
        decoder_.feed(piece);
        // The decoder is drained even past the 64th key, so that the dropped keys do not turn up
        // in a later call.
        for (int k = decoder_.next(); k != kNoKey; k = decoder_.next())
            if (keys.size() < kMostKeysAtOnce) keys.push_back(k);
    }
    // What follows a lone ESC may have been here: its wait starts again.
    heldSinceMs_ = decoder_.holding() ? nowMs : -1;
    return keys;
}

std::vector<int> ClientKeys::expired(std::int64_t nowMs) {
    std::vector<int> keys;
    if (nowMs < dueMs()) return keys;
    heldSinceMs_ = -1;
    decoder_.expire();
    for (int k = decoder_.next(); k != kNoKey; k = decoder_.next()) keys.push_back(k);
    return keys;
}

}  // namespace quandril::server
