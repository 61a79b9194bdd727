#pragma once
// The log's lines for requests a connection refuses: each kind at most
// once a minute, so that a client repeating one request cannot flood the
// log, with the count of those left out since.
#include <cstdint>
#include <map>
#include <string>

namespace quandril::server {

inline constexpr std::int64_t kRefusalLogEveryMs = 60 * 1000;
// Kinds told apart; past this many, the rest count as one.
inline constexpr std::size_t kMostRefusalKinds = 32;

class RefusalLog {
public:
    // The line to log for refusing what (a request of this kind) at nowMs
    // (steady clock), or "" when its kind was logged less than a minute ago.
    std::string Line(int kind, const std::string& what, std::int64_t nowMs);

private:
    struct Seen {
        std::int64_t loggedMs = 0;
        int unlogged = 0;
    };
    std::map<int, Seen> kinds_;
};

}  // namespace quandril::server
