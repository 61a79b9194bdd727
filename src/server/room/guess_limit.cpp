/*
 * Counts wrong codes in one bucket per address and one for the whole server, and says how long a
 * client must wait once either is used up. Check only reads the buckets and Wrong spends from
 * both, so a caller asks Check before the lookup and calls Wrong after a miss. A bucket is a
 * single time, the moment it is full again, so refilling needs no timer. AddressKey decides which
 * addresses share a bucket, and Forget bounds how many are remembered.
 */
#include "server/room/guess_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace quandril::server {

namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;

std::string Minutes(std::int64_t ms) {
    // Rounded up, so that a client who waits as long as told is not early: 61000 ms reads as 2
    // minutes.
    const std::int64_t minutes = std::max<std::int64_t>(1, (ms + kMinuteMs - 1) / kMinuteMs);
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

std::string AddressKey(std::string_view address) {
    // inet_pton needs a terminated string, which a string_view does not promise, and the cut
    // bounds the copy.
    const std::string text(address.substr(0, INET6_ADDRSTRLEN));
    unsigned char bytes[16];
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1) return text;
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1) return std::string(address);
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char out[INET6_ADDRSTRLEN] = "";
    if (std::memcmp(bytes, kMapped, sizeof kMapped) == 0) {
        ::inet_ntop(AF_INET, bytes + 12, out, sizeof out);
        return out;
    }
    // Clearing the last 8 bytes gives all addresses of one /64 the same key, so changing the lower
    // half brings no fresh bucket.
    std::memset(bytes + 8, 0, 8);
    ::inet_ntop(AF_INET6, bytes, out, sizeof out);
    return std::string(out) + "/64";
}

GuessLimit::GuessLimit(GuessLimits limits) : limits_(limits) {}

std::int64_t GuessLimit::WaitMs(const Bucket& b, int burst, std::int64_t refillMs, std::int64_t nowMs) {
    // With a burst of 5 and a refill of 15 minutes the slack is 60 minutes. Five wrong codes at
    // once put fullAtMs 75 minutes ahead, so the wait is 15; after four it is 0.
    const std::int64_t slack = static_cast<std::int64_t>(burst - 1) * refillMs;
    return std::max<std::int64_t>(0, b.fullAtMs - slack - nowMs);
}

void GuessLimit::Spend(Bucket& b, std::int64_t refillMs, std::int64_t nowMs) {
    // Counting from now when fullAtMs has passed keeps idle time from saving up more than the
    // burst.
    b.fullAtMs = std::max(b.fullAtMs, nowMs) + refillMs;
}

std::string GuessLimit::Check(std::string_view address, std::int64_t nowMs) {
    MutexLock lock(m_);
    // Looked up with find, so that checking an address never adds an entry for it.
    if (const auto it = addresses_.find(AddressKey(address)); it != addresses_.end()) {
        const std::int64_t wait = WaitMs(it->second, limits_.addressBurst, limits_.addressRefillMs, nowMs);
        if (wait > 0) return "Too many wrong codes came from your address: try again in " + Minutes(wait) + ".";
    }
    const std::int64_t wait = WaitMs(server_, limits_.serverBurst, limits_.serverRefillMs, nowMs);
    if (wait > 0) return "Too many wrong codes were tried on this server: try again in " + Minutes(wait) + ".";
    return "";
}

void GuessLimit::Wrong(std::string_view address, std::int64_t nowMs) {
    MutexLock lock(m_);
    Spend(server_, limits_.serverRefillMs, nowMs);
    Spend(addresses_[AddressKey(address)], limits_.addressRefillMs, nowMs);
    if (addresses_.size() > limits_.mostAddresses) Forget(nowMs);
}

void GuessLimit::Forget(std::int64_t nowMs) {
    // A bucket full again is the same as none.
    std::erase_if(addresses_, [&](const auto& a) { return a.second.fullAtMs <= nowMs; });
    // Still too many: the fullest goes, which gives its address back at
    // most its burst; the server's bucket still bounds them all.
    while (addresses_.size() > limits_.mostAddresses) {
        // The earliest fullAtMs has the least left to refill, so dropping that bucket forgives the
        // fewest wrong codes.
        const auto fullest = std::min_element(addresses_.begin(), addresses_.end(), [](const auto& a, const auto& b) {
            return a.second.fullAtMs < b.second.fullAtMs;
        });
        addresses_.erase(fullest);
    }
}

}  // namespace quandril::server
