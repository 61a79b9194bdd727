// The renderer's bytes are played into a small terminal emulator of the
// test's own, so the tests check what a terminal would show, not the bytes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "app/companion_panel.h"
#include "app/play.h"
#include "platform/headless/headless.h"
#include "platform/portable/cp437.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/terminal_renderer.h"
#include "support/shipped_data.h"

namespace quandril {
namespace {

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};

// The CGA text colours, indexed by PC colour number.
const std::array<Rgb, 16> kCga{{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
    {255, 255, 255},
}};
// ANSI colour number to PC colour number (ANSI counts red-green-blue).
const std::array<int, 8> kAnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};

// Just enough of a VT100/xterm to follow the renderer: CUP, CHA, VPA,
// CUU/CUD/CUF/CUB, CR, LF, BS, ED 2, EL 0, ECH (erasing in the current
// background), SGR (16 and 24-bit colours), cursor visibility. Anything
// else is an error, and so is any other control byte, and LF away from the
// first column (what it does there depends on the tty's settings).
class VirtualTerminal {
public:
    struct VCell {
        std::string glyph = " ";
        Rgb fg, bg;
    };

    VirtualTerminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

    void play(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i);
            } else if (b == '\r') {
                col_ = 1;
                ++i;
            } else if (b == '\b') {
                if (col_ > 1) --col_;
                ++i;
            } else if (b == '\n') {
                if (col_ != 1) errors.push_back("LF away from the first column");
                if (row_ == rows_) errors.push_back("LF on the last row scrolls");
                ++row_;
                ++i;
            } else if (b < 0x20 || b == 0x7F) {
                errors.push_back("control byte " + std::to_string(b));
                ++i;
            } else {
                std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                put(bytes.substr(i, len));
                i += len;
            }
        }
    }

    const VCell& at(int row, int col) const { return cells_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)]; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }

    std::vector<std::string> errors;
    bool cursorVisible = true;
    int glyphsWritten = 0;

private:
    void put(const std::string& glyph) {
        ++glyphsWritten;
        if (row_ < 1 || row_ > rows_ || col_ < 1 || col_ > cols_) {
            errors.push_back("write outside the screen");
            return;
        }
        VCell& c = cells_[static_cast<std::size_t>((row_ - 1) * cols_ + col_ - 1)];
        c.glyph = glyph;
        c.fg = fg_;
        c.bg = bg_;
        if (col_ < cols_) ++col_;  // autowrap off, as the program sets it
    }

    std::size_t sequence(const std::string& s, std::size_t i) {
        if (i + 1 >= s.size() || s[i + 1] != '[') {
            errors.push_back("not a CSI sequence");
            return i + 1;
        }
        std::size_t j = i + 2;
        bool priv = false;
        if (j < s.size() && s[j] == '?') {
            priv = true;
            ++j;
        }
        std::vector<int> params;
        std::string num;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
            if (s[j] == ';') {
                params.push_back(num.empty() ? 0 : std::stoi(num));
                num.clear();
            } else {
                num += s[j];
            }
            ++j;
        }
        if (!num.empty() || !params.empty()) params.push_back(num.empty() ? 0 : std::stoi(num));
        if (j >= s.size()) {
            errors.push_back("unfinished sequence");
            return j;
        }
        const char final = s[j];
        auto p = [&](std::size_t k, int dflt) { return k < params.size() && params[k] != 0 ? params[k] : dflt; };
        if (priv) {
            if (final == 'h' || final == 'l') {
                if (p(0, 0) == 25) cursorVisible = final == 'h';
            } else {
                errors.push_back("private sequence");
            }
        } else if (final == 'H') {
            row_ = p(0, 1);
            col_ = p(1, 1);
        } else if (final == 'A') {
            row_ -= p(0, 1);
        } else if (final == 'B') {
            row_ += p(0, 1);
        } else if (final == 'C') {
            col_ += p(0, 1);
        } else if (final == 'D') {
            col_ -= p(0, 1);
        } else if (final == 'G') {
            col_ = p(0, 1);
        } else if (final == 'd') {
            row_ = p(0, 1);
        } else if (final == 'J' && p(0, 0) == 2) {
            for (VCell& c : cells_) c = VCell{" ", fg_, bg_};
        } else if (final == 'K' && p(0, 0) == 0) {
            erase(cols_ - col_ + 1);
        } else if (final == 'X') {
            erase(p(0, 1));
        } else if (final == 'm') {
            sgr(params);
        } else {
            errors.push_back(std::string("sequence ") + final);
        }
        if (row_ < 1 || row_ > rows_ || col_ < 1 || col_ > cols_) errors.push_back("cursor off the screen");
        return j + 1;
    }

    // From the cursor, which stays; never past the end of the line.
    void erase(int count) {
        for (int c = col_; c < col_ + count && c <= cols_; ++c) {
            cells_[static_cast<std::size_t>((row_ - 1) * cols_ + c - 1)] = VCell{" ", fg_, bg_};
        }
    }

    void sgr(std::vector<int> params) {
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
            const int v = params[k];
            if (v == 0) {
                fg_ = bg_ = Rgb{};
            } else if (v >= 30 && v <= 37) {
                fg_ = kCga[static_cast<std::size_t>(kAnsiToPc[static_cast<std::size_t>(v - 30)])];
            } else if (v >= 90 && v <= 97) {
                fg_ = kCga[static_cast<std::size_t>(8 + kAnsiToPc[static_cast<std::size_t>(v - 90)])];
            } else if (v >= 40 && v <= 47) {
                bg_ = kCga[static_cast<std::size_t>(kAnsiToPc[static_cast<std::size_t>(v - 40)])];
            } else if (v >= 100 && v <= 107) {
                bg_ = kCga[static_cast<std::size_t>(8 + kAnsiToPc[static_cast<std::size_t>(v - 100)])];
            } else if ((v == 38 || v == 48) && k + 4 < params.size() && params[k + 1] == 2) {
                const Rgb c{params[k + 2], params[k + 3], params[k + 4]};
                (v == 38 ? fg_ : bg_) = c;
                k += 4;
            } else {
                errors.push_back("SGR " + std::to_string(v));
            }
        }
    }

    int rows_, cols_;
    std::vector<VCell> cells_;
    int row_ = 1, col_ = 1;
    Rgb fg_, bg_;
};

std::string ExpectedGlyph(std::uint8_t code, bool utf8) {
    if (code == 0 || code == 255) return " ";
    return utf8 ? std::string(Cp437Utf8(code)) : std::string(1, Cp437Ascii(code));
}

// Every screen cell shows the frame's glyph and colours, every region cell
// its own; the rest of the margin is blank in the border colour; the cursor
// is where the frame says.
void ExpectShows(const VirtualTerminal& vt, const Frame& f, bool utf8, int rowOff, int colOff, int rows, int cols,
                 const Surround& around = {}) {
    ASSERT_TRUE(vt.errors.empty()) << vt.errors.front();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const auto& v = vt.at(r, c);
            const int sr = r - rowOff, sc = c - colOff;
            const Cell* cell = nullptr;
            const char* where = "cell";
            if (sr >= 1 && sr <= kRows && sc >= 1 && sc <= kCols) {
                cell = &f.at(sr, sc);
            } else if (sr >= 1 && sc > kCols && sr <= static_cast<int>(around.right.size()) &&
                       sc - kCols <= static_cast<int>(around.right[static_cast<std::size_t>(sr - 1)].size())) {
                cell = &around.right[static_cast<std::size_t>(sr - 1)][static_cast<std::size_t>(sc - kCols - 1)];
                where = "right";
            } else if (sr > kRows && sc >= 1 && sr - kRows <= static_cast<int>(around.below.size()) &&
                       sc <= static_cast<int>(around.below[static_cast<std::size_t>(sr - kRows - 1)].size())) {
                cell = &around.below[static_cast<std::size_t>(sr - kRows - 1)][static_cast<std::size_t>(sc - 1)];
                where = "below";
            }
            if (!cell) {
                ASSERT_EQ(v.glyph, " ") << "margin " << r << "," << c;
                ASSERT_EQ(v.bg, kCga[f.border]) << "margin " << r << "," << c;
                continue;
            }
            const std::string glyph = ExpectedGlyph(cell->ch, utf8);
            ASSERT_EQ(v.glyph, glyph) << where << " " << sr << "," << sc;
            ASSERT_EQ(v.bg, kCga[cell->bg]) << where << " " << sr << "," << sc;
            if (glyph != " ") {
                ASSERT_EQ(v.fg, kCga[cell->fg]) << where << " " << sr << "," << sc;
            }
        }
    }
    EXPECT_EQ(vt.cursorVisible, f.cursorVisible);
    if (f.cursorVisible) {
        EXPECT_EQ(vt.cursorRow(), f.cursorRow + rowOff);
        EXPECT_EQ(vt.cursorCol(), f.cursorCol + colOff);
    }
}

Frame Filled(std::uint8_t ch, std::uint8_t fg, std::uint8_t bg) {
    Frame f;
    f.cells.fill(Cell{ch, fg, bg});
    return f;
}

std::string Render(TerminalRenderer& r, const Frame& f) {
    std::string out;
    r.render(f, out);
    return out;
}

int CountEscapes(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\x1b')); }

// A random walk of frames, the way screens change in play: some cells per
// frame, colours from the game's set, every glyph code, the cursor on and
// off; stretches of blanks (all three blank codes) on rows, and now and then
// a new screen on a blank background, so that every way of erasing is taken.
TEST(TerminalRenderer, EveryFrameOfARandomWalkShowsExactly) {
    struct Case {
        bool trueColour, utf8;
        int rows, cols;
    };
    for (const Case& k : {Case{false, true, 25, 40}, Case{true, true, 25, 40}, Case{false, false, 31, 57},
                          Case{true, false, 26, 41}}) {
        SCOPED_TRACE(testing::Message() << k.trueColour << k.utf8 << " " << k.rows << "x" << k.cols);
        TerminalRenderer r({k.trueColour, k.utf8});
        r.resize(k.rows, k.cols);
        VirtualTerminal vt(k.rows, k.cols);
        std::mt19937 rng(7);
        Frame f = Filled(32, 15, 1);
        f.border = 1;
        for (int step = 0; step < 300; ++step) {
            const int changes = static_cast<int>(rng() % 40);
            for (int i = 0; i < changes; ++i) {
                Cell& c = f.cells[rng() % f.cells.size()];
                c.ch = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 256 : 'A' + rng() % 3);
                c.fg = static_cast<std::uint8_t>(rng() % 16);
                c.bg = static_cast<std::uint8_t>(rng() % 8);
            }
            const std::uint8_t blanks[] = {0, 32, 255};
            for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
                const int row = 1 + static_cast<int>(rng() % kRows);
                const int from = 1 + static_cast<int>(rng() % kCols);
                const int to = rng() % 3 == 0 ? kCols : from + static_cast<int>(rng() % static_cast<unsigned>(kCols - from + 1));
                const auto bg = static_cast<std::uint8_t>(rng() % 8);
                for (int col = from; col <= to; ++col) f.at(row, col) = Cell{blanks[rng() % 3], 7, bg};
            }
            if (step % 25 == 24) {
                f = Filled(blanks[rng() % 3], 7, static_cast<std::uint8_t>(rng() % 8));
                for (int i = 0; i < 200; ++i) f.cells[rng() % f.cells.size()] = Cell{'#', 14, 1};
            }
            if (step % 50 == 49) f.border = static_cast<std::uint8_t>(rng() % 16);
            f.cursorVisible = rng() % 2 == 0;
            f.cursorRow = 1 + static_cast<int>(rng() % kRows);
            f.cursorCol = 1 + static_cast<int>(rng() % kCols);
            vt.play(Render(r, f));
            ExpectShows(vt, f, k.utf8, r.rowOffset(), r.colOffset(), k.rows, k.cols);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(TerminalRenderer, SendsOnlyTheCellsThatChanged) {
    TerminalRenderer r;
    VirtualTerminal vt(25, 40);
    Frame f = Filled(32, 7, 0);
    vt.play(Render(r, f));
    EXPECT_EQ(Render(r, f), "") << "an unchanged frame costs nothing";

    f.at(10, 5) = Cell{'X', 7, 0};
    f.at(10, 6) = Cell{'Y', 7, 0};
    const std::string out = Render(r, f);
    vt.glyphsWritten = 0;
    vt.play(out);
    EXPECT_EQ(vt.glyphsWritten, 2);
    EXPECT_EQ(out, "\x1b[10;5H\x1b[37mXY");
    ExpectShows(vt, f, true, 0, 0, 25, 40);

    // A blank needs no foreground colour, whatever the cell's says.
    f.at(10, 5) = Cell{32, 12, 0};
    EXPECT_EQ(Render(r, f), "\b\b ");
}

TEST(TerminalRenderer, ShortGapsAreWrittenThroughLongOnesMovedOver) {
    TerminalRenderer r;
    VirtualTerminal vt(25, 40);
    Frame f = Filled('.', 7, 0);
    vt.play(Render(r, f));

    f.at(3, 1).ch = 'a';
    f.at(3, 3).ch = 'b';   // one unchanged cell between: cheaper to write it again
    f.at(3, 30).ch = 'c';  // far along the row: a relative move
    f.at(20, 30).ch = 'd'; // another row: whichever move is shorter
    const std::string out = Render(r, f);
    EXPECT_EQ(out, "\x1b[3Ha.b\x1b[26C" "c\x1b[17B\b" "d");
    vt.play(out);
    ExpectShows(vt, f, true, 0, 0, 25, 40);
}

// Blanks are erased in their background rather than written, wherever
// that is shorter: EL for the end of a row, ECH within one, ED for a new
// screen; never over a margin of another colour.
TEST(TerminalRenderer, BlanksAreErasedInTheirBackground) {
    Frame text = Filled('x', 7, 1);
    Frame tail = text;  // row 5 blank from column 11 on, in green
    for (int col = 11; col <= kCols; ++col) tail.at(5, col) = Cell{32, 7, 2};
    Frame middle = text;  // row 5 blank in columns 11-30
    for (int col = 11; col <= 30; ++col) middle.at(5, col) = Cell{0, 7, 2};
    Frame nearlyEmpty = Filled(255, 7, 3);
    nearlyEmpty.at(12, 20) = Cell{'o', 14, 3};
    struct Case {
        const char* name;
        const Frame& to;
        int rows, cols;
        std::string bytes;  // empty: only what the terminal shows is checked
    };
    for (const Case& c : {Case{"tail", tail, 25, 40, "\x1b[5;11H\x1b[42m\x1b[K"},
                          Case{"middle", middle, 25, 40, "\x1b[5;11H\x1b[42m\x1b[20X"},
                          Case{"new screen", nearlyEmpty, 25, 40, "\x1b[46m\x1b[2J\x1b[12;20H\x1b[93mo"},
                          Case{"tail, margin", tail, 25, 50, ""}}) {
        SCOPED_TRACE(c.name);
        TerminalRenderer r;
        r.resize(c.rows, c.cols);
        VirtualTerminal vt(c.rows, c.cols);
        Frame from = text;
        from.border = 4;
        vt.play(Render(r, from));
        Frame to = c.to;
        to.border = 4;
        const std::string out = Render(r, to);
        vt.play(out);
        ExpectShows(vt, to, true, r.rowOffset(), r.colOffset(), c.rows, c.cols);
        if (!c.bytes.empty()) {
            EXPECT_EQ(out, c.bytes);
        }
    }
}

TEST(TerminalRenderer, ColoursFollowThePcPaletteInBothModes) {
    struct Case {
        std::uint8_t fg, bg;
        const char* ansi;       // 16-colour SGR
        const char* trueColour; // 24-bit SGR
    };
    const Case cases[] = {
        {1, 0, "34;40", "38;2;0;0;170;48;2;0;0;0"},         // PC blue is ANSI 4
        {4, 1, "31;44", "38;2;170;0;0;48;2;0;0;170"},       // PC red is ANSI 1
        {6, 3, "33;46", "38;2;170;85;0;48;2;0;170;170"},    // brown, cyan
        {9, 7, "94;47", "38;2;85;85;255;48;2;170;170;170"}, // bright blue on light grey
        {14, 2, "93;42", "38;2;255;255;85;48;2;0;170;0"},
        {15, 5, "97;45", "38;2;255;255;255;48;2;170;0;170"},
        {8, 6, "90;43", "38;2;85;85;85;48;2;170;85;0"},
    };
    for (const Case& c : cases) {
        for (bool tc : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.fg) << "/" << int(c.bg) << " truecolour " << tc);
            TerminalRenderer r({tc, true});
            Frame f = Filled(32, 7, 4);  // a background none of the cases has
            Render(r, f);
            f.at(1, 1) = Cell{'Q', c.fg, c.bg};
            EXPECT_EQ(Render(r, f), std::string("\x1b[H\x1b[") + (tc ? c.trueColour : c.ansi) + "mQ");
        }
    }
}

TEST(TerminalRenderer, NoCellByteCanStartAnEscapeSequence) {
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "utf8" : "ascii");
        TerminalRenderer r({false, utf8});
        VirtualTerminal vt(25, 40);
        Frame f = Filled('.', 7, 0);
        vt.play(Render(r, f));
        // One cell turns into ESC: the only ESC sent is the cursor move's.
        f.at(12, 20).ch = 27;
        const std::string one = Render(r, f);
        vt.play(one);
        EXPECT_EQ(CountEscapes(one), 1) << one;
        EXPECT_EQ(one, std::string("\x1b[12;20H") + (utf8 ? "\u2190" : "<"));
        // Every code at once, and every control code in a run of its own.
        for (int i = 0; i < 256; ++i) f.cells[static_cast<std::size_t>(i)].ch = static_cast<std::uint8_t>(i);
        for (int i = 0; i < 32; ++i) f.cells[static_cast<std::size_t>(400 + i)].ch = static_cast<std::uint8_t>(i);
        vt.play(Render(r, f));
        ExpectShows(vt, f, utf8, 0, 0, 25, 40);
    }
}

TEST(TerminalRenderer, CentresTheScreenInALargerTerminalWithTheBorderAsMargin) {
    TerminalRenderer r;
    r.resize(35, 61);
    EXPECT_EQ(r.rowOffset(), 5);
    EXPECT_EQ(r.colOffset(), 10);
    VirtualTerminal vt(35, 61);
    Frame f = Filled('x', 15, 1);
    f.border = 1;
    f.at(1, 1).ch = 'A';
    f.at(25, 40).ch = 'Z';
    vt.play(Render(r, f));
    ExpectShows(vt, f, true, 5, 10, 35, 61);
    EXPECT_EQ(vt.at(6, 11).glyph, "A");
    EXPECT_EQ(vt.at(30, 50).glyph, "Z");

    // A new border colour repaints the margin.
    f.border = 4;
    vt.play(Render(r, f));
    ExpectShows(vt, f, true, 5, 10, 35, 61);

    // Exactly 40x25: top left, no margin, so a border change costs nothing.
    TerminalRenderer exact;
    Render(exact, f);
    f.border = 2;
    EXPECT_EQ(Render(exact, f), "");
}

// Every frame a short real game presents: the colour question, the news,
// the big board, a statement with a purchase, the price news; and with each
// the companion panel's surround at the sizes asked for.
struct ShortGame {
    std::vector<Frame> frames;
    std::vector<std::vector<Surround>> around;  // per frame, one per size
};

ShortGame PlayShortGame(const std::vector<std::pair<int, int>>& sizes = {}) {
    struct Frames final : Display {
        void present(const Frame& frame) override { all.push_back(frame); }
        std::vector<Frame> all;
    } display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random(7);
    VirtualClock clock;
    MemoryFiles files;
    files.files["QUANDAT1.DAT"] = test::ShippedData();
    Platform platform{display, keys, speaker, random, clock, files};
    keys.Press("yn1\rAB\rALICE\rcZEN/B/1000\r\r");
    ShortGame game;
    CompanionPanel panel;
    PlayOptions options;
    options.watch = [&](const GameState& st, const Frame& frame) {
        panel.Observe(st, frame);
        std::vector<Surround> each;
        for (const auto& [rows, cols] : sizes) each.push_back(panel.Around(rows, cols, true));
        game.around.push_back(std::move(each));
    };
    try {
        Play(platform, options);
    } catch (const ScriptEnded&) {
    }
    game.frames = display.all;
    return game;
}

std::vector<Frame> ShortGameFrames() { return PlayShortGame().frames; }

// A terminal row's glyphs from column from, count of them.
std::string TerminalText(const VirtualTerminal& vt, int row, int from, int count) {
    std::string text;
    for (int col = from; col < from + count; ++col) text += vt.at(row, col).glyph;
    return text;
}

// The game's place in every size: the same rule whatever the screen shows,
// and every cell around it blank in the border colour, on every side.
TEST(TerminalRenderer, EverySizePlacesTheGameWithTheBorderAllRound) {
    const std::vector<Frame> frames = ShortGameFrames();
    ASSERT_GT(frames.size(), 100u);
    struct Size {
        int rows, cols, rowOff, colOff;
    };
    for (const Size& s : {Size{25, 40, 0, 0}, Size{26, 41, 0, 0}, Size{40, 100, 7, 30}, Size{25, 80, 0, 20},
                          Size{41, 121, 8, 40}, Size{60, 45, 17, 2}}) {
        SCOPED_TRACE(testing::Message() << s.cols << "x" << s.rows);
        TerminalRenderer r;
        r.resize(s.rows, s.cols);
        EXPECT_EQ(r.rowOffset(), s.rowOff);
        EXPECT_EQ(r.colOffset(), s.colOff);
        VirtualTerminal vt(s.rows, s.cols);
        for (const Frame& f : frames) {
            vt.play(Render(r, f));
            ExpectShows(vt, f, true, s.rowOff, s.colOff, s.rows, s.cols);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// Text beside and below the screen: the game's cells exactly as without
// it, the regions where they belong, and every other cell the border's,
// through random changes of the game, of the regions and of their shapes.
TEST(TerminalRenderer, RegionsBesideAndBelowTheScreenShowExactly) {
    const std::vector<Frame> frames = ShortGameFrames();
    ASSERT_GT(frames.size(), 100u);
    std::mt19937 rng(11);
    auto region = [&rng](int rows, int width) {
        std::vector<CellRow> out;
        for (int r = 0; r < rows; ++r) {
            CellRow row = TextRow("", width, 7, 0);
            for (Cell& c : row) {
                if (rng() % 3 == 0) c = Cell{static_cast<std::uint8_t>('a' + rng() % 26), static_cast<std::uint8_t>(rng() % 16),
                                             static_cast<std::uint8_t>(rng() % 16)};
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    struct Size {
        int rows, cols;
    };
    for (const Size& s : {Size{25, 80}, Size{40, 120}}) {
        SCOPED_TRACE(testing::Message() << s.cols << "x" << s.rows);
        TerminalRenderer r;
        r.resize(s.rows, s.cols);
        VirtualTerminal vt(s.rows, s.cols);
        Surround around;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (i % 7 == 0) {
                // Now and then a new shape; otherwise a few cells change.
                const int width = i % 35 == 0 ? 20 + static_cast<int>(rng() % 21) : 40;
                if (i % 35 == 0 || around.right.empty()) {
                    around.right = region(s.rows == 25 ? 25 : 30 + static_cast<int>(rng() % 11), width);
                    around.below = s.rows > 25 ? region(1 + static_cast<int>(rng() % 3), 40) : std::vector<CellRow>{};
                } else {
                    for (int k = 0; k < 5; ++k) {
                        CellRow& row = around.right[rng() % around.right.size()];
                        row[rng() % row.size()] = Cell{'#', 14, static_cast<std::uint8_t>(rng() % 8)};
                    }
                }
                r.setSurround(around);
            }
            vt.play(Render(r, frames[i]));
            ExpectShows(vt, frames[i], true, r.rowOffset(), r.colOffset(), s.rows, s.cols, around);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// What does not fit is left out, and the screen with what does sits in the
// middle; the regions never move the game's cells relative to each other.
TEST(TerminalRenderer, RegionsThatDoNotFitAreLeftOutAndTheWholeIsCentred) {
    const Surround panel{std::vector<CellRow>(25, TextRow("panel", 40, 7, 0)), {TextRow("status", 40, 15, 1)}};
    struct Case {
        int rows, cols;
        int rowOff, colOff;
        bool right, below;
    };
    for (const Case& k : {Case{25, 80, 0, 0, true, false}, Case{26, 80, 0, 0, true, true},
                          Case{40, 120, 7, 20, true, true}, Case{25, 79, 0, 19, false, false},
                          Case{30, 60, 2, 10, false, true}}) {
        SCOPED_TRACE(testing::Message() << k.cols << "x" << k.rows);
        TerminalRenderer r;
        r.resize(k.rows, k.cols);
        r.setSurround(panel);
        EXPECT_EQ(r.rowOffset(), k.rowOff);
        EXPECT_EQ(r.colOffset(), k.colOff);
        VirtualTerminal vt(k.rows, k.cols);
        Frame f = Filled('x', 15, 1);
        f.border = 4;
        vt.play(Render(r, f));
        Surround shown;
        if (k.right) shown.right = panel.right;
        if (k.below) shown.below = panel.below;
        ExpectShows(vt, f, true, k.rowOff, k.colOff, k.rows, k.cols, shown);
        // Without regions the screen alone is centred again.
        r.setSurround({});
        vt.play(Render(r, f));
        ExpectShows(vt, f, true, (k.rows - kRows) / 2, (k.cols - kCols) / 2, k.rows, k.cols);
    }
}

// The companion panel beside a real game at 80x25 and 120x40: every cell of
// the game as the frame has it, every frame; the panel's lines in its place.
TEST(TerminalRenderer, CompanionPanelBesideARealGame) {
    const std::vector<std::pair<int, int>> sizes = {{25, 80}, {40, 120}};
    const ShortGame game = PlayShortGame(sizes);
    ASSERT_EQ(game.frames.size(), game.around.size());
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const auto [rows, cols] = sizes[s];
        SCOPED_TRACE(testing::Message() << cols << "x" << rows);
        TerminalRenderer r;
        r.resize(rows, cols);
        VirtualTerminal vt(rows, cols);
        bool sawTurn = false;
        for (std::size_t i = 0; i < game.frames.size(); ++i) {
            r.setSurround(game.around[i][s]);
            vt.play(Render(r, game.frames[i]));
            ExpectShows(vt, game.frames[i], true, 0, 0, rows, cols, game.around[i][s]);
            if (testing::Test::HasFatalFailure()) return;
            sawTurn = sawTurn || TerminalText(vt, 1, 41, 26) == " YEAR 1 QTR 1  TURN: ALICE";
        }
        EXPECT_TRUE(sawTurn) << "the turn is never shown";
        const auto width = static_cast<std::size_t>(cols - kCols);
        EXPECT_EQ(TerminalText(vt, 1, 41, 14), " YEAR 1 QTR 2 ");
        EXPECT_EQ(TerminalText(vt, 2, 41, 30), " PRICES, THE LAST 8 QUARTERS  ");
        const std::string codes = TerminalText(vt, 3, 41, static_cast<int>(width));
        EXPECT_EQ(codes.substr(0, width / 10), std::string(width / 10 - 3, ' ') + "ZEN") << codes;
        // Two quarters of prices so far, then the events, newest first.
        EXPECT_EQ(TerminalText(vt, 6, 41, 22), " EVENTS, NEWEST FIRST ");
        EXPECT_EQ(TerminalText(vt, 7, 41, 20), " NEWS YEAR 1 QTR 2: ");
        std::string log;
        for (int row = 7; row <= rows; ++row) log += TerminalText(vt, row, 41, static_cast<int>(width)) + "\n";
        const auto bought = log.find(" ALICE BOUGHT 1000 ZEN AT $");
        const auto begins = log.find(" A NEW GAME BEGINS");
        EXPECT_NE(bought, std::string::npos) << log;
        EXPECT_LT(bought, begins) << log;
    }
}

TEST(TerminalRenderer, SmallTerminalShowsANoticeThenTheScreenIntactAfterGrowing) {
    struct Case {
        int rows, cols;
        const char* notice;
    };
    for (const Case& k : {Case{24, 80, "Please enlarge the window to 40x25"}, Case{30, 39, "Please enlarge the window"},
                          Case{10, 20, "Enlarge to 40x25"}, Case{1, 6, "40x25"}, Case{2, 3, ""}}) {
        SCOPED_TRACE(testing::Message() << k.rows << "x" << k.cols);
        TerminalRenderer r;
        VirtualTerminal big(25, 40);
        Frame f = Filled('#', 7, 0);
        big.play(Render(r, f));

        r.resize(k.rows, k.cols);
        VirtualTerminal small(k.rows, k.cols);
        const std::string notice = Render(r, f);
        small.play(notice);
        EXPECT_TRUE(small.errors.empty()) << small.errors.front();
        EXPECT_NE(notice.find(k.notice), std::string::npos) << notice;
        EXPECT_EQ(notice.find('#'), std::string::npos) << "no screen cell while too small";
        EXPECT_FALSE(small.cursorVisible);
        f.at(5, 5).ch = 'n';  // the game goes on drawing meanwhile
        EXPECT_EQ(Render(r, f), "") << "the notice stays as it is";

        r.resize(25, 40);
        std::string again;
        r.redraw(again);
        VirtualTerminal grown(25, 40);
        grown.play(again);
        ExpectShows(grown, f, true, 0, 0, 25, 40);
    }
}

TEST(TerminalRenderer, CursorIsShownOnlyWhereTheFrameAsks) {
    TerminalRenderer r;
    VirtualTerminal vt(25, 40);
    Frame f = Filled(32, 7, 0);
    const std::string first = Render(r, f);
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
    vt.play(first);
    f.cursorVisible = true;
    f.cursorRow = 24;
    f.cursorCol = 3;
    EXPECT_EQ(Render(r, f), "\x1b[24;3H\x1b[?25h");
    f.cursorVisible = false;
    EXPECT_EQ(Render(r, f), "\x1b[?25l");
    EXPECT_EQ(Render(r, f), "");
}

TEST(TerminalRenderer, InvalidateForcesAFullRedraw) {
    TerminalRenderer r;
    Frame f = Filled('w', 7, 0);
    Render(r, f);
    r.invalidate();
    VirtualTerminal fresh(25, 40);
    fresh.play(Render(r, f));
    ExpectShows(fresh, f, true, 0, 0, 25, 40);
}

TEST(RenderOptionsFrom, ReadsColourDepthAndCharacterSet) {
    EXPECT_TRUE(RenderOptionsFrom("truecolor", nullptr, nullptr, "C.UTF-8").trueColour);
    EXPECT_TRUE(RenderOptionsFrom("24bit", nullptr, nullptr, nullptr).trueColour);
    EXPECT_FALSE(RenderOptionsFrom("", nullptr, nullptr, nullptr).trueColour);
    EXPECT_FALSE(RenderOptionsFrom(nullptr, nullptr, nullptr, nullptr).trueColour);
    EXPECT_TRUE(RenderOptionsFrom(nullptr, nullptr, nullptr, "en_GB.utf8").utf8);
    EXPECT_FALSE(RenderOptionsFrom(nullptr, nullptr, nullptr, nullptr).utf8);
    // LC_ALL overrides LC_CTYPE, which overrides LANG; an empty one does not count.
    EXPECT_FALSE(RenderOptionsFrom(nullptr, "C", "en_US.UTF-8", "en_US.UTF-8").utf8);
    EXPECT_TRUE(RenderOptionsFrom(nullptr, "", "en_US.UTF-8", "C").utf8);
    EXPECT_FALSE(RenderOptionsFrom(nullptr, nullptr, "POSIX", "en_US.UTF-8").utf8);
}

}  // namespace
}  // namespace quandril
