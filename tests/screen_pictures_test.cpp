/*
 * Drives the real game to one screen at a time and compares the last frame the display received
 * with two pictures of the same layout, one of the glyphs and one of the colours. A test first
 * sets the game state and queues keys and random draws, then runs, and only then reads the frame,
 * since the run is what draws it. One fixture runs from a named step of the game, the other runs
 * the traders' turns. The first test checks the two comparison functions, on which the rest
 * depend. The pictures hold derived figures, so a change in rounding or in starting prices shows
 * up here.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "support/fixture.h"
#include "support/screen_picture.h"
#include "support/turn_helpers.h"

namespace quandril {
namespace {

// Each main screen as a whole, drawn by the real game from a fixed set-up:
// its text (glyphs, '◦' for code 0) and its colours, both as pictures read
// by support/screen_picture.h; the numbers after the rows are row numbers.

using test::ColourKey;
using test::ShowsColours;
using test::ShowsPicture;

// Colour marks of the report screens on a colour monitor.
const ColourKey kReportColours = {
    {'.', 0, 7},  // black on white: the panel
    {'g', 2, 7},  // green on white: a gain
    {'r', 4, 7},  // red on white: a loss
    {'m', 7, 1},  // white on blue: the control marks
    {'s', 7, 2},  // white on green: the special marker
};

// The comparison itself: one cell off fails, code 0 is told from a blank,
// a blank's foreground (which nobody sees) is no part of the colours, and
// colours without a mark never pass.
TEST(ScreenPicture, FailsOnOneCellButNotOnWhatDoesNotShow) {
    // A picture of a single character c, but for cell (3, 5).
    const auto picture = [](char c, char at35) {
        std::string out;
        for (int r = 1; r <= kRows; ++r) {
            std::string row(kCols, c);
            // Strings count from 0 and the frame from 1, so index 4 is column 5, the cell that
            // frame.at(3, 5) reaches.
            if (r == 3) row[4] = at35;
            // A row is written as kCols cells between two bars and a line end, kCols + 3
            // characters in all, which the last check below relies on to cut off one whole row.
            out += "|" + row + "|\n";
        }
        return out;
    };
    // Only these two pairs have marks. Foreground 5, used at the end, is left out on purpose so
    // that its cell matches no entry.
    const ColourKey key = {{'.', 7, 0}, {'x', 2, 0}};
    Frame frame{};
    // A fresh Frame has to be all blanks in 7 on 0 for these two checks to pass. Later steps
    // change the same cell one property at a time, so their order matters.
    EXPECT_TRUE(ShowsPicture(frame, picture(' ', ' ')));
    EXPECT_TRUE(ShowsColours(frame, key, picture('.', '.')));
    // The cell is still a blank, so its new foreground is invisible and the '.' mark, which stands
    // for 7 on 0, must go on matching.
    frame.at(3, 5).fg = 2;
    EXPECT_TRUE(ShowsColours(frame, key, picture('.', '.')));
    // Code 0 may look like a blank on a screen, but the text picture would need '◦' here, so a
    // picture of blanks fails.
    frame.at(3, 5).ch = 0;
    EXPECT_FALSE(ShowsPicture(frame, picture(' ', ' ')));
    // With a glyph in the cell, the foreground 2 set earlier now counts: '.' stops matching and
    // 'x' starts to.
    frame.at(3, 5).ch = 'A';
    EXPECT_FALSE(ShowsColours(frame, key, picture('.', '.')));
    EXPECT_TRUE(ShowsColours(frame, key, picture('.', 'x')));
    // No entry of the key is 5 on 0, so even a '?' drawn at that cell must not pass as a match for
    // an unknown colour.
    frame.at(3, 5).fg = 5;
    EXPECT_FALSE(ShowsColours(frame, key, picture('.', '?')));
    // Dropping the first kCols + 3 characters leaves well-formed rows, but one too few. The blank
    // frame would match each of them, so only the row count can make this fail.
    EXPECT_FALSE(ShowsPicture(Frame{}, picture(' ', ' ').substr(kCols + 3)));  // 24 rows
}

// Runs the steps between the turns: title, quarter start, and the choice to continue or save.
// Shown() returns a reference to the display's last frame, so call it after the run, and copy the
// frame if it must outlive another one.
class QuarterScreenPictures : public test::GameTest {
protected:
    // Sets both prices because the percentages on the board come from the pair: 105 after 100
    // shows as 5 a quarter and 20 a year.
    void SetPrice(int k, float price, float prev) {
        game.st.Price(k) = price;
        game.st.PrevPrice(k) = prev;
    }
    const Frame& Shown() const { return h.display.last; }
};

// Runs the traders' turns instead, without a quarter start before them. Percentages that a quarter
// start would work out must therefore be set by hand in these tests.
class TurnScreenPictures : public test::TurnTest {
protected:
    const Frame& Shown() const { return h.display.last; }
};

TEST_F(QuarterScreenPictures, NewsScreenAtTheContinuationQuestion) {
    // This answer has to be queued before the run, as the colour picture below depends on it.
    h.keys.Press("y");  // a colour monitor
    RunUntilKeysEnd(Step::TitleScreen);
    const ColourKey newsColours = {
        {'b', 15, 1},  // bright white on blue
        {'t', 15, 0},  // the ticker: bright white on black
        {'w', 0, 7},   // the tape: black on white
    };
    // The ticker in row 22 is caught in mid-scroll, so its text begins inside a word. A change in
    // how far the ticker moves before the question is reached alters this row and no other.
    const std::string_view screen = R"(
        |════════════════════════════════════════|  1
        |     Q U A N D R I L  N E W S           |  2
        |════════════════════════════════════════|  3
        |                                        |  4
        |                                        |  5
        |           ╒══════════════════╕         |  6
        |           │                  │         |  7
        |           │                  │         |  8
        |           │     ┌─────┐      │         |  9
        |           │     │     │      │         |  10
        |           │     │     │      │         |  11
        |           │     │     │      │         |  12
        |           │     │     │      │         |  13
        |           │     │     │      │         |  14
        |           │    ▐│▐▐▐  │      │         |  15
        |           │   ▐▐███████▌     │         |  16
        |           │  ▐▐█████████▌    │         |  17
        |        ▐▐▐▐▐▐                │         |  18
        |           ╘══════════════════╛         |  19
        |                                        |  20
        |                                        |  21
        |   ation of a saved game?(Y/N)......    |  22
        |                                        |  23
        |?                                       |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    // The tape and its surroundings share the glyph '▐', so only this picture tells them apart. In
    // row 16 the half block in column 16 is tape, while the one beside it in column 17 is bright
    // white on blue.
    const std::string_view colours = R"(
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  1
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  2
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  3
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  4
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  5
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  6
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  7
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  8
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  9
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  10
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  11
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  12
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  13
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  14
        |bbbbbbbbbbbbbbbbwbwwwbbbbbbbbbbbbbbbbbbb|  15
        |bbbbbbbbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbb|  16
        |bbbbbbbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbb|  17
        |bbbbbbbbwwwwwwbbbbbbbbbbbbbbbbbbbbbbbbbb|  18
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  19
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  20
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  21
        |bbbtttttttttttttttttttttttttttttttttbbbb|  22
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  23
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  24
        |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), newsColours, colours));
    EXPECT_EQ(Shown().border, 1);
    EXPECT_TRUE(Shown().cursorVisible);
    // The question mark stands in column 1 and a blank follows it, so the answer is typed from
    // column 3.
    EXPECT_EQ(Shown().cursorRow, 24);
    EXPECT_EQ(Shown().cursorCol, 3);
}

TEST_F(QuarterScreenPictures, BigBoardWithOutcomeOfferAndMarkedRows) {
    SetUpTraders(2);
    // The quarter start moves the calendar on before it draws, so quarter 2 here becomes QTR 3 in
    // the heading.
    game.st.Year = 2;
    game.st.Quarter = 2;
    SetPrice(1, 105, 100);  // up 20 a year: green
    SetPrice(2, 49, 50);    // down: red
    SetPrice(3, 21, 20);
    SetPrice(8, 420, 400);
    SetPrice(9, 190, 200);
    // The prices 25 and 30 average 27.5, shown as 27. The change is reckoned from the whole
    // number: 27 against 30 gives the -10 in the picture, where 27.5 would give about -8.
    game.st.PrevRealEstateAvg = 30;  // the average falls to 27: red
    // Prices of 420 and 190 average 305, and 15 more than 290 is 5.17 percent, shown as 5.
    game.st.PrevMetalsAvg = 290;     // 305 is 5 percent up: green
    game.st.SpecialKind = 2;         // last quarter's offer returned 50 percent
    // The return is a factor on the stake, so 1.5 is shown as a gain of 50 percent.
    game.st.SpecialReturn = 1.5f;
    // The draws are consumed in order. The first, 0.1, lets an offer come, where the 0.9 in the
    // trader summary test lets none come, so swapping these two would change the screen.
    h.random.Add({0.1f, 0.5f});  // a new offer, the third kind
    RunUntilKeysEnd(Step::QuarterStart);
    // The yearly figure is four times the quarterly one: BBB falls from 50 to 49, which is -2 and
    // -8. The stock average is 225 / 5 = 45. The nine cells before the prompt hold code 0, not
    // blanks, and must stay '◦' here.
    const std::string_view screen = R"(
        |                                        |  1
        |         SPE RETURNED    50 %           |  2
        | ══════════════════════════════════════ |  3
        |       ** BIG BOARD-YR 2 QTR 3 **       |  4
        | INV     TYPE         P/S    NPC   EAP  |  5
        | ────────────────────────────────────── |  6
        | AAA STOCK A           105     5    20  |  7
        | BBB STOCK B            49    -2    -8  |  8
        | CCC STOCK C            21     5    20  |  9
        | DDD STOCK D            10     0     0  |  10
        | EEE STOCK E            40     0     0  |  11
        | RER RES RE             25     0     0  |  12
        | REC COM RE             30     0     0  |  13
        | GLD GOLD              420     5    20  |  14
        | SLV SILVER            190    -5   -20  |  15
        | MMK MONEY MKT         100     0     0  |  16
        | ────────────────────────────────────── |  17
        | STOCK AVG.   = $  45  CHANGE  2  %     |  18
        | R.E. AVG.    = $  27  CHANGE -10  %    |  19
        | MIN/PREC AVG = $  305  CHANGE  5  %    |  20
        | ══════════════════════════════════════ |  21
        |SPEC INV OPPORTUNITY: SPECIAL THREE     |  22
        |                                        |  23
        | ◦◦◦◦◦◦◦◦◦PRESS -C- TO CONTINUE         |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    // Gaps between coloured words are marked '.', since a blank is judged by its background alone.
    // An average can change and still stay black: the stock average's 2 percent is not coloured,
    // while 5 percent for metals is green and -10 for real estate is red.
    const std::string_view colours = R"(
        |........................................|  1
        |.........ggg.gggggggg....gg.g...........|  2
        |........................................|  3
        |........................................|  4
        |........................................|  5
        |........................................|  6
        |.ggg.ggggg.g...........ggg.....g....gg..|  7
        |.rrr.rrrrr.r............rr....rr....rr..|  8
        |.ggg.ggggg.g............gg.....g....gg..|  9
        |........................................|  10
        |........................................|  11
        |........................................|  12
        |........................................|  13
        |.ggg.gggg..............ggg.....g....gg..|  14
        |.rrr.rrrrrr............rrr....rr...rrr..|  15
        |........................................|  16
        |........................................|  17
        |........................................|  18
        |.rrrr.rrrr....r.r..rr..rrrrrr.rrr..r....|  19
        |.gggggggg.ggg.g.g..ggg..gggggg..g..g....|  20
        |........................................|  21
        |gggg.ggg.gggggggggggg.ggggggg.ggggg.....|  22
        |........................................|  23
        |........................................|  24
        |........................................|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), kReportColours, colours));
    // The border keeps its own colour, 1, although the panel inside it is white.
    EXPECT_EQ(Shown().border, 1);
    EXPECT_FALSE(Shown().cursorVisible);
}

TEST_F(QuarterScreenPictures, TraderSummaryOfThreeTradersAtThePrompt) {
    SetUpTraders(3);
    GameState& st = game.st;
    // As on the board, the quarter moves on before the screen is drawn, so quarter 1 is shown as
    // QTR 2.
    st.Year = 3;
    st.Quarter = 1;
    SetPrice(1, 105, 100);
    SetPrice(2, 49, 50);
    // Holdings are shown in thousands: 1500 shares at 105 make 157,500, or 157.5, which tells
    // rounding from cutting.
    st.Shares(1, 1) = 1500;  // 157.5 rounds up
    st.Shares(2, 2) = 4000;
    st.Shares(3, 8) = 250;
    st.Shares(1, 10) = 2000;
    st.Cash(1) = 500;
    // A negative balance grows by the interest, so -100 is shown as -104, and with 196 of BBB the
    // trader is worth 92.
    st.Cash(2) = -100;  // pays 4 percent interest first
    // The digit lands in column 5, right after the code, giving BBB2.
    st.ControlMark(2) = " 2";
    h.random.Add({0.9f});  // no offer
    // The same run passes through the board and stops at the next prompt. Without this key the
    // board would still be the last frame.
    h.keys.Press("c");     // past the board
    RunUntilKeysEnd(Step::QuarterStart);
    // The bottom row adds each column up. AX has 158 + 200 + 500 = 858, and CX has 100 of gold and
    // an untouched starting cash of 1000, so 1100. With three traders the fourth column has no
    // heading but still shows zeros.
    const std::string_view screen = R"(
        |                                        |  1
        |════════════════════════════════════════|  2
        |                                        |  3
        |    **TRADER SUMMARY  YR> 3  QTR> 2 **  |  4
        | INV   P/S    AX    BX    CX            |  5
        | ═══◦◦═════◦◦═════◦◦═════◦◦═════◦◦═════ |  6
        | AAA    105    158      0      0      0 |  7
        | BBB2    49      0    196      0      0 |  8
        | CCC     20      0      0      0      0 |  9
        | DDD     10      0      0      0      0 |  10
        | EEE     40      0      0      0      0 |  11
        | RER     25      0      0      0      0 |  12
        | REC     30      0      0      0      0 |  13
        | GLD    400      0      0    100      0 |  14
        | SLV    200      0      0      0      0 |  15
        | MMK    100    200      0      0      0 |  16
        |◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦◦  |  17
        | CASH          500   -104   1000      0 |  18
        |             ═════◦◦═════◦◦═════◦◦═════ |  19
        | CASH VAL      858     92   1100      0 |  20
        |════════════════════════════════════════|  21
        |                                        |  22
        |                                        |  23
        |PRESS -C- TO CONTINUE OR S TO SAVE GAME |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    // A row's colour runs through the zeros of all four columns, the unused one included. The
    // control column is blue on the five stock rows even where it is blank, because a blank's
    // background does count.
    const std::string_view colours = R"(
        |........................................|  1
        |........................................|  2
        |........................................|  3
        |........................................|  4
        |........................................|  5
        |........................................|  6
        |.gggm...ggg....ggg......g......g......g.|  7
        |.rrrm....rr......r....rrr......r......r.|  8
        |....m...................................|  9
        |....m...................................|  10
        |....m...................................|  11
        |........................................|  12
        |........................................|  13
        |........................................|  14
        |........................................|  15
        |........................................|  16
        |........................................|  17
        |........................................|  18
        |........................................|  19
        |........................................|  20
        |........................................|  21
        |........................................|  22
        |........................................|  23
        |........................................|  24
        |........................................|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), kReportColours, colours));
    EXPECT_EQ(Shown().border, 1);
}

TEST_F(TurnScreenPictures, StatementInTheFourthQuarterAtThePrompt) {
    st().Quarter = 4;  // the IRA notice
    // Small enough to need rounding: 15 shares at 100 are 1.5 thousand, shown as 2. The 5 of gold
    // at 400 make exactly 2.
    st().Shares(1, 1) = 15;
    st().Shares(1, 8) = 5;
    st().Shares(1, 10) = 2500;
    // These figures are set directly and not worked out from prices, so AAA shows 5 and 20
    // although its price is still 100.
    st().PctChange(1) = 5;
    st().AnnualPct(1) = 20;
    st().PctChange(2) = -1;
    st().AnnualPct(2) = -4;
    // These two colour the group lines lower down, STOCKS green and REAL ESTATE red, independently
    // of the investments' own rows.
    st().StockAvgChange = 4;
    st().RealEstateAvgChange = -1;
    st().SpecialKind = 1;
    // At 100 a share this is 123.4 thousand, shown as 123 in the notice. It is not part of the
    // total, which is 1250 without it.
    st().IraShares(1) = 1234;
    // Chosen to bring the total to 1250, so that the money market's 250 is exactly 20 percent.
    st().Cash(1) = 996;
    Quiet(1);
    EXPECT_FALSE(RunTurns());
    // Values are rounded but shares of the total are cut: cash is 996 of 1250, or 79.68 percent,
    // and shows as 79. Stocks and metals are 2 each, well under one percent, and show as 0.
    const std::string_view screen = R"(
        |TRADER 1(AX)              YR> 1 QTR> 4  |  1
        | INV   P/S    SHRS     VALUE   NPC  EAP |  2
        | ═══◦◦═════◦◦═══════◦◦═══════◦◦═══◦◦═══ |  3
        | AAA    100       15  $     2    5   20 |  4
        | BBB     50        0  $     0   -1   -4 |  5
        | CCC     20        0  $     0    0    0 |  6
        | DDD     10        0  $     0    0    0 |  7
        | EEE     40        0  $     0    0    0 |  8
        | RER     25        0  $     0    0    0 |  9
        | REC     30        0  $     0    0    0 |  10
        | GLD    400        5  $     2    0    0 |  11
        | SLV    200        0  $     0    0    0 |  12
        | MMK    100     2500  $   250    0    0 |  13
        | STOCKS      $      2    0 %  F/A *SPE* |  14
        | REAL ESTATE $      0    0 %  $ 5000    |  15
        | MIN/PMT     $      2    0 %            |  16
        | MONEY MKT   $    250   20 %            |  17
        | CASH        $    996   79 %            |  18
        |             ════════                   |  19
        | TOTAL ( 0 ) $   1250                   |  20
        |                                        |  21
        |>>>IRA=  1234  SHRS  VAL= $ 123 <<<     |  22
        |ENTER TRANSACTION?(INV/B<>S/SHRS)       |  23
        |?                                       |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    // The special marker in row 14 has a green background of its own, and the cells before it in
    // that row stay black on white although the line's other figures are green.
    const std::string_view colours = R"(
        |........................................|  1
        |........................................|  2
        |........................................|  3
        |.ggg....ggg.......gg..g.....g....g...gg.|  4
        |.rrr.....rr........r..r.....r...rr...rr.|  5
        |........................................|  6
        |........................................|  7
        |........................................|  8
        |........................................|  9
        |........................................|  10
        |........................................|  11
        |........................................|  12
        |........................................|  13
        |.gggggg......g......g....g.g......sssss.|  14
        |.rrrr.rrrrrr.r......r....r.r............|  15
        |........................................|  16
        |........................................|  17
        |........................................|  18
        |........................................|  19
        |........................................|  20
        |........................................|  21
        |ggggggg..gggg..gggg..gggg.g.ggg.ggg.....|  22
        |........................................|  23
        |........................................|  24
        |........................................|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), kReportColours, colours));
    EXPECT_EQ(Shown().border, 1);
    EXPECT_TRUE(Shown().cursorVisible);
    EXPECT_EQ(Shown().cursorRow, 24);
    EXPECT_EQ(Shown().cursorCol, 3);
}

TEST_F(TurnScreenPictures, BarChartOfAHistoryBeingWritten) {
    // The highest price sets the scale: 190 over the 19 rows from 3 to 21 makes 10 a row. The
    // other prices are picked to try the half rows, as 123, 128 and 122 lie on different sides of
    // the steps.
    const float history[] = {190, 123, 128, 122, 100, 60, 5, 150};
    // Slots count from 1, so the eight prices fill slots 1 to 8 and the bars stand in columns 6 to
    // 13. The rest of the chart stays empty.
    int s = 1;
    for (float price : history) st().PriceHistory(1, s++) = price;
    // Colours belong to slots and not to prices, so the change from one to the other falls between
    // the fourth and fifth bars, whatever their heights.
    for (int slot = 1; slot <= 4; ++slot) st().ChartColour(slot) = 12;  // the rest 14
    // The command has to be queued before RunTurns, which reads it at the transaction prompt.
    Type({"BCT AAA"});
    Quiet(1);
    EXPECT_FALSE(RunTurns());
    // Heights go to the nearest half row: 123 is 12.3 rows and gets 12 and a half, 128 gets 13,
    // 122 gets 12, and 5 is a single half block. The labels are quarters of the top price with the
    // fraction cut, so 142.5 shows as 142 and 47.5 as 47.
    const std::string_view screen = R"(
        |     BAR CHART FOR AAA  (STOCK A)       |  1
        |                                        |  2
        | 190 █                                  |  3
        |     █                                  |  4
        |     █                                  |  5
        |     █                                  |  6
        |     █      █                           |  7
        | 142 █      █                           |  8
        |     █▄█    █                           |  9
        |     ████   █                           |  10
        |     ████   █                           |  11
        |     █████  █                           |  12
        |  95 █████  █                           |  13
        |     █████  █                           |  14
        |     █████  █                           |  15
        |     ██████ █                           |  16
        |     ██████ █                           |  17
        |  47 ██████ █                           |  18
        |     ██████ █                           |  19
        |     ██████ █                           |  20
        |     ██████▄█                           |  21
        |                                        |  22
        |                                        |  23
        |        PRESS -C- TO CONTINUE           |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    const ColourKey chartColours = {
        {'.', 7, 0},   // white on black
        {'R', 12, 0},  // light red bars
        {'y', 14, 0},  // yellow bars
        {'l', 0, 7},   // black on white: labels and prompt
    };
    // Each label's white field includes one blank before the number, so it starts in column 1 for
    // 190 but in column 2 for 95. A half block takes its bar's colour, as in column 12 of row 21.
    const std::string_view colours = R"(
        |........................................|  1
        |........................................|  2
        |llll.R..................................|  3
        |.....R..................................|  4
        |.....R..................................|  5
        |.....R..................................|  6
        |.....R......y...........................|  7
        |llll.R......y...........................|  8
        |.....RRR....y...........................|  9
        |.....RRRR...y...........................|  10
        |.....RRRR...y...........................|  11
        |.....RRRRy..y...........................|  12
        |.lll.RRRRy..y...........................|  13
        |.....RRRRy..y...........................|  14
        |.....RRRRy..y...........................|  15
        |.....RRRRyy.y...........................|  16
        |.....RRRRyy.y...........................|  17
        |.lll.RRRRyy.y...........................|  18
        |.....RRRRyy.y...........................|  19
        |.....RRRRyy.y...........................|  20
        |.....RRRRyyyy...........................|  21
        |........................................|  22
        |........................................|  23
        |........lllllllllllllllllllll...........|  24
        |........................................|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), chartColours, colours));
    EXPECT_EQ(Shown().border, 0);
}

TEST_F(QuarterScreenPictures, FinalSummaryHoldsTheGameOverLine) {
    SetUpTraders(2);
    GameState& st = game.st;
    // With the calendar here, pressing c ends the game instead of starting a quarter. The heading
    // keeps QTR 1, since no quarter start runs.
    st.Year = 16;
    st.Quarter = 1;
    st.Shares(1, 1) = 1500;
    st.Cash(2) = -500;  // no interest after the evaluation
    // The totals are set by hand because the run starts at the later step, so they must agree with
    // the holdings: 150 of AAA and the starting cash of 1000 make 1150, and BX has only its -500.
    st.TotalAssets(1) = 1150;
    st.TotalAssets(2) = -500;
    // The retirement shares are paid out into cash at 100 each: 150 shares add 15, so 1000 becomes
    // 1015, and 20000 add 2000, so -500 becomes 1500.
    st.IraShares(1) = 150;
    st.IraShares(2) = 20000;
    // The yearly percentages alone pick the row colours here, green for AAA and red for SLV, with
    // no price changed.
    st.AnnualPct(1) = 20;
    st.AnnualPct(9) = -4;
    st.ControlMark(1) = " 1";
    h.keys.Press("c");
    // The end of the game leaves by an exception and not by a return, so it has to be caught here
    // before the frame can be read.
    EXPECT_THROW(RunFrom(game, Step::ContinueOrSave), GameHeld);
    // The bottom row is the total plus the payout: 1150 + 15 = 1165 and -500 + 2000 = 1500. The
    // IRA row shows the payouts themselves, with code 0 between its figures.
    const std::string_view screen = R"(
        |                                        |  1
        |════════════════════════════════════════|  2
        |                                        |  3
        |    **TRADER SUMMARY  YR> 16  QTR> 1 ** |  4
        | INV   P/S    AX    BX                  |  5
        | ═══◦◦═════◦◦═════◦◦═════◦◦═════◦◦═════ |  6
        | AAA1   100    150      0      0      0 |  7
        | BBB     50      0      0      0      0 |  8
        | CCC     20      0      0      0      0 |  9
        | DDD     10      0      0      0      0 |  10
        | EEE     40      0      0      0      0 |  11
        | RER     25      0      0      0      0 |  12
        | REC     30      0      0      0      0 |  13
        | GLD    400      0      0      0      0 |  14
        | SLV    200      0      0      0      0 |  15
        | MMK    100      0      0      0      0 |  16
        | IRA◦◦◦ 100 ◦◦◦ 15 ◦ 2000 ◦◦◦◦ 0 ◦◦◦◦ 0 |  17
        | CASH         1015   1500      0      0 |  18
        |             ═════◦◦═════◦◦═════◦◦═════ |  19
        | CASH VAL     1165   1500      0      0 |  20
        |════════════════════════════════════════|  21
        |>>>>>>>>>GAME OVER<<<<<<<<<             |  22
        |                                        |  23
        |                                        |  24
        |                                        |  25
    )";
    EXPECT_TRUE(ShowsPicture(Shown(), screen));
    // The IRA row and the closing line stay black on white. As in the quarterly summary, the
    // control column is blue on all five stock rows, although only AAA has a mark.
    const std::string_view colours = R"(
        |........................................|  1
        |........................................|  2
        |........................................|  3
        |........................................|  4
        |........................................|  5
        |........................................|  6
        |.gggm...ggg....ggg......g......g......g.|  7
        |....m...................................|  8
        |....m...................................|  9
        |....m...................................|  10
        |....m...................................|  11
        |........................................|  12
        |........................................|  13
        |........................................|  14
        |.rrr....rrr......r......r......r......r.|  15
        |........................................|  16
        |........................................|  17
        |........................................|  18
        |........................................|  19
        |........................................|  20
        |........................................|  21
        |........................................|  22
        |........................................|  23
        |........................................|  24
        |........................................|  25
    )";
    EXPECT_TRUE(ShowsColours(Shown(), kReportColours, colours));
    EXPECT_EQ(Shown().border, 1);
}

}  // namespace
}  // namespace quandril
