/*
 * Checks the bar chart at two levels: whole turns played through the "BCT" command with the screen
 * read back cell by cell, and the function that turns one price into blocks. The fixture loads a
 * price history, runs the turns and keeps the frame that was up while a key was awaited. Expected
 * columns are strings built from the bottom row up, so a mismatch reads as a picture of the bar.
 */
#include <gtest/gtest.h>

#include "support/turn_helpers.h"
#include "transactions/bar_chart.h"

namespace quandril {
namespace {

using test::Padded;

constexpr std::uint8_t kFull = 219;
constexpr std::uint8_t kHalf = 220;

class BarChartTest : public test::TurnTest {
protected:
    // Charts AAA with this history and keeps the chart's frame.
    void Chart(std::initializer_list<float> history, bool colour = true) {
        Cast(1, colour);
        int s = 1;
        for (float price : history) st().PriceHistory(1, s++) = price;
        // The slots after the given history are set to 0, which the chart must leave blank.
        for (; s <= kHistorySlots; ++s) st().PriceHistory(1, s) = 0;
        Type({"BCT AAA"});
        h.keys.Press("c");
        Quiet(2);
        // The frame is copied during the key read because the statement is drawn over the chart
        // afterwards; the title test passes over reads made on other screens.
        h.keys.onRead = [this] {
            if (h.display.Text(1).rfind("     BAR CHART", 0) == 0) chart = h.display.last;
        };
        RunTurns();
    }
    // The column of history slot s, from row 21 up to row 2: '#' full, 'h' half, ' ' nothing.
    std::string Column(int s) const {
        std::string out;
        for (int r = 21; r >= 2; --r) {
            // Slot 1 stands in screen column 6, hence the offset of 5. An unexpected glyph becomes
            // '?' and fails the comparison.
            const std::uint8_t ch = chart.at(r, s + 5).ch;
            out += ch == kFull ? '#' : ch == kHalf ? 'h' : ch == ' ' ? ' ' : '?';
        }
        return out;
    }
    std::string ChartText(int row, int col, int len) const {
        std::string out;
        for (int c = col; c < col + len; ++c) out += static_cast<char>(chart.at(row, c).ch);
        return out;
    }
    Frame chart{};
};

// The column expected for a bar, padded to the 20 rows that Column reads: Bar(12, true) is twelve
// '#', one 'h' and seven spaces. The blocks together must not exceed 20, or the unsigned padding
// length wraps around.
std::string Bar(int full, bool half) {
    std::string s(static_cast<std::size_t>(full), '#');
    if (half) s += 'h';
    return s + std::string(20 - s.size(), ' ');
}

// The top price fills 19 rows, so 190 makes a row worth 10 and 123 comes to 12.3 rows. The labels
// stand at the full, three-quarter, half and quarter values with the fraction cut off: 142.5 shows
// as 142.
TEST_F(BarChartTest, TheWorkedExample) {
    Chart({190, 123, 128, 122});
    EXPECT_EQ(ChartText(1, 1, 33), "     BAR CHART FOR AAA  (STOCK A)");
    EXPECT_EQ(Column(1), Bar(19, false));  // the top value reaches row 3
    EXPECT_EQ(Column(2), Bar(12, true));   // 12.3 rows: a half block in row 9
    EXPECT_EQ(Column(3), Bar(13, false));  // 12.8 rows
    EXPECT_EQ(Column(4), Bar(12, false));  // 12.2 rows
    EXPECT_EQ(Column(5), Bar(0, false));   // a slot not yet written
    EXPECT_EQ(chart.at(9, 7).ch, kHalf);
    EXPECT_EQ(ChartText(3, 1, 4), " 190");
    EXPECT_EQ(ChartText(8, 1, 4), " 142");
    EXPECT_EQ(ChartText(13, 1, 4), "  95");
    EXPECT_EQ(ChartText(18, 1, 4), "  47");
    EXPECT_EQ(ChartText(24, 9, 21), "PRESS -C- TO CONTINUE");
    // Colours: the columns' own, white on black, black border; labels black on white.
    EXPECT_EQ(chart.at(21, 6).fg, 14);
    EXPECT_EQ(chart.at(21, 6).bg, 0);
    EXPECT_EQ(chart.at(9, 7).fg, 14);
    EXPECT_EQ(chart.at(1, 6).fg, 7);
    EXPECT_EQ(chart.border, 0);
    EXPECT_EQ(chart.at(3, 2).fg, 0);
    EXPECT_EQ(chart.at(3, 2).bg, 7);
}

TEST_F(BarChartTest, ThenTheStatementIsDrawnAgain) {
    Chart({100});
    EXPECT_EQ(Row(1).substr(0, 12), "TRADER 1(AX)");
    EXPECT_EQ(At(4, 2, 3), "AAA");
    EXPECT_EQ(h.display.last.border, 1);
    EXPECT_EQ(CellAt(2, 2).bg, 7);
    EXPECT_EQ(h.random.taken, 2);  // the redraw values the statement again
    // The footer prints the counter before raising it, so the redrawn statement, the second one
    // shown, reads 1.
    EXPECT_EQ(Row(20).substr(7, 5), "( 1 )");
}

// Here a row is worth 1: 0.2 is too little for a half block, while 0.8 already fills a whole one.
TEST_F(BarChartTest, PricesNeverAboveNineteenTakeOneRowEach) {
    Chart({19, 5, 0.5f, 0.2f, 0.8f});
    EXPECT_EQ(Column(1), Bar(19, false));
    EXPECT_EQ(Column(2), Bar(5, false));
    EXPECT_EQ(Column(3), Bar(0, true));  // a half block alone, in row 21
    EXPECT_EQ(Column(4), Bar(0, false));
    EXPECT_EQ(Column(5), Bar(1, false));
    EXPECT_EQ(ChartText(3, 1, 4), "  19");
    EXPECT_EQ(ChartText(8, 1, 4), "  14");
    EXPECT_EQ(ChartText(13, 1, 4), "   9");
    EXPECT_EQ(ChartText(18, 1, 4), "   4");
}

TEST_F(BarChartTest, LabelsKeepTheirLastFourCharacters) {
    Chart({10000, 5000}, false);
    EXPECT_EQ(ChartText(3, 1, 4), "0000");
    EXPECT_EQ(ChartText(8, 1, 4), "7500");
    EXPECT_EQ(ChartText(13, 1, 4), "5000");
    EXPECT_EQ(ChartText(18, 1, 4), "2500");
    // A row is worth 10000 / 19, about 526, and 5000 / 526 is 9.5.
    EXPECT_EQ(Column(2), Bar(9, true));  // 9.5 rows
    // Monochrome: everything in white on black.
    EXPECT_EQ(chart.at(21, 6).fg, 7);
    EXPECT_EQ(chart.at(3, 1).fg, 7);
    EXPECT_EQ(chart.at(3, 1).bg, 0);
}

TEST_F(BarChartTest, AnUnknownCodeIsIncorrectInputOnTheStatement) {
    Cast(1);
    Type({"BCT ZZZ"});
    Quiet(1);
    RunTurns();
    EXPECT_FALSE(Seen(1, "     BAR CHART"));
    EXPECT_EQ(Message(), Padded(">>>INCORRECT INPUT<<<"));
    EXPECT_EQ(Row(1).substr(0, 12), "TRADER 1(AX)");
}

// At 10 a row, 127.4 leaves 0.74 of a row and gets a half block, while 127.6 leaves 0.76 and
// rounds up to 13 full ones. Exactly a quarter, as with 2.5, still adds nothing.
TEST(BarShape, RoundsAtAQuarterOfARow) {
    struct Case {
        float price;
        int full;
        bool half;
    };
    const Case cases[] = {{123, 12, true}, {128, 13, false}, {122, 12, false}, {127.4f, 12, true},
                          {127.6f, 13, false}, {2.5f, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        const BarShape b = ShapeOfBar(c.price, 10);
        EXPECT_EQ(b.fullBlocks, c.full) << c.price;
        EXPECT_EQ(b.halfBlock, c.half) << c.price;
    }
}

}  // namespace
}  // namespace quandril
