#pragma once
// At most so many connections open at once from one address (an IPv6
// address counts by its /64), across the server's doors: one person with
// a script cannot hold every place.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "server/room/thread_safety.h"

namespace quandril::server {

inline constexpr int kDefaultPerAddressOpen = 8;

// Shared by the doors; connections take their place from any thread.
class OpenPerAddress {
public:
    explicit OpenPerAddress(int most);
    // A place for one more connection from address, given back when the
    // last copy of it goes; null when the address holds most already.
    std::shared_ptr<void> Take(std::string_view address);
    int Most() const { return most_; }
    // The refusal's words, for the log and the client.
    std::string Refusal() const;

private:
    struct Counts {
        Mutex m;
        std::map<std::string, int> open GUARDED_BY(m);
    };
    const int most_;
    const std::shared_ptr<Counts> counts_;  // outlives the places still held
};

}  // namespace quandril::server
