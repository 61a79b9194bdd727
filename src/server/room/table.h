#pragma once
// What a client's door talks to once the client is in: a game's room, or
// the replay of a finished game played for that client alone. The door
// hands it what the client sends, from the door's thread.
#include <memory>
#include <vector>

namespace quandril::server {

struct Member;

class Table {
public:
    virtual ~Table() = default;
    // Keys the client typed, as its door decoded them.
    virtual void Typed(const Member& member, const std::vector<int>& keys) = 0;
    // The client's window, bounded to a terminal's sides; redrawn at once.
    virtual void Resized(const Member& member, int rows, int cols) = 0;
    // The client is gone (it left, or its connection dropped).
    virtual void Leave(const std::shared_ptr<Member>& member) = 0;
    // Its number in the log (a game's, a replay's), never a code.
    virtual int serial() const = 0;
};

}  // namespace quandril::server
