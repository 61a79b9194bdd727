#include <gtest/gtest.h>

#include <set>

#include "platform/portable/seeded_random.h"

namespace quandril {
namespace {

// Reference values worked out apart from this code (splitmix64 seeding,
// xoshiro128**), so a replay with --seed gives the same game everywhere.
TEST(SeededRandom, AGivenSeedGivesTheReferenceSequence) {
    SeededRandom zero(0);
    EXPECT_EQ(zero.nextBits(), 0xdec9045du);
    EXPECT_EQ(zero.nextBits(), 0x9a089d75u);
    SeededRandom r(12345);
    EXPECT_EQ(r.draw(), 0x89f4beu * 0x1p-24f);
    EXPECT_EQ(r.draw(), 0x94e95au * 0x1p-24f);
    EXPECT_EQ(r.draw(), 0x7a8293u * 0x1p-24f);
}

TEST(SeededRandom, SameSeedSameDrawsOtherSeedOtherDraws) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.draw();
        EXPECT_EQ(x, b.draw());
        differs = differs || x != c.draw();
    }
    EXPECT_TRUE(differs);
}

TEST(SeededRandom, DrawsStayInTheHalfOpenUnitRangeAndSpreadOverIt) {
    SeededRandom r(7);
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const float x = r.draw();
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
        ++buckets[static_cast<int>(x * 10.0f)];
    }
    for (int count : buckets) {
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
    // The largest value 24 bits can give is still below 1 as a float.
    EXPECT_LT(static_cast<float>(0xFFFFFFu) * 0x1p-24f, 1.0f);
}

TEST(SeededRandom, UnseededGeneratorsDiffer) {
    std::set<std::uint32_t> firsts;
    for (int i = 0; i < 4; ++i) firsts.insert(SeededRandom().nextBits());
    EXPECT_GT(firsts.size(), 1u);
}

}  // namespace
}  // namespace quandril
