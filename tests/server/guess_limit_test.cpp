// The limits on wrong codes: per address (an IPv6 address by its /64) and
// across the server, what they let through in a year at their fullest, and
// that one address spending its own does not shut others out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "server/room/game_code.h"
#include "server/room/guess_limit.h"

namespace quandril::server {
namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kYear = 8766 * kHour;  // 365.25 days
const std::int64_t kStart = 1000 * kHour;     // any steady clock's reading

TEST(GuessLimit, AddressesCountWholeOrByTheirSlash64) {
    struct Case {
        const char* address;
        const char* key;
    };
    for (const Case& c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"::ffff:127.1.2.3", "127.1.2.3"},
                          Case{"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"}, Case{"2001:db8:1:2::9", "2001:db8:1:2::/64"},
                          Case{"2001:db8:1:3::9", "2001:db8:1:3::/64"}, Case{"::1", "::/64"},
                          Case{"unknown", "unknown"}, Case{"", ""}})
        EXPECT_EQ(AddressKey(c.address), c.key) << c.address;
}

TEST(GuessLimit, AnAddressHasFiveWrongCodesAtOnceThenOneAQuarterOfAnHour) {
    GuessLimit limit;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(limit.Check("2001:db8::1", kStart), "") << i;
        limit.Wrong("2001:db8::1", kStart);
    }
    EXPECT_EQ(limit.Check("2001:db8::1", kStart), "Too many wrong codes came from your address: try again in 15 minutes.");
    EXPECT_NE(limit.Check("2001:db8::ffff", kStart), "") << "the same /64 is the same subscriber";
    EXPECT_EQ(limit.Check("2001:db8:0:1::1", kStart), "") << "another /64 is another";
    EXPECT_EQ(limit.Check("127.0.0.1", kStart), "");

    EXPECT_NE(limit.Check("2001:db8::1", kStart + 15 * kMinute - 1), "");
    EXPECT_EQ(limit.Check("2001:db8::1", kStart + 15 * kMinute), "");
    limit.Wrong("2001:db8::1", kStart + 15 * kMinute);
    EXPECT_EQ(limit.Check("2001:db8::1", kStart + 15 * kMinute + 1),
              "Too many wrong codes came from your address: try again in 15 minutes.");
    // Right codes cost nothing.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(limit.Check("127.0.0.1", kStart), "");
}

TEST(GuessLimit, TheServerTakesThirtyWrongCodesAtOnceThenThirtyAnHourFromAllAddresses) {
    GuessLimit limit;
    for (int i = 0; i < 30; ++i) {
        const std::string address = "10.0.0." + std::to_string(i);
        ASSERT_EQ(limit.Check(address, kStart), "") << i;
        limit.Wrong(address, kStart);
    }
    EXPECT_EQ(limit.Check("127.0.1.1", kStart), "Too many wrong codes were tried on this server: try again in 2 minutes.");
    EXPECT_EQ(limit.Check("127.0.1.1", kStart + 2 * kMinute), "");
}

TEST(GuessLimit, OneAddressAtItsLimitForADayNeverShutsAnotherOut) {
    GuessLimit limit;
    for (std::int64_t t = kStart; t < kStart + 24 * kHour; t += kMinute) {
        if (limit.Check("127.0.2.1", t).empty()) limit.Wrong("127.0.2.1", t);
        ASSERT_EQ(limit.Check("127.51.100.7", t), "") << (t - kStart) / kMinute << " minutes in";
    }
}

// A guesser with as many addresses as it likes, trying whenever the limits
// let it, for a year: the codes it may try, against the number of codes.
TEST(GuessLimit, AYearAtTheServersFullestAllowanceFindsOneOf32GamesWithAChanceUnderOnePercent) {
    GuessLimits small;
    small.mostAddresses = 64;  // the remembered addresses turn over all year
    GuessLimit limit(small);
    std::int64_t tried = 0;
    int next = 0;
    for (std::int64_t t = kStart; t <= kStart + kYear; t += small.serverRefillMs) {
        for (;;) {
            const std::string address = "10." + std::to_string(next / 65536 % 256) + "." + std::to_string(next / 256 % 256) +
                                        "." + std::to_string(next % 256);
            if (!limit.Check(address, t).empty()) break;
            limit.Wrong(address, t);
            ++tried;
            ++next;
        }
    }
    const double codes = std::pow(static_cast<double>(kCodeAlphabet.size()), kCodeLength);
    EXPECT_EQ(codes, 1073741824.0);
    EXPECT_EQ(tried, 30 + 8766 * 30) << "the burst and 30 an hour";
    const double chance = 1 - std::pow(1 - 32 / codes, static_cast<double>(tried));
    EXPECT_LT(chance, 0.008) << tried << " codes tried";
}

}  // namespace
}  // namespace quandril::server
