/*
 * Counts refused connections by address key and reason: Note opens an entry and lets the first
 * through to the log, while Sums reports what piled up and drops entries that stayed quiet.
 */
#include "server/ssh/repeated_refusals.h"

#include "server/room/guess_limit.h"

namespace quandril::server {

bool RepeatedRefusals::Note(const std::string& address, const std::string& why, std::int64_t nowMs) {
    std::pair<std::string, std::string> key{AddressKey(address), why};
    // Only the address is merged, so past the limit each new reason still gets an entry of its
    // own.
    if (seen_.size() >= kMostRefusedKeys && !seen_.contains(key)) key.first = "other addresses";
    const auto [at, first] = seen_.try_emplace(std::move(key), Seen{nowMs, 0});
    if (first) return true;
    ++at->second.unlogged;
    return false;
}

std::vector<std::string> RepeatedRefusals::Sums(std::int64_t nowMs) {
    std::vector<std::string> lines;
    for (auto it = seen_.begin(); it != seen_.end();) {
        Seen& seen = it->second;
        if (nowMs - seen.sinceMs < kRefusalSumEveryMs) {
            ++it;
            continue;
        }
        // A minute without repeats forgets the entry, so the next refusal is logged at once again.
        if (seen.unlogged == 0) {
            it = seen_.erase(it);
            continue;
        }
        lines.push_back("refused " + std::to_string(seen.unlogged) + " more connection" + (seen.unlogged == 1 ? "" : "s") +
                        " from " + it->first.first + " in the last minute: " + it->first.second);
        // Still coming: the next minute sums them too, with no line of its own first.
        seen = {nowMs, 0};
        ++it;
    }
    return lines;
}

}  // namespace quandril::server
