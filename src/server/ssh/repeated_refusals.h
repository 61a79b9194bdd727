#pragma once
// The log's lines for connections refused before they are served: the
// first of each address and kind at once, then one sum a minute of those
// left out, so that a client reconnecting in a loop writes a line or two a
// minute, not one for each try.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quandril::server {

inline constexpr std::int64_t kRefusalSumEveryMs = 60 * 1000;
// Addresses and kinds told apart; past this many, the rest count under one.
inline constexpr std::size_t kMostRefusedKeys = 1024;

class RepeatedRefusals {
public:
    // True when this refusal (of name, from address, for why) is to be
    // logged now; otherwise it is counted for its minute's sum.
    bool Note(const std::string& address, const std::string& why, std::int64_t nowMs);
    // The sums due at nowMs (steady clock), a line for each address and
    // kind whose minute is over and which left refusals out.
    std::vector<std::string> Sums(std::int64_t nowMs);

private:
    struct Seen {
        std::int64_t sinceMs = 0;
        int unlogged = 0;
    };
    std::map<std::pair<std::string, std::string>, Seen> seen_;
};

}  // namespace quandril::server
