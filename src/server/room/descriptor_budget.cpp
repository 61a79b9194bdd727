/*
 * Shares a descriptor limit out between games, connections and a fixed reserve, and decides from
 * the number of open connections whether a new one is admitted, refused with a reason or closed.
 * RaiseFileLimit reports the process's limit, BudgetFor turns a limit into a budget, and Place,
 * FullText and NearLimitNote work from that budget. AcceptBackoff stands apart, keeping its own
 * state between failures to space out retries and log lines.
 */
#include "server/room/descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quandril::server {

namespace {

// 64 kept back plus 16 refused connections at 2 each makes 96, taken off before games and
// connections get a share.
constexpr long kFixed = kDescriptorsKept + static_cast<long>(kRefusalLane) * kDescriptorsPerConnection;

long Clamp(rlim_t value) {
    constexpr long kMost = 1L << 30;
    // Infinity and anything past 2^30 become 2^30, so the sums made from a limit stay well inside
    // a long.
    return value == RLIM_INFINITY || value > static_cast<rlim_t>(kMost) ? kMost : static_cast<long>(value);
}

}  // namespace

long LeastDescriptorLimit() { return kFixed + kDescriptorsPerGame + kDescriptorsPerConnection; }

DescriptorBudget BudgetFor(long limit, int wantedConnections, int wantedGames) {
    DescriptorBudget b;
    b.limit = limit;
    const long room = limit - kFixed;
    // The early return leaves connections and refusing at zero, and Place then answers Close for
    // every newcomer.
    if (room < kDescriptorsPerGame + kDescriptorsPerConnection || wantedConnections < 1 || wantedGames < 1) return b;
    // Every game has a connection at least: no more games than that allows.
    b.games = static_cast<int>(std::min<long>(wantedGames, room / (kDescriptorsPerGame + kDescriptorsPerConnection)));
    // Games take their share first. With a limit of 1024, 32 games and 1000 connections wanted,
    // room is 928, all 32 games fit, and (928 - 32) / 2 leaves 448 connections.
    b.connections = static_cast<int>(std::min<long>(wantedConnections, (room - long{b.games} * kDescriptorsPerGame) / kDescriptorsPerConnection));
    b.refusing = kRefusalLane;
    // A tenth below the budget, but at least one connection below it and never under 1: 448 gives
    // 404, and 1 gives 1.
    b.near = std::max(1, b.connections - std::max(1, b.connections / 10));
    return b;
}

std::string BudgetLine(const DescriptorBudget& b, int wantedConnections, int wantedGames) {
    std::string line = "descriptors: room for " + std::to_string(b.connections) + " connections and " + std::to_string(b.games) +
                       " games under " + std::to_string(b.limit) + " (" + std::to_string(kDescriptorsPerConnection) +
                       " a connection, " + std::to_string(kDescriptorsPerGame) + " a game, " + std::to_string(kFixed) +
                       " kept for saves, the store and refusals)";
    if (b.connections < wantedConnections) line += "; --max-connections " + std::to_string(wantedConnections) + " lowered to it";
    if (b.games < wantedGames) line += "; --max-games " + std::to_string(wantedGames) + " lowered to it";
    return line;
}

Placement Place(const DescriptorBudget& b, int open) {
    if (open < b.connections) return Placement::Admit;
    if (open < b.connections + b.refusing) return Placement::Refuse;
    return Placement::Close;
}

std::string FullText(const DescriptorBudget& b) {
    return "The server holds as many connections as it may (" + std::to_string(b.connections) + "): try again later.";
}

FileLimit RaiseFileLimit() {
    FileLimit f;
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) {
        f.problem = std::strerror(errno);
        return f;
    }
    f.before = Clamp(r.rlim_cur);
    f.hard = Clamp(r.rlim_max);
    f.soft = f.before;
    if (r.rlim_cur == r.rlim_max) return f;
    r.rlim_cur = r.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &r) != 0) {
        f.problem = std::strerror(errno);
        return f;
    }
    f.soft = f.hard;
    return f;
}

std::string FileLimitLine(const FileLimit& f) {
    std::string line = "descriptor limit: soft " + std::to_string(f.before) + ", hard " + std::to_string(f.hard);
    if (!f.problem.empty()) return line + "; the soft limit stays: " + f.problem;
    if (f.soft != f.before) return line + "; soft raised to " + std::to_string(f.soft);
    return line;
}

AcceptBackoff::Step AcceptBackoff::Failed(std::int64_t nowMs, const std::string& why) {
    // Rests run 10, 20, 40 and so on to 640, then stay at 1000 ms; Succeeded sets restMs_ to 0,
    // which starts the row again.
    restMs_ = restMs_ == 0 ? kFirstRestMs : std::min(restMs_ * 2, kLongestRestMs);
    Step step;
    step.restMs = restMs_;
    // logged_ lets the first failure through whatever the clock reads; the rest still grows for
    // failures that are only counted.
    if (logged_ && nowMs - loggedMs_ < kLogEveryMs) {
        ++unlogged_;
        return step;
    }
    step.line = "accept failed: " + why;
    if (unlogged_ > 0) step.line += " (and " + std::to_string(unlogged_) + " times since the last line)";
    step.line += "; the next try in " + std::to_string(restMs_) + " ms";
    logged_ = true;
    loggedMs_ = nowMs;
    unlogged_ = 0;
    return step;
}

std::string NearLimitNote::Note(const DescriptorBudget& b, int open) {
    // Below four fifths of the budget the word may come again.
    if (said_ && open * 5 < b.connections * 4) said_ = false;
    // The gap between near and four fifths keeps a count that wavers around near from logging each
    // time: with 448 connections the word comes at 404 and is armed again at 358.
    if (said_ || open < b.near) return "";
    said_ = true;
    return "near the descriptor budget: " + std::to_string(open) + " of " + std::to_string(b.connections) + " connections";
}

}  // namespace quandril::server
