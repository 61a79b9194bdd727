/*
 * Feeds LoadReferenceData texts built by TestReference, some of them altered, and looks at the
 * state it fills or the error it throws. A text is one or more whole blocks of items parted by
 * commas or line ends, and errors number the items from 1. The accepting tests read the result
 * through the state's one-based accessors, while TestReference's own arrays count from 0. Refusals
 * go through ExpectRefused, which also checks that loading is all or nothing.
 */
#include "data/reference_data.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace quandril {
namespace {

using test::TestReference;

TEST(ReferenceData, OneBlockWithLineEndOrEndOfFileMark) {
    const std::string base = TestReference{}.Text();
    // The last variant drops the final CR LF, so the closing item is ended by the end of the text
    // alone.
    for (const std::string& text : {base, base + "\x1a", base + "\r\n\r\n\x1a", base.substr(0, base.size() - 2)}) {
        GameState st;
        LoadReferenceData(st, text);
        EXPECT_EQ(st.InvCode(1), "AAA");
        EXPECT_EQ(st.InvAltCode(10), "mmk");
        EXPECT_EQ(st.EventText(20), "ALL CASH");
        EXPECT_FLOAT_EQ(st.ChartColour(32), 14);
        EXPECT_FLOAT_EQ(st.PriceHistory(8, 1), 400);
        // Loading starts the price history: the current price goes into slot 1, slot 2 stays 0 and
        // HistoryNext points at it.
        EXPECT_FLOAT_EQ(st.PriceHistory(8, 2), 0);
        EXPECT_FLOAT_EQ(st.HistoryNext, 2);
    }
}

TEST(ReferenceData, TheLastOfTwoBlocksWins) {
    TestReference second;
    second.inv[0].price = 77;
    second.specials[3] = "LATER";
    GameState st;
    LoadReferenceData(st, TestReference{}.Text() + second.Text());
    EXPECT_FLOAT_EQ(st.Price(1), 77);
    // The history entry must follow the later block too. A 100 here would mean that it was filled
    // from the first block.
    EXPECT_FLOAT_EQ(st.PriceHistory(1, 1), 77);
    EXPECT_EQ(st.SpecialName(4), "LATER");
}

TEST(ReferenceData, QuotedCommasAndUnquotedLeadingBlanks) {
    TestReference ref;
    ref.events[0] = "A WIN, A BIG ONE";
    std::string text = ref.Text();
    const std::string from = "\"STOCK A\",100,100,";
    // An unquoted text keeps the blanks before its comma; a number does not care.
    text.replace(text.find(from), from.size(), "   STOCK A  ,  100  ,100,");
    const std::string last = "\"ALL CASH\"\r\n";
    text.replace(text.find(last), last.size(), "  ALL CASH \r\n");
    GameState st;
    LoadReferenceData(st, text);
    EXPECT_EQ(st.EventText(1), "A WIN, A BIG ONE");
    // Leading blanks go and trailing ones stay: three blanks, STOCK A and two blanks before the
    // comma give the name with two blanks at its end.
    EXPECT_EQ(st.InvType(1), "STOCK A  ");
    EXPECT_EQ(st.EventText(20), "ALL CASH ");
    EXPECT_FLOAT_EQ(st.Price(1), 100);
    EXPECT_FLOAT_EQ(st.PrevPrice(1), 100);
}

TEST(ReferenceData, ItemsMaySpreadOverLinesWithLfOnly) {
    std::string text = TestReference{}.Text();
    std::string lf;
    // Commas inside quotes would be turned into line feeds as well, so this works only while the
    // fixture's texts hold none.
    for (char c : text)
        if (c != '\r') lf += c == ',' ? '\n' : c;
    GameState st;
    LoadReferenceData(st, lf);
    EXPECT_EQ(st.SpecialName(2), "SPECIAL TWO");
}

void ExpectRefused(const std::string& text, const std::string& fragment) {
    GameState st;
    // A marker value: if a refused load had already stored the first price, the check at the end
    // would find it changed.
    st.Price(1) = 123;
    try {
        LoadReferenceData(st, text);
        // This records a failure without leaving the function, so the marker is still checked.
        ADD_FAILURE() << "accepted a file that should be refused: " << fragment;
    } catch (const ReferenceDataError& e) {
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
    EXPECT_FLOAT_EQ(st.Price(1), 123);  // nothing taken from a refused file
}

TEST(ReferenceData, DamagedFilesAreRefusedNamingTheItem) {
    const std::string good = TestReference{}.Text();
    ExpectRefused(good.substr(0, good.size() / 2), "the file ends inside a block");
    // A complete block does not excuse what follows it: two items of a second block make the whole
    // text incomplete.
    ExpectRefused(good + "\"AAA\",\"aaa\"", "the file ends inside a block");
    // The blank after the number matters, since without it the fragment would also match item 10
    // and above.
    ExpectRefused("", "item 1 ");

    TestReference zero;
    zero.inv[3].prevPrice = 0;
    // An investment takes nine items, the previous price being its fifth, so investment 4 has it
    // at 3 * 9 + 5 = 32.
    ExpectRefused(zero.Text(), "item 32 (the previous price of investment 4): expected a number above 0");

    TestReference avg;
    avg.prevMetalsAvg = 0;
    ExpectRefused(avg.Text(), "item 93 ");

    TestReference code;
    code.inv[1].code = "BB";
    ExpectRefused(code.Text(), "item 10 (the code of investment 2): expected a code of three characters");

    TestReference colour;
    colour.chartColours[4] = 16;
    ExpectRefused(colour.Text(), "item 132 (chart colour 5)");

    std::string bad = good;
    // The letter O stands in for a zero. Both strings are nine characters long, and find stops at
    // the first match, which is investment 1.
    bad.replace(bad.find(",100,100,"), 9, ",1O0,100,");
    ExpectRefused(bad, "item 4 (the price of investment 1): expected a number, found \"1O0\"");
}

}  // namespace
}  // namespace quandril
