/*
 * Drives a text console over headless devices and checks where the cursor ends up and what lands
 * in the cells of its 40-column screen. Tests on the fixture position the cursor, write something,
 * then read the console's own state directly or the display's cells after Present. The comparison
 * test builds separate devices instead, so that several consoles can receive the same work by
 * different calls and have their frames compared.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace quandril {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // Present comes first because the text is read from the display, not from the console. Rows
    // and columns count from 1 but the returned string counts from 0, so column 38 is at index 37.
    std::string Row(int r) {
        con.Present();
        return h.display.Text(r);
    }
    // Must stay declared before the console: members are built in declaration order, and the
    // console is constructed from these devices.
    Headless h;
    Console con{h.display, h.keys, h.speaker, h.clock};
};

TEST_F(ConsoleTest, TextPastColumnFortyGoesOnAtTheNextRow) {
    // Columns 38, 39 and 40 take ABC; DE goes to columns 1 and 2 of row 4, which leaves the cursor
    // at column 3.
    con.Locate(3, 38);
    con.Print("ABCDE");
    EXPECT_EQ(Row(3).substr(37), "ABC");
    EXPECT_EQ(Row(4).substr(0, 2), "DE");
    EXPECT_EQ(con.Row(), 4);
    EXPECT_EQ(con.Col(), 3);
}

// Text and runs of one character land on the same cells, with the same
// cursor and the same wrap state, as character by character: across the
// row's end and through the scroll of the last row.
TEST(ConsoleRunsTest, TextAndRunsDrawAsCharacterByCharacter) {
    // Row 3 leaves room below for the longest text, while row 25 forces the scroll. From column 39
    // a length of 2 ends exactly on column 40, and from column 1 a length of 85 fills two rows and
    // puts 5 characters on a third.
    for (int row : {3, 25})
        for (int col : {1, 20, 38, 39, 40})
            for (int len : {0, 1, 2, 3, 41, 85}) {
                std::string text;
                for (int i = 0; i < len; ++i) text += static_cast<char>('A' + i % 26);
                Headless ha, hb, hc;
                Console a{ha.display, ha.keys, ha.speaker, ha.clock}, b{hb.display, hb.keys, hb.speaker, hb.clock},
                    c{hc.display, hc.keys, hc.speaker, hc.clock};
                for (Console* con : {&a, &b, &c}) {
                    con->Locate(1, 1);
                    con->Print("first row");  // to see the scroll move it
                    con->SetCurrentColours(PcColour::Red, PcColour::Green);
                    con->Locate(row, col);
                }
                a.Print(text);
                for (char ch : text) b.PrintChar(static_cast<std::uint8_t>(ch));
                c.PrintRepeat('A', len);
                // The run of A's needs its own reference, because the second console holds the
                // alphabet text and its frame would differ.
                Headless hd;
                Console d{hd.display, hd.keys, hd.speaker, hd.clock};
                d.Locate(1, 1);
                d.Print("first row");
                d.SetCurrentColours(PcColour::Red, PcColour::Green);
                d.Locate(row, col);
                for (int i = 0; i < len; ++i) d.PrintChar('A');
                const std::string where = "row " + std::to_string(row) + " col " + std::to_string(col) + " len " + std::to_string(len);
                EXPECT_EQ(a.Row(), b.Row()) << where;
                EXPECT_EQ(a.Col(), b.Col()) << where;
                EXPECT_EQ(c.Row(), d.Row()) << where;
                EXPECT_EQ(c.Col(), d.Col()) << where;
                // Equal cursor positions could still hide a different wrap state. Ending the line
                // and writing one more character turns such a difference into a different frame.
                for (Console* con : {&a, &b, &c, &d}) {
                    con->EndLine();  // moves down only when the text did not just wrap
                    con->Print("z");
                }
                EXPECT_TRUE(a.frame() == b.frame()) << where;
                EXPECT_TRUE(c.frame() == d.frame()) << where;
            }
}

TEST_F(ConsoleTest, EndingALineThatFilledColumnFortyMovesDownOnce) {
    con.Locate(5, 1);
    // Forty characters fill row 5 and wrap, so ending the line must not move down again to row 7.
    // The short text below leaves the row unfilled, and there the same call makes the move itself.
    con.Print(std::string(40, 'x'));
    con.EndLine();
    EXPECT_EQ(con.Row(), 6);
    EXPECT_EQ(con.Col(), 1);
    con.Locate(5, 1);
    con.Print("short");
    con.EndLine();
    EXPECT_EQ(con.Row(), 6);
}

TEST_F(ConsoleTest, TabWritesBlanksOrGoesToTheNextRowWhenBeyond) {
    con.Locate(2, 1);
    con.Print("ab");
    // The cursor stands at column 3, so seven blanks bring it to column 10.
    con.Tab(10);
    EXPECT_EQ(con.Col(), 10);
    con.Print("c");
    EXPECT_EQ(Row(2).substr(0, 10), "ab       c");
    con.Tab(5);  // cursor is at column 11, beyond 5
    EXPECT_EQ(con.Row(), 3);
    EXPECT_EQ(con.Col(), 5);
    con.Tab(5);  // already there: nothing
    EXPECT_EQ(con.Col(), 5);
}

TEST_F(ConsoleTest, CodeZeroIsHeldAndDrawnBlankAndAdvances) {
    con.Locate(1, 1);
    con.PrintChar(0);
    con.Print("Z");
    con.Present();
    EXPECT_EQ(h.display.At(1, 1).ch, 0);
    EXPECT_EQ(Row(1).substr(0, 2), " Z");
}

TEST_F(ConsoleTest, SchemesAssignVariablesAndApplyMakesThemCurrent) {
    con.SchemePanel();
    EXPECT_EQ(con.CurrentFore(), 7);  // nothing applied yet
    con.ApplyColours();
    EXPECT_EQ(con.CurrentFore(), 0);
    EXPECT_EQ(con.CurrentBack(), 7);
    EXPECT_EQ(con.frame().border, 0);  // two-value form keeps the border
    con.ApplyColoursWithBorder();
    EXPECT_EQ(con.frame().border, 1);
    con.SchemeRed();
    con.ApplyColours();
    EXPECT_EQ(con.CurrentFore(), 4);
    EXPECT_EQ(con.CurrentBack(), 7);
    con.SchemeMonoNormal();
    EXPECT_FALSE(con.IsColourMonitor());
    con.SchemeColourNormal();
    EXPECT_TRUE(con.IsColourMonitor());
    EXPECT_EQ(con.ForeColour(), 15);
    EXPECT_EQ(con.BackColour(), 1);
    con.SchemeWhiteOnGreen();
    EXPECT_EQ(con.ForeColour(), 7);
    EXPECT_EQ(con.BackColour(), 2);
    con.SchemeReverse();
    // The colours have to be applied before the screen is cleared, since the cleared cells are
    // expected to carry them, right to the last cell.
    con.ApplyColours();
    con.Cls();
    con.Present();
    EXPECT_EQ(h.display.At(25, 40).fg, 0);
    EXPECT_EQ(h.display.At(25, 40).bg, 7);
    EXPECT_EQ(con.Row(), 1);
}

TEST_F(ConsoleTest, NumbersAreRightAlignedWithATrailingBlank) {
    con.Locate(7, 1);
    // The dots make overwritten cells visible. With column 26 given, 107 takes columns 24 to 26,
    // and blanks replace the dots at 23 and 27.
    con.Print(std::string(40, '.'));
    con.PrintNumberAt(7, 26, 107.0f);
    EXPECT_EQ(Row(7).substr(22, 5), " 107 ");
    con.PrintNumberAt(7, 10, -4.0f);
    EXPECT_EQ(Row(7).substr(8, 3), "-4 ");
}

}  // namespace
}  // namespace quandril
