#include <gtest/gtest.h>

#include "core/array1.h"

namespace quandril {
namespace {

TEST(Array1, IndexOneIsTheFirstItemAndNTheLast) {
    Array1<int, 3> a;
    a(1) = 10;
    a(3) = 30;
    EXPECT_EQ(a.items.front(), 10);
    EXPECT_EQ(a.items.back(), 30);

    // Rows of C items: (r, c) is item (r-1)*C + (c-1).
    Array2<int, 2, 3> b;
    b(1, 3) = 5;
    b(2, 1) = 7;
    EXPECT_EQ(b.items[2], 5);
    EXPECT_EQ(b.items[3], 7);
}

#ifndef NDEBUG
// A debug build stops at an index outside the array instead of reaching a
// neighbouring field; a negative index is caught too, not wrapped around.
// The arrays sit between other fields, as in the game's state, so that only
// the check can stop the access (AddressSanitizer does not see inside a
// struct).
TEST(Array1DeathTest, IndexOutsideStopsADebugBuild) {
    struct {
        int before = 0;
        Array1<int, 3> a;
        Array2<int, 2, 3> b;
        int after = 0;
    } fields;
    for (const int i : {0, 4, -1}) EXPECT_DEATH(fields.a(i), "") << "index " << i;

    const int outside[][2] = {{0, 1}, {3, 1}, {1, 0}, {1, 4}, {-1, 2}};
    for (const auto& rc : outside) EXPECT_DEATH(fields.b(rc[0], rc[1]), "") << rc[0] << "," << rc[1];
}
#endif

}  // namespace
}  // namespace quandril
