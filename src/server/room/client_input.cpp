/*
 * Passes a client's decoded keys and bounded window sizes on to its room; typed bytes and the
 * timer both draw on one key decoder, and the room is not called when no key came out.
 */
#include "server/room/client_input.h"

#include <algorithm>

#include "server/room/client_terminal.h"

namespace quandril::server {

void ClientInput::Data(std::string_view bytes, std::int64_t nowMs) {
    const auto keys = keys_.typed(bytes, nowMs);
    if (!keys.empty()) room_->Typed(*member_, keys);
}

void ClientInput::WindowChange(std::int64_t cols, std::int64_t rows) {
    // Clamped while still 64 bits wide, because a cast to int first could turn a huge number into
    // an ordinary size; TerminalSide then lifts 0 to 1.
    auto side = [](std::int64_t told) { return TerminalSide(static_cast<int>(std::clamp<std::int64_t>(told, 0, kMostTerminalSide))); };
    room_->Resized(*member_, side(rows), side(cols));
}

void ClientInput::Due(std::int64_t nowMs) {
    if (nowMs < keys_.dueMs()) return;
    const auto keys = keys_.expired(nowMs);
    if (!keys.empty()) room_->Typed(*member_, keys);
}

}  // namespace quandril::server
