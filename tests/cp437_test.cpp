#include <gtest/gtest.h>

#include <set>

#include "platform/portable/cp437.h"

namespace quandril {
namespace {

TEST(Cp437, SpotChecksAcrossTheTable) {
    struct Case {
        int code;
        char32_t unicode;
        char ascii;
    };
    const Case cases[] = {
        {0, U' ', ' '},       {1, U'\u263A', 'o'},  {3, U'\u2665', '*'},  {13, U'\u266A', 'd'},
        {27, U'\u2190', '<'}, {31, U'\u25BC', 'v'}, {65, U'A', 'A'},      {127, U'\u2302', '^'},
        {128, U'\u00C7', 'C'}, {156, U'\u00A3', 'L'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'},
        {196, U'\u2500', '-'}, {205, U'\u2550', '='}, {201, U'\u2554', '+'}, {219, U'\u2588', '#'},
        {220, U'\u2584', '_'}, {221, U'\u258C', '['}, {222, U'\u2590', ']'}, {223, U'\u2580', '"'},
        {176, U'\u2591', '.'}, {224, U'\u03B1', 'a'}, {227, U'\u03C0', 'n'}, {254, U'\u25A0', '#'},
        {255, U'\u00A0', ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.unicode) << c.code;
        EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(c.code)), c.ascii) << c.code;
    }
    EXPECT_EQ(Cp437Utf8(205), "\u2550");
    EXPECT_EQ(Cp437Utf8(27), "\u2190");
    EXPECT_EQ(Cp437Utf8(130), "\u00E9");
}

TEST(Cp437, EveryGlyphIsPrintableAndDistinct) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        // Bytes of a multi-byte UTF-8 sequence are 0x80 or higher and pass; a raw control code or
        // DEL fails.
        for (char byte : Cp437Utf8(c)) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code;
        }
        const char a = Cp437Ascii(c);
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << code;
        // Code 0 is left out because it maps to the same blank as code 32. Code 255 stays in, as
        // its no-break space is a separate character.
        if (code != 0) {
            EXPECT_TRUE(seen.insert(Cp437ToUnicode(c)).second) << "code " << code;
        }
    }
}

TEST(Cp437, UnicodeMapsBackToItsCode) {
    // Starts at 1 because the blank shared by codes 0 and 32 maps back to 32.
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
    }
    EXPECT_EQ(Cp437FromUnicode(U' '), 32);
    EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);  // the euro sign came later
    EXPECT_EQ(Cp437FromUnicode(U'\u00C0'), -1);
}

}  // namespace
}  // namespace quandril
