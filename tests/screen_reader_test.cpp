/*
 * Checks the code that reads numbers, tips and headings back from a drawn frame. Each test writes
 * text into a Frame, wraps it in a ScreenText and compares what is read. For numbers the yardstick
 * is ReadLeadingNumber, the game's own reader, so the two must agree even on malformed text.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "computer/screen.h"
#include "core/number_text.h"
#include "platform/portable/seeded_random.h"

namespace quandril::computer {
namespace {

// Sets character codes only and leaves colours alone. The text must fit in the row, as nothing
// here wraps or cuts it. The cast keeps codes above 127, such as \xff, positive.
void Put(Frame& f, int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) f.at(row, col + static_cast<int>(i)).ch = static_cast<std::uint8_t>(text[i]);
}

// The screen reader must give the very float the game's own reader gives
// for the same text (bits compared, so that -0 and 0 differ).
void ExpectReadsAsTheGameDoes(const std::string& text) {
    Frame f;
    Put(f, 5, 1, text);
    const ScreenText s(f);
    bool ok = false;
    const float game = ReadLeadingNumber(text, 0, &ok);
    const auto read = NumberIn(s, 5, 1, static_cast<int>(text.size()));
    // Both readers must agree on whether there is a number at all. The assertion leaves this
    // helper before an empty result could be dereferenced.
    ASSERT_EQ(read.has_value(), ok) << "'" << text << "'";
    if (ok) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*read), std::bit_cast<std::uint32_t>(game)) << "'" << text << "'";
    }
    // Compared even when no number was found, so the fallback value must match too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ScreenNumber(text)), std::bit_cast<std::uint32_t>(game)) << "'" << text << "'";
}

TEST(ScreenReaderTest, NumbersReadAsTheGameReadsThem) {
    // Includes values at the limits: 16777217 is 2^24 + 1, which a float cannot hold, 4294967306
    // is past 32 bits, and 4E+39 is past the largest float.
    for (const char* text : {"     ", "  12", " -12", "-0", " 12.5", ".5", "-.25", "1 2 3", "- 7", "12-3", "1.2.3",
                             "3X", "+4", "-+4", " 1.25E+07", "1.5e-3", "2D3", "7E", "7E+", "E5", ".", "-", "1234567",
                             "16777217", "123456789", "99999999999", "0.1234567", "1E-12", "3E+38", "4E+39",
                             " 0.000001", "12345.67", " 1 E 2", "1234.5678", "12345.6789", "-99999999",
                             "000000000012", "1 2 3 4 5 6 7 8 9", "4294967306", "16777216.5", "-.", "7-"})
        ExpectReadsAsTheGameDoes(text);
}

TEST(ScreenReaderTest, EveryNumberTheScreenShowsReadsBackExactly) {
    SeededRandom random(99);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes from 1e-9 to 1e12, whole and fractional, either sign.
        const float mantissa = random.draw() * 10.0f;
        float v = mantissa;
        // The exponent runs from -9 to 11 and steps towards 0, one factor of ten each time.
        for (int e = static_cast<int>(random.draw() * 21.0f) - 9; e != 0; e += e > 0 ? -1 : 1) v = e > 0 ? v * 10.0f : v / 10.0f;
        if (random.draw() < 0.4f) v = std::floor(v);
        if (random.draw() < 0.3f) v = -v;
        const std::string shown = NumberText(v);
        ExpectReadsAsTheGameDoes("   " + shown);
    }
}

TEST(ScreenReaderTest, CellsOfCodeZeroAreBlanks) {
    Frame f;
    Put(f, 2, 1, "  4 5");
    // Column 4 is the gap between the digits, and blanks inside a number are skipped, hence 45.
    f.at(2, 4).ch = 0;
    const ScreenText s(f);
    EXPECT_EQ(NumberIn(s, 2, 1, 5), 45.0f);
    EXPECT_EQ(s.Row(2).substr(0, 6), "  4 5 ");
    EXPECT_TRUE(s.Shows(2, 3, "4 5"));
    EXPECT_FALSE(s.Shows(2, 3, "405"));
    EXPECT_EQ(s.ColumnOf(2, " 5"), 4);
}

// A tip names the row of its investment, also when the rows' codes change
// while the tips stay as they are.
TEST(ScreenReaderTest, ATipPointsAtTheRowOfItsInvestment) {
    Frame f;
    const char* codes[10] = {"ZEN", "TAL", "ORB", "FRM", "NOV", "RER", "REC", "AUR", "PLT", "MMF"};
    for (int k = 0; k < 10; ++k) Put(f, 4 + k, 2, codes[k]);
    Put(f, 16, 31, "Buy  ORB");
    Put(f, 17, 31, "Sell XYZ");
    Put(f, 21, 1, "NOT ENOUGH CASH");
    StatementReader reader;
    const Statement& st = reader.Read(ScreenText(f));
    // The last field counts the investment rows from 1, so ORB in row 6 is 3, and 0 means no row
    // has that code.
    EXPECT_EQ(st.tips, (std::vector<Tip>{{true, "ORB", 3}, {false, "XYZ", 0}}));
    EXPECT_TRUE(st.Has("ENOUGH CASH"));
    EXPECT_FALSE(st.Has("MIN>RER"));
    // Overwrites ORB's row, so the same two tips swap which one is found.
    Put(f, 6, 2, "XYZ");
    const Statement& next = reader.Read(ScreenText(f));
    EXPECT_EQ(next.tips, (std::vector<Tip>{{true, "ORB", 0}, {false, "XYZ", 3}}));
    // A reused reader must give what a fresh reading gives, with nothing left from the earlier
    // frame.
    EXPECT_EQ(next, ReadStatement(ScreenText(f)));
}

// The initials close the statement's heading, whatever parentheses the
// name holds.
TEST(ScreenReaderTest, TheInitialsAreTheLastParenthesesOfTheHeading) {
    struct Case {
        const char* heading;
        const char* initials;
    };
    for (const Case& c : std::initializer_list<Case>{{"ALICE(AB)", "AB"},
                                                     {"COMPUTER 1 (HARD)\xff(C1)", "C1"},
                                                     {"BOB (JR)(B)", "B"},
                                                     {"12345678901234567890(XYZ)", "XYZ"},
                                                     {"NO INITIALS", ""}}) {
        Frame f;
        Put(f, 1, 1, c.heading);
        Put(f, 1, 27, "YR> 3 QTR> 2");
        EXPECT_EQ(StatementInitials(ScreenText(f)), c.initials) << c.heading;
    }
}

}  // namespace
}  // namespace quandril::computer
