/*
 * Draws the news screen and scrolls the console's news buffer through a window of fixed width, one
 * character a frame. DrawNewsScreen paints the still picture and then calls ShowNews, which can
 * also run alone on a screen already drawn. Each frame switches the colour variables and puts the
 * news colours back before the next.
 */
#include "console/news.h"

#include <array>
#include <utility>

#include "console/sounds.h"
#include "core/screen_layout.h"

namespace quandril {

namespace {

using layout::kTickerCol;
using layout::kTickerRow;
using layout::kTickerWidth;

// The tape cells, in drawing order: from the bottom of the dome out of the
// frame to the left.
constexpr std::array<std::pair<int, int>, 12> kTapeCells{{
    {15, 17}, {15, 19}, {15, 20}, {15, 21}, {16, 16}, {17, 15},
    {18, 9}, {18, 10}, {18, 11}, {18, 12}, {18, 13}, {18, 14},
}};

void DrawTape(Console& con, std::uint8_t code) {
    for (auto [row, col] : kTapeCells) con.PutCell(row, col, code);
    // The cursor, hidden, after the last cell, as printing the tape leaves it.
    const auto [row, col] = kTapeCells.back();
    con.Locate(row, col + 1, false);
}

void Put(Console& con, int row, int col, std::uint8_t code, int count = 1) {
    con.Locate(row, col, false);
    con.PrintRepeat(code, count);
}

}  // namespace

void DrawNewsScreen(Console& con) {
    con.SelectNewsNormal();
    con.ApplyColoursWithBorder();
    con.Cls();

    con.DoubleRule(1, 1, 40);
    con.Locate(2, 3, false);
    con.Print("   Q U A N D R I L  N E W S");
    con.DoubleRule(3, 1, 40);

    Put(con, 6, 12, 213);
    con.DoubleRule(6, 13, 18);
    Put(con, 6, 31, 184);
    for (int row = 7; row <= 18; ++row) {
        // The tape crosses the frame at row 18, column 12, so no edge is drawn there.
        if (row != 18) Put(con, row, 12, 179);
        Put(con, row, 31, 179);
    }
    Put(con, 9, 18, 218);
    Put(con, 9, 19, 196, 5);
    Put(con, 9, 24, 191);
    for (int row = 10; row <= 15; ++row) {
        Put(con, row, 18, 179);
        Put(con, row, 24, 179);
    }
    Put(con, 16, 17, 222);
    Put(con, 16, 18, 219, 7);
    Put(con, 16, 25, 221);
    Put(con, 17, 16, 222);
    Put(con, 17, 17, 219, 9);
    Put(con, 17, 26, 221);
    Put(con, 19, 12, 212);
    con.DoubleRule(19, 13, 18);
    Put(con, 19, 31, 190);

    DrawTape(con, 221);

    con.SetCurrentColours(PcColour::Black, PcColour::White);
    Put(con, kTickerRow, kTickerCol, 219, kTickerWidth);
    ShowNews(con);
}

void ShowNews(Console& con) {
    con.ApplyColoursWithBorder();
    // A text no longer than the window gives no frames. With a width of 33, 40 characters give 7
    // frames, at offsets 0-6; the tail kept below begins at offset 7, so the next text's first
    // frame carries straight on.
    const int frames = static_cast<int>(con.NewsMessage().size()) - kTickerWidth;
    for (int i = 1; i <= frames; ++i) {
        con.ApplyTickerColours();
        con.Locate(kTickerRow, kTickerCol, false);
        con.Print(std::string_view(con.NewsMessage()).substr(static_cast<std::size_t>(i - 1), kTickerWidth));
        con.FlipTickerPhase();
        con.SchemeReverse();
        con.ApplyColours();
        DrawTape(con, con.TickerPhase() == 0 ? 221 : 222);
        con.PresentTickerFrame();
        PlayTickerClick(con.speaker());
        // SchemeReverse changed the variables; without this the caller would be left with the
        // tape's colours.
        con.SelectNewsNormal();
        con.ApplyColours();
    }
    con.KeepNewsTail(static_cast<std::size_t>(kTickerWidth));
}

}  // namespace quandril
