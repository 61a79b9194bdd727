/*
 * Plays frames through a real ncurses screen whose output goes to a temporary file, and measures
 * how much the file grows at each refresh. NcursesBytes sets up locale, size and colour pairs
 * before the first Draw, which picks cells' pairs by the same formula. The first frame is drawn
 * but not reported, so n frames give n - 1 counts.
 */
#include "ncurses_replay.h"

#include <curses.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/portable/cp437.h"

namespace quandril::bench {

namespace {

// PC colours have blue in the lowest bit and red in the third, ANSI the reverse: PC 1 (blue) is
// ANSI 4. Bright colours add 8, so PC 9 becomes 12.
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> kRgb{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int ColourNumber(int pc, bool trueColour) {
    // Here the colour number is the RGB value itself, which needs a terminal description with
    // direct colour.
    if (trueColour) return kRgb[static_cast<std::size_t>(pc)];
    return kPcToAnsi[static_cast<std::size_t>(pc & 7)] + (pc >= 8 ? 8 : 0);
}

bool Blank(std::uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

void Draw(const Frame& f) {
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const Cell& c = f.at(row, col);
            const int fg = c.fg & 15;
            // Must match the numbering in NcursesBytes. Pairs run from 1 to 128, because pair 0 is
            // the terminal's default. The number travels through setcchar's last argument, which
            // takes an int.
            int pair = 1 + (c.bg & 7) * 16 + fg;
            wchar_t text[2] = {Blank(c.ch) ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
            cchar_t cell;
            setcchar(&cell, text, A_NORMAL, 0, &pair);
            mvadd_wch(row - 1, col - 1, &cell);
        }
    }
    // A hidden cursor may be left anywhere.
    curs_set(f.cursorVisible ? 1 : 0);
    leaveok(stdscr, f.cursorVisible ? FALSE : TRUE);
    // Has to follow the cell loop, since each mvadd_wch moves the cursor too.
    if (f.cursorVisible) move(f.cursorRow - 1, f.cursorCol - 1);
}

}  // namespace

std::vector<std::size_t> NcursesBytes(const std::vector<Frame>& frames, const std::string& term, bool trueColour) {
    // The locale must be set before newterm for wide characters to go out as UTF-8. The output is
    // a file with no window size to ask for, so LINES and COLUMNS supply it.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "40", 1);
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    if (!out || !in) throw std::runtime_error("no temporary file");
    SCREEN* screen = newterm(term.c_str(), out, in);
    if (!screen) throw std::runtime_error("ncurses cannot start on " + term);
    start_color();
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            init_extended_pair(1 + bg * 16 + fg, ColourNumber(fg, trueColour), ColourNumber(bg, trueColour));
        }
    }
    std::vector<std::size_t> bytes;
    long before = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Draw(frames[i]);
        refresh();
        std::fflush(out);
        const long now = std::ftell(out);
        if (i > 0) bytes.push_back(static_cast<std::size_t>(now - before));
        // Moves on for the first frame as well, which keeps start-up output out of the first
        // count.
        before = now;
    }
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
    return bytes;
}

}  // namespace quandril::bench
