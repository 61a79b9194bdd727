#include "server/room/descriptor_budget.h"

#include <gtest/gtest.h>

namespace quandril::server {
namespace {

long Held(const DescriptorBudget& b) {
    return long{b.connections + b.refusing} * kDescriptorsPerConnection + long{b.games} * kDescriptorsPerGame + kDescriptorsKept;
}

TEST(DescriptorBudget, SharesTheLimitOutAndLowersOnlyWhatDoesNotFit) {
    struct Case {
        long limit;
        int wantedConnections, wantedGames;
        int connections, games;
    };
    const long least = LeastDescriptorLimit();
    const Case cases[] = {
        {20000, 64, 32, 64, 32},            // the defaults fit anywhere usual
        {20000, 100000, 2000, 8952, 2000},  // 2,000 games leave room for 8,952 connections
        {1024, 100000, 100000, 309, 309},   // a game for every connection, no more
        {1024, 100000, 32, 448, 32},
        {least, 10, 10, 1, 1},
        {least - 1, 10, 10, 0, 0},          // no room for one game
        {0, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        const DescriptorBudget b = BudgetFor(c.limit, c.wantedConnections, c.wantedGames);
        EXPECT_EQ(b.connections, c.connections) << c.limit;
        EXPECT_EQ(b.games, c.games) << c.limit;
        if (b.connections > 0) {
            EXPECT_LE(Held(b), c.limit) << c.limit;
        }
    }
}

TEST(DescriptorBudget, NeverHoldsMoreThanTheLimitAndUsesMostOfIt) {
    for (long limit = LeastDescriptorLimit(); limit < 70000; limit = limit * 5 / 4 + 7)
        for (const int games : {1, 32, 1000, 100000}) {
            const DescriptorBudget b = BudgetFor(limit, 1000000, games);
            ASSERT_GT(b.connections, 0) << limit;
            EXPECT_LE(Held(b), limit) << limit << " " << games;
            // What is left would not hold one more connection or game.
            EXPECT_GT(Held(b) + kDescriptorsPerConnection, limit) << limit << " " << games;
            EXPECT_GE(b.connections, b.games) << limit;
            EXPECT_GT(b.near, 0);
            EXPECT_LE(b.near, b.connections);
        }
}

TEST(DescriptorBudget, AdmitsThenRefusesWithALineThenCloses) {
    const DescriptorBudget b = BudgetFor(1024, 100, 10);
    ASSERT_EQ(b.connections, 100);
    EXPECT_EQ(Place(b, 0), Placement::Admit);
    EXPECT_EQ(Place(b, 99), Placement::Admit);
    EXPECT_EQ(Place(b, 100), Placement::Refuse);
    EXPECT_EQ(Place(b, 100 + kRefusalLane - 1), Placement::Refuse);
    EXPECT_EQ(Place(b, 100 + kRefusalLane), Placement::Close);
    EXPECT_EQ(FullText(b), "The server holds as many connections as it may (100): try again later.");
}

TEST(DescriptorBudget, TheStartLineSaysTheRoomAndWhatItLowered) {
    const std::string fits = BudgetLine(BudgetFor(20000, 64, 32), 64, 32);
    EXPECT_NE(fits.find("room for 64 connections and 32 games under 20000"), std::string::npos) << fits;
    EXPECT_EQ(fits.find("lowered"), std::string::npos) << fits;
    const std::string lowered = BudgetLine(BudgetFor(1024, 4000, 2000), 4000, 2000);
    EXPECT_NE(lowered.find("--max-connections 4000 lowered"), std::string::npos) << lowered;
    EXPECT_NE(lowered.find("--max-games 2000 lowered"), std::string::npos) << lowered;
}

TEST(AcceptBackoff, RestsLongerWhileItFailsAndLogsOnceASecond) {
    AcceptBackoff backoff;
    std::int64_t now = 5000;
    auto first = backoff.Failed(now, "Too many open files");
    EXPECT_EQ(first.restMs, AcceptBackoff::kFirstRestMs);
    EXPECT_NE(first.line.find("accept failed: Too many open files"), std::string::npos) << first.line;
    int rest = first.restMs, lines = 1;
    // A second of failures, each after the rest it was given.
    while (now + rest < 5000 + AcceptBackoff::kLogEveryMs) {
        now += rest;
        const auto step = backoff.Failed(now, "Too many open files");
        EXPECT_GE(step.restMs, rest);
        EXPECT_LE(step.restMs, AcceptBackoff::kLongestRestMs);
        rest = step.restMs;
        lines += step.line.empty() ? 0 : 1;
    }
    EXPECT_EQ(lines, 1);
    const auto later = backoff.Failed(5000 + AcceptBackoff::kLogEveryMs, "Too many open files");
    EXPECT_NE(later.line.find("times since the last line"), std::string::npos) << later.line;
    for (int i = 0; i < 20; ++i) EXPECT_LE(backoff.Failed(now, "x").restMs, AcceptBackoff::kLongestRestMs);
    EXPECT_EQ(backoff.Failed(now, "x").restMs, AcceptBackoff::kLongestRestMs);
    backoff.Succeeded();
    EXPECT_EQ(backoff.Failed(now + 5000, "x").restMs, AcceptBackoff::kFirstRestMs);
}

TEST(NearLimitNote, SaysItOnceNearTheBudgetAndAgainAfterFallingWellBelow) {
    const DescriptorBudget b = BudgetFor(20000, 100, 10);
    NearLimitNote note;
    EXPECT_EQ(note.Note(b, 50), "");
    EXPECT_EQ(note.Note(b, b.near - 1), "");
    EXPECT_EQ(note.Note(b, b.near), "near the descriptor budget: 90 of 100 connections");
    EXPECT_EQ(note.Note(b, 100), "");
    EXPECT_EQ(note.Note(b, 85), "");  // not yet well below
    EXPECT_EQ(note.Note(b, 79), "");
    EXPECT_NE(note.Note(b, 95), "");
}

}  // namespace
}  // namespace quandril::server
