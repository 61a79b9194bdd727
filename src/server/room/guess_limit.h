#pragma once
// Limits on wrong game codes, apart from the limit on new connections: so
// many from one address (an IPv6 address counts by its /64, which one
// subscriber commonly holds whole) and so many across the server, each a
// bucket that refills at a steady rate. With the defaults a guesser at
// the server's whole allowance finds one of 32 games about once in 128
// years (the arithmetic is in the man page), while a trader who mistypes
// has five tries at once and one more every quarter of an hour.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "server/room/thread_safety.h"

namespace quandril::server {

struct GuessLimits {
    int addressBurst = 5;                              // wrong codes an address may try at once
    std::int64_t addressRefillMs = 15 * 60 * 1000;     // then one more each this long
    int serverBurst = 30;                              // and all addresses together
    std::int64_t serverRefillMs = 2 * 60 * 1000;       // 30 an hour
    std::size_t mostAddresses = 4096;                  // addresses remembered at once
};

// The part of an address the limit counts: an IPv4 address whole (also
// when it comes mapped into IPv6), an IPv6 address by its first 64 bits
// ("2001:db8:1:2::/64"); any other text as it is.
std::string AddressKey(std::string_view address);

// Guarded by its own lock: connections ask from their own threads.
class GuessLimit {
public:
    explicit GuessLimit(GuessLimits limits = {});
    // Before a code is looked up: "" when it may be, else the line that
    // tells the client why not and for how long. The same whatever the code,
    // so that a refusal tells nothing about it.
    std::string Check(std::string_view address, std::int64_t nowMs) EXCLUDES(m_);
    // The code looked up named no game.
    void Wrong(std::string_view address, std::int64_t nowMs) EXCLUDES(m_);

private:
    // Each bucket as the time it is full again (a generic cell rate): a
    // try conforms while that time is less than burst-1 refills ahead.
    struct Bucket {
        std::int64_t fullAtMs = 0;
    };
    static std::int64_t WaitMs(const Bucket& b, int burst, std::int64_t refillMs, std::int64_t nowMs);
    static void Spend(Bucket& b, std::int64_t refillMs, std::int64_t nowMs);
    void Forget(std::int64_t nowMs) REQUIRES(m_);

    const GuessLimits limits_;
    Mutex m_;
    Bucket server_ GUARDED_BY(m_);
    std::map<std::string, Bucket> addresses_ GUARDED_BY(m_);
};

}  // namespace quandril::server
