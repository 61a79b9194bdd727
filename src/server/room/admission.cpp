/*
 * Admits or refuses a new connection by the open count and a sliding minute per address; an empty
 * string means admitted.
 */
#include "server/room/admission.h"

namespace quandril::server {

namespace {
constexpr std::int64_t kMinuteMs = 60 * 1000;
}  // namespace

std::string Admission::Admit(const std::string& address, std::int64_t nowMs, int open) {
    // Addresses quiet for a minute are forgotten: the table stays small.
    for (auto it = recent_.begin(); it != recent_.end();) {
        // Oldest time first, provided nowMs never runs backwards between calls.
        auto& times = it->second;
        while (!times.empty() && nowMs - times.front() >= kMinuteMs) times.pop_front();
        it = times.empty() ? recent_.erase(it) : std::next(it);
    }
    if (open >= max_) return "too many connections (" + std::to_string(max_) + ")";
    auto& times = recent_[address];
    if (static_cast<int>(times.size()) >= perMinute_)
        return "too many new connections from one address (" + std::to_string(perMinute_) + " a minute)";
    // Only admissions are counted, so refused retries do not lengthen the wait.
    times.push_back(nowMs);
    return "";
}

}  // namespace quandril::server
