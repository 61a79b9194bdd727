#pragma once
// What a terminal client sends its room, as a door that carries a
// terminal's bytes receives it: the bytes typed, decoded into keys (with
// the lone-ESC timer), and the window sizes it tells, at any time. The
// SSH door's callbacks hand everything here; the door's thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "server/room/client_keys.h"
#include "server/room/room.h"
#include "server/room/table.h"

namespace quandril::server {

class ClientInput {
public:
    ClientInput(std::shared_ptr<Table> room, std::shared_ptr<Member> member)
        : room_(std::move(room)), member_(std::move(member)) {}

    // Bytes the client typed at nowMs (steady clock).
    void Data(std::string_view bytes, std::int64_t nowMs);
    // A window change as the client gave it, columns first; any numbers,
    // bounded to a terminal's sides here. The client is redrawn at once.
    void WindowChange(std::int64_t cols, std::int64_t rows);
    // When a held lone ESC becomes a key (kNever: nothing held), and that
    // moment come.
    std::int64_t DueMs() const { return keys_.dueMs(); }
    void Due(std::int64_t nowMs);

private:
    const std::shared_ptr<Table> room_;
    const std::shared_ptr<Member> member_;
    ClientKeys keys_;
};

}  // namespace quandril::server
