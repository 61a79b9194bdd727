/*
 * Keeps one entry per kind of request, holding when it was last logged and how many repeats were
 * swallowed since.
 */
#include "server/ssh/refusal_log.h"

namespace quandril::server {

namespace {
constexpr int kOtherKinds = -1;
}

std::string RefusalLog::Line(int kind, const std::string& what, std::int64_t nowMs) {
    // Once 32 kinds are held, a new one shares the entry -1, so the map stops at 33.
    if (kinds_.size() >= kMostRefusalKinds && !kinds_.contains(kind)) kind = kOtherKinds;
    const auto [at, first] = kinds_.try_emplace(kind);
    Seen& seen = at->second;
    if (!first && nowMs - seen.loggedMs < kRefusalLogEveryMs) {
        ++seen.unlogged;
        return "";
    }
    std::string line = "refused " + what;
    if (seen.unlogged > 0) line += " (and " + std::to_string(seen.unlogged) + " more like it since its last line)";
    seen = {nowMs, 0};
    return line;
}

}  // namespace quandril::server
