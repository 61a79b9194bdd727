/*
 * Counts, without producing any output, how few bytes could turn one frame into another. DrawOver
 * walks the rows and keeps a running Cost, in which AddRow charges glyphs, blanks and moves and
 * notes the colours needed. Total then adds the cursor's final move and the price of the colours,
 * which is known only once the sets are complete. MinimumBytes compares drawing over the old frame
 * with clearing the screen first to each of the eight backgrounds. Cells go through Seen before
 * they are compared, so differences that cannot be seen cost nothing.
 */
#include "byte_floor.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "platform/portable/cp437.h"

namespace quandril::bench {

namespace {

// Indexed by PC colour number. Only the decimal length of each component is used, since that is
// what an SGR parameter spends.
constexpr std::array<std::array<int, 3>, 16> kPalette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

bool Blank(std::uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

// Brings cells that look alike to one value: the three blank codes become a space with foreground
// 0, so two blanks differ only by background.
Cell Seen(Cell c) {
    c.fg &= 15;
    c.bg &= 7;
    if (Blank(c.ch)) {
        c.ch = 32;
        c.fg = 0;
    }
    return c;
}

// One or two digits are enough for the row and column numbers of a 40x25 frame.
std::size_t Digits(int n) { return n >= 10 ? 2 : 1; }

// CSI n <final>, the number left out when it is 1.
std::size_t Csi(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

// The shortest standard move between two cells (1-based, row r, column c).
std::size_t MoveBytes(int r0, int c0, int r1, int c1) {
    // Example: from row 5, column 10 to column 12, CUP takes 7 bytes, CHA 5 and CUF 4, so the
    // answer is 4. Going back from 12 to 10 takes two backspaces, 2 bytes.
    if (r0 == r1 && c0 == c1) return 0;
    std::size_t best = 3 + (r1 == 1 && c1 == 1 ? 0 : Digits(r1) + (c1 == 1 ? 0 : 1 + Digits(c1)));  // CUP
    auto vertical = [](int from, int to) -> std::size_t {
        if (from == to) return 0;
        return std::min(Csi(std::abs(to - from)), 3 + Digits(to));  // CUU/CUD or VPA
    };
    auto horizontal = [](int from, int to) -> std::size_t {
        if (from == to) return 0;
        std::size_t h = std::min(Csi(std::abs(to - from)), 3 + Digits(to));  // CUF/CUB or CHA
        if (to < from) h = std::min(h, static_cast<std::size_t>(from - to));  // BS
        if (to == 1) h = std::min<std::size_t>(h, 1);                         // CR
        return h;
    };
    best = std::min(best, vertical(r0, r1) + horizontal(c0, c1));
    if (r1 > r0) {
        // CR LF goes down a row to its first column whatever the tty does with LF.
        const std::size_t down = 2 * static_cast<std::size_t>(r1 - r0);
        best = std::min(best, down + (c1 == 1 ? 0 : Csi(c1 - 1)));
    }
    return best;
}

// SGR parameter bytes for a colour: "31", "104", "38;2;170;0;0".
std::size_t ParamBytes(int pc, bool background, bool trueColour) {
    if (trueColour) {
        std::size_t n = 5;  // "38;2;"
        for (int v : kPalette[static_cast<std::size_t>(pc)]) n += std::to_string(v).size() + 1;
        // The loop counts a separator after each component, and the last one has none. Colour 4
        // gives 5 + 4 + 2 + 2 - 1 = 12, the length of "38;2;170;0;0".
        return n - 1;
    }
    return background && pc >= 8 ? 3 : 2;
}

// The running price of a drawing. It is copied to try alternatives, so it must hold everything a
// later row depends on: the colours so far and the cursor.
struct Cost {
    std::set<int> fg, bg;
    std::size_t bytes = 0;
    int row = 0, col = 0;  // where the last piece left the cursor (0: nowhere yet)
};

void MoveTo(Cost& k, const Frame& shown, int row, int col) {
    if (k.row == 0) {
        k.row = row;
        k.col = col;
        return;
    }
    std::size_t m = MoveBytes(k.row, k.col, row, col);
    // Writing through works only forwards on one row. The cells in between already show their
    // final content, so their glyphs can be sent again at the price of their UTF-8 bytes.
    if (k.row == row && col > k.col) {
        std::size_t through = 0;
        for (int c = k.col; c < col; ++c) through += Cp437Utf8(Seen(shown.at(row, c)).ch).size();
        m = std::min(m, through);
    }
    k.bytes += m;
    k.row = row;
    k.col = col;
}

// One row drawn over what the terminal shows.
void AddRow(const Frame& from, const Frame& to, int row, Cost& k) {
    int col = 1;
    while (col <= kCols) {
        const Cell want = Seen(to.at(row, col));
        if (want.ch == 32) {
            // The stretch ends at the first cell that is not this same blank, so a change of
            // background starts a new one. It includes kept blanks, but only the changed ones are
            // counted.
            int end = col, changes = 0;
            while (end <= kCols && Seen(to.at(row, end)) == want) {
                if (!(Seen(from.at(row, end)) == want)) ++changes;
                ++end;
            }
            if (changes > 0) {
                // From its first changed blank.
                int first = col;
                while (Seen(from.at(row, first)) == want) ++first;
                MoveTo(k, to, row, first);
                // Ten changed blanks in mid-row cost min(10, 5) = 5 by ECH; if they reach the last
                // column, EL brings that down to 3.
                const std::size_t erase = end > kCols ? 3 : Csi(end - first);
                k.bytes += std::min(static_cast<std::size_t>(changes), erase);
                k.bg.insert(want.bg);
                int last = end - 1;
                while (Seen(from.at(row, last)) == want) --last;
                k.col = last + 1;
            }
            col = end;
            continue;
        }
        if (!(want == Seen(from.at(row, col)))) {
            MoveTo(k, to, row, col);
            k.bytes += Cp437Utf8(want.ch).size();
            k.fg.insert(want.fg);
            k.bg.insert(want.bg);
            k.col = col + 1;
        }
        ++col;
    }
}

std::size_t ColourBytes(const Cost& k, bool trueColour) {
    auto sum = [&](const std::set<int>& s, bool background, std::size_t& extra) {
        std::size_t total = 0, most = 0;
        for (int c : s) {
            const std::size_t b = ParamBytes(c, background, trueColour);
            total += b;
            most = std::max(most, b);
        }
        // The dearest colour of each set is free, so a set of n colours leaves n - 1 parameters to
        // pay for.
        extra = s.empty() ? 0 : s.size() - 1;
        return total - most;
    };
    std::size_t nf = 0, nb = 0;
    const std::size_t params = sum(k.fg, false, nf) + sum(k.bg, true, nb);
    // With m = max(nf, nb) SGRs, framing is 3m and separators are nf + nb - m, together 2m + nf +
    // nb. One further foreground and two further backgrounds give 4 + 3 = 7, plus 6 for two-digit
    // parameters: 13.
    return params + 2 * std::max(nf, nb) + nf + nb;
}

Frame BlankFrame(int bg) {
    Frame f;
    f.cells.fill(Cell{32, 7, static_cast<std::uint8_t>(bg)});
    return f;
}

// Row by row, each drawn over or erased whole first.
Cost DrawOver(const Frame& from, const Frame& to) {
    Cost k;
    for (int row = 1; row <= kRows; ++row) {
        // Both ways start from the same k, the state after the rows above. On a tie the row is
        // drawn over, so an unchanged row adds nothing.
        Cost over = k;
        AddRow(from, to, row, over);
        Cost best = over;
        for (int bg = 0; bg < 8; ++bg) {
            Cost erased = k;
            MoveTo(erased, to, row, 1);
            erased.bytes += 4;
            erased.bg.insert(bg);
            AddRow(BlankFrame(bg), to, row, erased);
            if (erased.bytes < best.bytes) best = erased;
        }
        k = best;
    }
    return k;
}

std::size_t Total(Cost k, const Frame& to, bool trueColour) {
    if (to.cursorVisible && k.row != 0) k.bytes += MoveBytes(k.row, k.col, to.cursorRow, to.cursorCol);
    return k.bytes + ColourBytes(k, trueColour);
}

}  // namespace

std::size_t MinimumBytes(const Frame& from, const Frame& to, bool trueColour) {
    std::size_t best = Total(DrawOver(from, to), to, trueColour);
    for (int bg = 0; bg < 8; ++bg) {
        // The cleared drawing starts with an empty Cost, so its first piece is again reached free
        // of charge.
        Cost cleared = DrawOver(BlankFrame(bg), to);
        cleared.bg.insert(bg);
        best = std::min(best, 4 + Total(cleared, to, trueColour));
    }
    if (from.cursorVisible != to.cursorVisible) best += 6;
    return best;
}

}  // namespace quandril::bench
