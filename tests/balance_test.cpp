// Keeps the shipped reference data honest: a seeded run of the bots must
// stay inside the balance bands. The seeds are not those of the published
// figures, so this is an independent sample. Each band is widened by three
// standard errors of its estimate at this sample size, and by nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/balance.h"

namespace quandril::sim {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Smaller under the sanitizers (ten times slower); the bands widen with it.
constexpr long kTrendGames = kSanitized ? 400 : 3000;
constexpr long kOtherGames = kSanitized ? 300 : 1500;
constexpr std::uint64_t kFirstSeed = 900001;

BatchResult Play(const std::vector<std::string>& bots, long games) {
    std::ifstream in(QUANDRIL_SOURCE_DIR "/data/QUANDAT1.DAT", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    BatchSpec spec;
    spec.data = bytes.str();
    spec.bots = bots;
    spec.firstSeed = kFirstSeed;
    spec.games = games;
    spec.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return RunBatch(spec);
}

std::vector<float> Totals(const BatchResult& r) {
    std::vector<float> v;
    for (const auto& g : r.totals) v.push_back(g[0]);
    return v;
}

// The distance from the median to the order statistic 1.5 sqrt(n) places
// away from the middle (up or down): three standard errors of a median, a
// binomial bound free of any model of the distribution.
float MedianSlack(std::vector<float> totals, bool above) {
    std::sort(totals.begin(), totals.end());
    const double n = static_cast<double>(totals.size());
    const double middle = n / 2.0;
    const double at = above ? std::ceil(middle + 1.5 * std::sqrt(n)) : std::floor(middle - 1.5 * std::sqrt(n));
    const auto i = static_cast<std::size_t>(std::clamp(at, 0.0, n - 1.0));
    return std::fabs(totals[i] - Summarise(totals).median);
}

// Three standard errors of a share p estimated from n games.
float Slack(float p, long n) { return 3.0f * std::sqrt(p * (1.0f - p) / static_cast<float>(n)); }

TEST(BalanceTest, TheTrendFollowerMeetsTheObjectiveInFifteenToThirtyFivePercent) {
    const Distribution d = Summarise(Totals(Play({"trend"}, kTrendGames)));
    EXPECT_GE(d.metShare, 0.15f - Slack(0.15f, d.count));
    EXPECT_LE(d.metShare, 0.35f + Slack(0.35f, d.count));
}

TEST(BalanceTest, HoldingTheMoneyMarketAlmostNeverMeetsIt) {
    const Distribution d = Summarise(Totals(Play({"money"}, kOtherGames)));
    EXPECT_LT(d.metShare, 0.01f + Slack(0.01f, d.count));
}

TEST(BalanceTest, TheRandomTradersMedianEndsBelowTheStartingMillion) {
    const std::vector<float> totals = Totals(Play({"random"}, kOtherGames));
    const Distribution d = Summarise(totals);
    // Three standard errors of a median: the order statistics 1.5 sqrt(n)
    // places above the middle (a binomial bound, free of any model).
    std::vector<float> sorted = totals;
    std::sort(sorted.begin(), sorted.end());
    const auto n = sorted.size();
    const auto above = static_cast<std::size_t>(std::ceil(static_cast<double>(n) / 2.0 + 1.5 * std::sqrt(static_cast<double>(n))));
    ASSERT_LT(above, n);
    const float slack = sorted[above] - d.median;
    EXPECT_LT(d.median, 1000.0f + slack) << "median " << d.median << " slack " << slack;
}

// The computer traders' levels, on seeds of their own. The hard trader
// reaches the objective in at least twice the share of games the normal one
// does and finishes ahead of it in three games of four; the easy trader's
// median lies between the starting million and the normal one's median.
// Each bound is widened by three standard errors at this sample size.
constexpr long kLevelGames = kSanitized ? 120 : 400;

TEST(BalanceTest, TheHardTraderMeetsTheObjectiveTwiceAsOftenAsTheNormalOne) {
    const Distribution hard = Summarise(Totals(Play({"hard"}, kLevelGames)));
    const Distribution normal = Summarise(Totals(Play({"normal"}, kLevelGames)));
    const float n = static_cast<float>(kLevelGames);
    const float slack = 3.0f * std::sqrt(hard.metShare * (1.0f - hard.metShare) / n +
                                         4.0f * normal.metShare * (1.0f - normal.metShare) / n);
    EXPECT_GE(hard.metShare, 2.0f * normal.metShare - slack) << "hard " << hard.metShare << " normal " << normal.metShare;
}

TEST(BalanceTest, TheHardTraderFinishesAheadOfTheNormalOneInThreeGamesOfFour) {
    const BatchResult r = Play({"hard", "normal"}, kLevelGames);
    long ahead = 0;
    for (const auto& game : r.totals) ahead += game[0] > game[1] ? 1 : 0;
    const float share = static_cast<float>(ahead) / static_cast<float>(r.totals.size());
    EXPECT_GE(share, 0.75f - Slack(0.75f, static_cast<long>(r.totals.size()))) << share;
}

TEST(BalanceTest, TheEasyTradersMedianLiesBetweenTheMillionAndTheNormalOnes) {
    const std::vector<float> easy = Totals(Play({"easy"}, kLevelGames));
    const std::vector<float> normal = Totals(Play({"normal"}, kLevelGames));
    const float easyMedian = Summarise(easy).median;
    EXPECT_GT(easyMedian, 1000.0f - MedianSlack(easy, false)) << easyMedian;
    EXPECT_LT(easyMedian, Summarise(normal).median + MedianSlack(easy, true) + MedianSlack(normal, true))
        << easyMedian << " normal " << Summarise(normal).median;
}

}  // namespace
}  // namespace quandril::sim
