/*
 * Compares a screen frame with a picture written in a test. The picture is parsed into a grid of
 * glyphs and the frame is turned into a grid of the same shape, one entry per cell, so the two can
 * be compared and printed cell by cell. Text and colour pictures share this path and differ in
 * what may stand in a cell and in how a cell becomes a glyph. A picture that cannot be parsed
 * skips the comparison, but its failure message still prints the actual grid.
 */
#include "support/screen_picture.h"

#include <optional>
#include <sstream>

#include "platform/portable/cp437.h"

namespace quandril::test {

namespace {

// A picture as 25 rows of 40 glyphs, each glyph its UTF-8 bytes.
using Grid = std::vector<std::vector<std::string>>;

// One code point from text at pos; pos moves past it. Nullopt for bytes
// that are not UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must pass a pos inside the text, since the lead byte is read before any length
    // check.
    const unsigned char lead = byte(pos);
    // The high bits of the lead byte give the number of bytes that follow: 0xE2 shifted right by 4
    // is 0xE, so two more. A stray continuation byte matches no case and gives -1.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text, so the loop below reads no byte past
    // it.
    if (extra < 0 || pos + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For E2 97 A6 the value goes from 0x2 to 0x97 to 0x25E6.
    char32_t c = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + static_cast<std::size_t>(i));
        if ((b >> 6) != 0x2) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // pos moves on success alone; a failed read leaves it at the lead byte.
    pos += static_cast<std::size_t>(extra) + 1;
    return c;
}

// The lines are views into text, so text has to outlive them. Blank lines are trimmed at both ends
// but kept in the middle, where they count as rows and fail for want of a bar.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // With <= a text that ends in a newline still yields a last, empty line, which the trimming
    // below removes.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const auto blank = [](std::string_view l) { return l.find_first_not_of(" \t\r") == std::string_view::npos; };
    while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    return lines;
}

// Reads the rows of a picture; a malformed one is described in error.
// isCell tells whether a glyph may stand in a cell.
template <typename IsCell>
std::optional<Grid> ReadPicture(std::string_view text, IsCell isCell, std::string_view notACell,
                                std::string& error) {
    const auto lines = Lines(text);
    if (lines.size() != kRows) {
        error = "the picture has " + std::to_string(lines.size()) + " rows, not " + std::to_string(kRows);
        return std::nullopt;
    }
    Grid grid;
    for (int r = 1; r <= kRows; ++r) {
        const std::string_view line = lines[static_cast<std::size_t>(r - 1)];
        const std::string where = "picture row " + std::to_string(r);
        std::size_t pos = line.find_first_not_of(" \t");
        if (pos == std::string_view::npos || line[pos] != '|') {
            error = where + " does not start with '|'";
            return std::nullopt;
        }
        ++pos;
        std::vector<std::string> row;
        // Cells are counted in glyphs, not bytes, so box drawing characters of several bytes take
        // one column each. The count also lets a '|' be a cell of its own: the closing bar is
        // known by its place after the last cell.
        while (static_cast<int>(row.size()) < kCols && pos < line.size()) {
            const std::size_t from = pos;
            const auto c = NextCodePoint(line, pos);
            if (!c) {
                error = where + " is not UTF-8";
                return std::nullopt;
            }
            std::string glyph(line.substr(from, pos - from));
            if (!isCell(*c, glyph)) {
                // The row holds the cells read so far, so its size plus one is the 1-based column
                // of the bad glyph.
                error = where + " column " + std::to_string(row.size() + 1) + ": '" + glyph + "' " +
                        std::string(notACell);
                return std::nullopt;
            }
            row.push_back(std::move(glyph));
        }
        // Catches a row that ran out early as well as one too long, where another cell stands in
        // place of the closing bar. What follows that bar is not looked at.
        if (static_cast<int>(row.size()) != kCols || pos >= line.size() || line[pos] != '|') {
            error = where + " does not hold " + std::to_string(kCols) + " cells between '|' and '|'";
            return std::nullopt;
        }
        grid.push_back(std::move(row));
    }
    return grid;
}

std::string Joined(const std::vector<std::string>& glyphs) {
    std::string out;
    for (const auto& g : glyphs) out += g;
    return out;
}

// Side by side, the differing rows marked '>' and their columns '^' below
// (with the screen text of the row, when the pictures are colours); then
// the actual picture to paste.
::testing::AssertionResult Compare(const Grid& want, const Grid& got, const std::string& what,
                                   const Grid* text, const std::string& notes) {
    // Both grids must have the same shape, as ReadPicture and GridOf make them, because want is
    // indexed by the rows and columns of got.
    std::vector<std::size_t> differing;
    for (std::size_t r = 0; r < got.size(); ++r)
        if (want[r] != got[r]) differing.push_back(r);
    if (differing.empty()) return ::testing::AssertionSuccess();

    // Seven blanks match what precedes the first cell of a diff row: the two-character marker, a
    // two-digit row number, two blanks and the bar.
    const std::string margin(7, ' ');
    std::ostringstream out;
    out << what << ": row" << (differing.size() > 1 ? "s" : "");
    for (std::size_t i = 0; i < differing.size(); ++i) out << (i == 0 ? " " : ", ") << differing[i] + 1;
    out << (differing.size() > 1 ? " differ" : " differs") << " from the picture\n";
    // The heading is 8 letters plus kCols - 4 blanks, which is kCols + 4: the width of one picture
    // and the "|  |" between the two. So "actual" starts above the first cell of the right-hand
    // picture.
    out << margin << "expected" << std::string(kCols - 4, ' ') << "actual\n";
    for (std::size_t r = 0; r < got.size(); ++r) {
        const bool differs = want[r] != got[r];
        out << (differs ? "> " : "  ") << (r + 1 < 10 ? " " : "") << r + 1 << "  |" << Joined(want[r]) << "|  |"
            << Joined(got[r]) << "|\n";
        if (!differs) continue;
        std::string carets;
        // One caret or blank per glyph keeps the carets under their cells even when glyphs have
        // several bytes.
        for (std::size_t c = 0; c < got[r].size(); ++c) carets += want[r][c] == got[r][c] ? ' ' : '^';
        out << margin << carets << "    " << carets << "\n";
        // The blanks and "text |" together also make kCols + 4, which puts the screen text under
        // the actual picture.
        if (text) out << margin << std::string(kCols - 2, ' ') << "text |" << Joined((*text)[r]) << "|\n";
    }
    out << notes << "actual " << what << " to paste:\n";
    for (const auto& row : got) out << "|" << Joined(row) << "|\n";
    return ::testing::AssertionFailure() << out.str();
}

bool IsBlank(std::uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

// A blank shows only its background, so its foreground is no part of the
// picture: a change no one can see fails no test.
char MarkOf(const Cell& cell, const ColourKey& key) {
    const bool blank = IsBlank(cell.ch);
    // The first fitting mark wins, so the order of the key decides which mark a blank gets when
    // several share its background.
    for (const auto& m : key)
        if (m.bg == cell.bg && (blank || m.fg == cell.fg)) return m.mark;
    return '?';
}

template <typename CellGlyph>
Grid GridOf(const Frame& frame, CellGlyph glyph) {
    Grid grid(kRows);
    // Frame positions count from 1 and grid indexes from 0.
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) grid[static_cast<std::size_t>(r - 1)].push_back(glyph(frame.at(r, c)));
    return grid;
}

Grid TextGrid(const Frame& frame) {
    return GridOf(frame, [](const Cell& cell) {
        // Code 0 gets its own mark here, so it differs from a blank of code 32 in the comparison.
        return std::string(cell.ch == 0 ? kCodeZeroMark : Cp437Utf8(cell.ch));
    });
}

Grid ColourGrid(const Frame& frame, const ColourKey& key) {
    return GridOf(frame, [&](const Cell& cell) { return std::string(1, MarkOf(cell, key)); });
}

// A picture that cannot be read fails with the actual one, ready to paste.
::testing::AssertionResult Unreadable(const std::string& error, const Grid& got) {
    std::ostringstream out;
    out << error << "\nthe actual screen as such a picture:\n";
    for (const auto& row : got) out << "|" << Joined(row) << "|\n";
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace

::testing::AssertionResult ShowsPicture(const Frame& frame, std::string_view picture) {
    std::string error;
    const auto want = ReadPicture(
        picture,
        [](char32_t c, const std::string& glyph) { return glyph == kCodeZeroMark || Cp437FromUnicode(c) >= 0; },
        "is the glyph of no code", error);
    // Built before the picture is checked, because both kinds of failure print it.
    const Grid got = TextGrid(frame);
    if (!want) return Unreadable(error, got);
    return Compare(*want, got, "screen text", nullptr, "");
}

::testing::AssertionResult ShowsColours(const Frame& frame, const ColourKey& key, std::string_view colours) {
    std::string error;
    const auto want = ReadPicture(
        colours,
        [&](char32_t c, const std::string&) {
            // Marks are compared as code points, so they have to be ASCII characters.
            for (const auto& m : key)
                if (static_cast<char32_t>(m.mark) == c) return true;
            return false;
        },
        "is no mark of the key", error);
    const Grid got = ColourGrid(frame, key);
    if (!want) return Unreadable(error, got);
    std::ostringstream notes;
    int unmarked = 0;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            if (MarkOf(frame.at(r, c), key) == '?' && ++unmarked <= 10)
                notes << "row " << r << " column " << c << ": colours " << int{frame.at(r, c).fg} << " on "
                      << int{frame.at(r, c).bg} << " have no mark\n";
    const Grid text = TextGrid(frame);
    // The text grid goes along because colour marks alone do not tell which words a differing row
    // holds.
    return Compare(*want, got, "screen colours", &text, notes.str());
}

}  // namespace quandril::test
