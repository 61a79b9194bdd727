// The bounds that keep one address from taking the server's places, and
// the log's sums of the refusals they make.
#include <gtest/gtest.h>

#include "server/room/open_per_address.h"
#include "server/ssh/repeated_refusals.h"

namespace quandril::server {
namespace {

TEST(OpenPerAddress, CountsAnAddressAndItsSlash64UntilItsPlacesAreGivenBack) {
    OpenPerAddress open(2);
    auto a = open.Take("2001:db8:1:2::10");
    auto b = open.Take("2001:db8:1:2:ffff::1");  // the same /64
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(open.Take("2001:db8:1:2::99"));
    EXPECT_TRUE(open.Take("2001:db8:1:3::1")) << "another /64 is another address";
    EXPECT_TRUE(open.Take("127.0.0.2"));
    auto copy = a;  // a place is given back when its last copy goes
    a.reset();
    EXPECT_FALSE(open.Take("2001:db8:1:2::99"));
    copy.reset();
    EXPECT_TRUE(open.Take("2001:db8:1:2::99"));
}

TEST(OpenPerAddress, APlaceOutlivingItsCounterIsGivenBackSafely) {
    std::shared_ptr<void> place;
    {
        OpenPerAddress open(1);
        place = open.Take("127.0.0.1");
        ASSERT_TRUE(place);
    }
    place.reset();  // the counts it gives back to are still there
}

TEST(RepeatedRefusals, LogsTheFirstOfEachAddressAndKindThenOneSumAMinute) {
    RepeatedRefusals r;
    const std::string kind = "too many connections open from one address (8)";
    EXPECT_TRUE(r.Note("127.0.0.1", kind, 0));
    EXPECT_TRUE(r.Note("127.0.0.2", kind, 0)) << "another address is logged at once";
    EXPECT_TRUE(r.Note("127.0.0.1", "other", 0)) << "another kind is logged at once";
    for (int i = 1; i <= 52274; ++i) EXPECT_FALSE(r.Note("127.0.0.1", kind, i % 59000));
    EXPECT_TRUE(r.Sums(59999).empty()) << "no sum before its minute is over";
    const auto sums = r.Sums(60000);
    ASSERT_EQ(sums.size(), 1u) << "addresses and kinds with nothing left out need no sum";
    EXPECT_EQ(sums[0], "refused 52274 more connections from 127.0.0.1 in the last minute: " + kind);
    // Still coming: summed the next minute, with no line of its own first.
    EXPECT_FALSE(r.Note("127.0.0.1", kind, 70000));
    EXPECT_EQ(r.Sums(120000).size(), 1u);
    // A quiet minute, and the next refusal is logged at once again.
    EXPECT_TRUE(r.Sums(180000).empty());
    EXPECT_TRUE(r.Note("127.0.0.1", kind, 180001));
}

TEST(RepeatedRefusals, ManyAddressesShareOneLineOnceTheTableIsFull) {
    RepeatedRefusals r;
    int logged = 0;
    for (std::size_t i = 0; i < kMostRefusedKeys + 500; ++i)
        logged += r.Note("10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256),
                         "kind", 0);
    EXPECT_EQ(logged, static_cast<int>(kMostRefusedKeys) + 1);
    const auto sums = r.Sums(60000);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0], "refused 499 more connections from other addresses in the last minute: kind");
}

}  // namespace
}  // namespace quandril::server
