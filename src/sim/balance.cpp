/*
 * Plays a batch of seeded games, on several threads if asked, and turns their final totals into a
 * text report. RunBatch fills one slot per game; FormatReport then takes one seat's column at a
 * time out of those slots and passes it to Summarise for the figures and to Histogram for the
 * bars. The amounts stay in thousands of dollars and become millions when printed. The two halves
 * share nothing but the BatchResult, which carries its spec along so that the report can name
 * seats and seeds.
 */
#include "sim/balance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "sim/game_runner.h"

namespace quandril::sim {

namespace {

// Nearest rank, without interpolation, so the result is a total that some game really had. The
// input must be sorted ascending. With 1000 values, q = 0.10 gives 99.9 + 0.5, floored to index
// 100; with 4 values the median is index 2, the upper of the middle two.
float Quantile(const std::vector<float>& sorted, float q) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(std::floor(q * static_cast<float>(sorted.size() - 1) + 0.5f));
    return sorted[std::min(i, sorted.size() - 1)];
}

// The format must consume exactly one double; text beyond 63 characters is cut.
std::string Fmt(const char* format, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

// Thousands of dollars as millions, e.g. "12.35M".
std::string Millions(float thousands) { return Fmt("%.2fM", static_cast<double>(thousands) / 1000.0); }

std::string Percent(float share) { return Fmt("%.2f%%", static_cast<double>(share) * 100.0); }

struct Bin {
    const char* label;
    float upTo;  // thousands, inclusive
};
// The bounds must ascend, since Histogram stops at the first one a value does not exceed. The last
// bound is never compared: whatever passes the one before it lands in the last bin.
constexpr Bin kBins[] = {
    {"     <= $0", 0.0f},          {"  $0-$250K", 250.0f},     {"$250K-$500K", 500.0f},
    {"  $500K-$1M", 1000.0f},      {"     $1-$2M", 2000.0f},   {"     $2-$5M", 5000.0f},
    {"    $5-$10M", 10000.0f},     {"   $10-$20M", 20000.0f},  {"   $20-$50M", 50000.0f},
    {"  $50-$100M", 100000.0f},    {"     >$100M", 3.0e38f},
};

std::string Histogram(const std::vector<float>& totals) {
    constexpr std::size_t kBinCount = sizeof kBins / sizeof kBins[0];
    long counts[kBinCount] = {};
    for (float v : totals) {
        // The first bin holds everything at or below 0; the others run from
        // above the bound before them up to their own, so that the $10
        // million the objective needs to pass is still in the bin below it.
        std::size_t b = 0;
        while (b + 1 < kBinCount && v > kBins[b].upTo) ++b;
        ++counts[b];
    }
    // The scale of the bars: the fullest bin gets 40 marks whatever its share. With counts of 300
    // and 75 the bars are 40 and 10 long; a bin with less than an eightieth of the fullest shows
    // no mark, though its percentage is still printed.
    const long most = *std::max_element(std::begin(counts), std::end(counts));
    std::string out;
    for (std::size_t b = 0; b < kBinCount; ++b) {
        const double share = totals.empty() ? 0.0 : 100.0 * static_cast<double>(counts[b]) / static_cast<double>(totals.size());
        const int bar = most == 0 ? 0 : static_cast<int>(std::lround(40.0 * static_cast<double>(counts[b]) / static_cast<double>(most)));
        char line[128];
        std::snprintf(line, sizeof line, "  %11s %6.2f%% |%s\n", kBins[b].label, share, std::string(static_cast<std::size_t>(bar), '#').c_str());
        out += line;
    }
    return out;
}

std::string DistributionLines(const Distribution& d) {
    std::string out;
    out += "  games " + std::to_string(d.count) + "   met $10M: " + Percent(d.metShare) +
           "   broke: " + Percent(d.brokeShare) + "\n";
    out += "  median " + Millions(d.median) + "   mean " + Millions(d.mean) + "   p10 " + Millions(d.p10) +
           "   p25 " + Millions(d.p25) + "   p75 " + Millions(d.p75) + "   p90 " + Millions(d.p90) + "\n";
    out += "  min " + Millions(d.min) + "   max " + Millions(d.max) + "\n";
    return out;
}

}  // namespace

BatchResult RunBatch(const BatchSpec& spec) {
    BatchResult result;
    result.spec = spec;
    result.totals.resize(static_cast<std::size_t>(spec.games));
    std::vector<long> keys(static_cast<std::size_t>(spec.games), 0);
    std::atomic<long> next{0};
    std::mutex failMutex;
    std::exception_ptr failure;
    // Each worker draws game numbers from the shared counter until they run out, so a slow game
    // holds up one thread and not a fixed share of the batch.
    auto work = [&] {
        for (;;) {
            const long i = next.fetch_add(1);
            if (i >= spec.games) return;
            try {
                GameSetup setup;
                setup.data = spec.data;
                setup.bots = spec.bots;
                // The seed follows from the game's number alone, not from the thread that drew it:
                // with firstSeed 1, game 4 is always played with seed 5.
                setup.seed = spec.firstSeed + static_cast<std::uint64_t>(i);
                GameResult game = PlayGame(setup);
                // No lock is needed: a number is handed out once, so no two threads write the same
                // slot, and both vectors got their full size before the threads started.
                result.totals[static_cast<std::size_t>(i)] = std::move(game.totals);
                keys[static_cast<std::size_t>(i)] = game.keys;
            } catch (...) {
                std::lock_guard<std::mutex> lock(failMutex);
                if (!failure) failure = std::current_exception();
                // Moves the counter to the end, so the other workers stop after the game they are
                // in. Only the first exception is kept.
                next = spec.games;
                return;
            }
        }
    };
    const int jobs = std::max(1, spec.jobs);
    if (jobs == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
        for (auto& t : threads) t.join();
    }
    // Rethrown only here, after the joins: an exception leaving a thread would end the program,
    // and by now nobody else writes failure.
    if (failure) std::rethrow_exception(failure);
    for (long k : keys) result.keys += k;
    return result;
}

// Takes its own copy because it sorts; the caller's order, one entry per game, stays intact.
Distribution Summarise(std::vector<float> totals) {
    Distribution d;
    d.count = static_cast<long>(totals.size());
    // Without games everything stays 0, and the divisions by n below are never reached.
    if (totals.empty()) return d;
    std::sort(totals.begin(), totals.end());
    double sum = 0;
    long met = 0, broke = 0;
    for (float v : totals) {
        sum += static_cast<double>(v);
        // Exactly 10000 does not meet the objective, while exactly 0 counts as broke.
        met += MetObjective(v) ? 1 : 0;
        broke += v <= 0 ? 1 : 0;
    }
    const auto n = static_cast<double>(totals.size());
    d.mean = static_cast<float>(sum / n);
    d.metShare = static_cast<float>(static_cast<double>(met) / n);
    d.brokeShare = static_cast<float>(static_cast<double>(broke) / n);
    d.min = totals.front();
    d.max = totals.back();
    d.p10 = Quantile(totals, 0.10f);
    d.p25 = Quantile(totals, 0.25f);
    d.median = Quantile(totals, 0.50f);
    d.p75 = Quantile(totals, 0.75f);
    d.p90 = Quantile(totals, 0.90f);
    return d;
}

std::string FormatReport(const BatchResult& result) {
    const BatchSpec& spec = result.spec;
    std::string lineup;
    for (const auto& b : spec.bots) lineup += (lineup.empty() ? "" : ",") + b;
    // The last seed is inclusive: firstSeed 1 and 1000 games print as 1-1000.
    std::string out = "== " + lineup + ": " + std::to_string(spec.games) + " games, seeds " +
                      std::to_string(spec.firstSeed) + "-" +
                      std::to_string(spec.firstSeed + static_cast<std::uint64_t>(spec.games) - 1) + "\n";
    const std::size_t seats = spec.bots.size();
    for (std::size_t s = 0; s < seats; ++s) {
        std::vector<float> v;
        v.reserve(result.totals.size());
        // Relies on every game having one total per bot, in line-up order.
        for (const auto& g : result.totals) v.push_back(g[s]);
        out += "-- trader " + std::to_string(s + 1) + " (" + spec.bots[s] + "): final total assets\n";
        out += DistributionLines(Summarise(v));
        out += Histogram(v);
    }
    // A lone trader has nobody to be compared with, so this part is left out.
    if (seats > 1) {
        std::vector<float> best, worst, gap;
        std::vector<long> wins(seats, 0);
        for (const auto& g : result.totals) {
            const auto hi = std::max_element(g.begin(), g.end());  // first of equals wins, as in the game
            const auto lo = std::min_element(g.begin(), g.end());
            best.push_back(*hi);
            worst.push_back(*lo);
            // The gap is taken within each game before it is summarised, so its median need not
            // equal the winners' median minus the losers'. A game ending at 12000 and 3000 adds
            // 9000 here.
            gap.push_back(*hi - *lo);
            ++wins[static_cast<std::size_t>(hi - g.begin())];
        }
        const Distribution b = Summarise(best), w = Summarise(worst), d = Summarise(gap);
        out += "-- spread of the traders in one game\n";
        out += "  winner: median " + Millions(b.median) + ", p10 " + Millions(b.p10) + ", p90 " + Millions(b.p90) + "\n";
        out += "  last:   median " + Millions(w.median) + ", p10 " + Millions(w.p10) + ", p90 " + Millions(w.p90) + "\n";
        out += "  winner minus last: median " + Millions(d.median) + ", p10 " + Millions(d.p10) + ", p90 " + Millions(d.p90) + "\n";
        out += "  wins by trader:";
        for (std::size_t s = 0; s < seats; ++s)
            out.append(" ").append(std::to_string(s + 1)).append(" (").append(spec.bots[s]).append(") ")
                .append(Percent(static_cast<float>(wins[s]) / static_cast<float>(result.totals.size())));
        out += "\n";
    }
    return out;
}

}  // namespace quandril::sim
