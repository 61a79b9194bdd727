#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <string_view>

#include "platform/portable/cp437.h"

namespace quandril {

namespace {

// The standard PC/CGA text palette.
struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 16> kPalette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// PC colour number (0-7) to ANSI colour number: PC counts blue-green-red,
// ANSI red-green-blue.
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// Writing through unchanged cells beats a cursor move only for short gaps.
constexpr int kMaxGap = 12;

void AppendNumber(std::string& out, int n) {
    char buf[12];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    out.append(buf, end);
}

// CSI n <final>, with the number left out when it is 1.
void AppendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) AppendNumber(out, n);
    out += final;
}

void AppendColour(std::string& out, bool trueColour, bool background, int pc) {
    if (trueColour) {
        const Rgb& c = kPalette[static_cast<std::size_t>(pc)];
        out += background ? "48;2;" : "38;2;";
        AppendNumber(out, c.r);
        out += ';';
        AppendNumber(out, c.g);
        out += ';';
        AppendNumber(out, c.b);
        return;
    }
    const int ansi = kPcToAnsi[static_cast<std::size_t>(pc & 7)];
    const int base = pc < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
    AppendNumber(out, base + ansi);
}

bool ContainsUtf8(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// CUP, with the numbers left out where they are 1.
std::string AbsoluteMove(int row, int col) {
    std::string s = "\x1b[";
    if (row != 1 || col != 1) {
        AppendNumber(s, row);
        if (col != 1) {
            s += ';';
            AppendNumber(s, col);
        }
    }
    s += 'H';
    return s;
}

const std::array<char, 256>& AsciiGlyphs() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = Cp437Ascii(static_cast<std::uint8_t>(i));
        return t;
    }();
    return table;
}

Cell Normalised(Cell c) {
    c.fg &= 15;
    c.bg &= 7;
    return c;
}

}  // namespace

RenderOptions RenderOptionsFrom(const char* colorterm, const char* lcAll, const char* lcCtype,
                                const char* lang) {
    RenderOptions opt;
    const std::string_view ct = colorterm ? colorterm : "";
    opt.trueColour = ct == "truecolor" || ct == "24bit";
    // The first of these that is set decides the character set.
    const char* locale = nullptr;
    for (const char* v : {lcAll, lcCtype, lang}) {
        if (v && *v) {
            locale = v;
            break;
        }
    }
    opt.utf8 = locale && ContainsUtf8(locale);
    return opt;
}

TerminalRenderer::TerminalRenderer(RenderOptions options) : opt_(options) {
    const auto& ascii = AsciiGlyphs();
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        // A no-break space would only confuse some terminals: a blank is a blank.
        std::string_view g = opt_.utf8 ? Cp437Utf8(c) : std::string_view(&ascii[c], 1);
        if (code == 0 || code == 255) g = " ";
        glyphs_[c] = g;
        blank_[c] = g == " ";
    }
}

// Whether two cells look the same: a blank shows no foreground colour, and
// codes with the same look-alike glyph are alike.
bool TerminalRenderer::looksSame(const Cell& a, const Cell& b) const {
    if (a == b) return true;
    if (a.bg != b.bg) return false;
    if (blank_[a.ch] && blank_[b.ch]) return true;
    return a.fg == b.fg && glyphs_[a.ch] == glyphs_[b.ch];
}

void TerminalRenderer::resize(int rows, int cols) {
    termRows_ = std::max(rows, 1);
    termCols_ = std::max(cols, 1);
    rowOff_ = std::max(0, (termRows_ - kRows) / 2);
    colOff_ = std::max(0, (termCols_ - kCols) / 2);
    known_ = false;
    noticeShown_ = false;
    curRow_ = curCol_ = 0;
}

void TerminalRenderer::invalidate() {
    known_ = false;
    noticeShown_ = false;
    curRow_ = curCol_ = 0;
    fg_ = bg_ = -1;
    cursorShown_ = -1;
}

void TerminalRenderer::appendColours(int fg, int bg, int& curFg, int& curBg, std::string& out) const {
    const bool needFg = fg >= 0 && fg != curFg;
    const bool needBg = bg != curBg;
    if (!needFg && !needBg) return;
    out += "\x1b[";
    if (needFg) AppendColour(out, opt_.trueColour, false, fg);
    if (needFg && needBg) out += ';';
    if (needBg) AppendColour(out, opt_.trueColour, true, bg);
    out += 'm';
    if (needFg) curFg = fg;
    curBg = bg;
}

std::string TerminalRenderer::moveSequence(int row, int col) const {
    std::string best = AbsoluteMove(row, col);
    if (curRow_ <= 0) return best;

    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    std::string vertical;
    if (row < curRow_) AppendCsi(vertical, curRow_ - row, 'A');
    if (row > curRow_) AppendCsi(vertical, row - curRow_, 'B');
    std::string horizontal;
    if (col > curCol_) AppendCsi(horizontal, col - curCol_, 'C');
    if (col < curCol_) AppendCsi(horizontal, curCol_ - col, 'D');
    consider(vertical + horizontal);
    if (col < curCol_) {
        std::string fromLeft = "\r" + vertical;
        if (col > 1) AppendCsi(fromLeft, col - 1, 'C');
        consider(fromLeft);
        if (curCol_ - col <= 3) consider(vertical + std::string(static_cast<std::size_t>(curCol_ - col), '\b'));
    }
    return best;
}

void TerminalRenderer::putCell(const Cell& cell, std::string& out) {
    const std::string_view g = glyphs_[cell.ch];
    // A blank shows no foreground: keep whatever colour is current.
    appendColours(blank_[cell.ch] ? -1 : cell.fg, cell.bg, fg_, bg_, out);
    out += g;
    if (++curCol_ > termCols_) curRow_ = curCol_ = 0;  // wrap state differs between terminals
}

// Moves the cursor to a screen cell: a cursor sequence, or writing through
// the unchanged cells before it when that is shorter. next is the cell that
// will be written there (its colours count), or null for the final cursor.
void TerminalRenderer::moveTo(int row, int col, const Frame& want, const Cell* next, std::string& out) {
    const int r = rowOff_ + row;
    const int c = colOff_ + col;
    if (curRow_ == r && curCol_ == c) return;
    const std::string move = moveSequence(r, c);
    const int nextFg = next && !blank_[next->ch] ? next->fg : -1;

    if (curRow_ == r && curCol_ > colOff_ && curCol_ < c && c - curCol_ <= kMaxGap) {
        std::string through;
        int fg = fg_;
        int bg = bg_;
        for (int gc = curCol_ - colOff_; gc < col; ++gc) {
            const Cell& cell = want.at(row, gc);
            appendColours(blank_[cell.ch] ? -1 : cell.fg, cell.bg, fg, bg, through);
            through += glyphs_[cell.ch];
        }
        std::string afterThrough, afterMove;
        int f1 = fg, b1 = bg, f2 = fg_, b2 = bg_;
        if (next) {
            appendColours(nextFg, next->bg, f1, b1, afterThrough);
            appendColours(nextFg, next->bg, f2, b2, afterMove);
        }
        if (through.size() + afterThrough.size() < move.size() + afterMove.size()) {
            out += through;
            fg_ = fg;
            bg_ = bg;
            curCol_ = c;
            return;
        }
    }
    out += move;
    curRow_ = r;
    curCol_ = c;
}

void TerminalRenderer::fullClear(std::uint8_t border, std::string& out) {
    out += "\x1b[0m";
    fg_ = bg_ = -1;
    appendColours(-1, border, fg_, bg_, out);
    // Erasing paints every cell in the current background: the margin.
    out += "\x1b[2J";
    curRow_ = curCol_ = 0;
    // The screen now shows blanks in the border colour; a bright border has
    // no cell colour equal to it, so then every cell gets written.
    shown_.cells.fill(Cell{32, 7, border});
    shown_.border = border;
    known_ = true;
}

void TerminalRenderer::drawNotice(std::string& out) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    fg_ = bg_ = -1;
    cursorShown_ = 0;
    std::string line1;
    for (std::string_view text : {"Please enlarge the window to 40x25", "Enlarge the window to 40x25",
                                  "Enlarge to 40x25", "40x25"}) {
        if (static_cast<int>(text.size()) <= termCols_) {
            line1 = text;
            break;
        }
    }
    std::string line2 = "now " + std::to_string(termCols_) + "x" + std::to_string(termRows_);
    if (termRows_ < 3 || static_cast<int>(line2.size()) > termCols_) line2.clear();
    const int lines = line2.empty() ? 1 : 2;
    const int top = std::max(1, (termRows_ - lines) / 2 + 1);
    int row = top;
    for (const std::string& text : {line1, line2}) {
        if (text.empty()) continue;
        out += AbsoluteMove(row, std::max(1, (termCols_ - static_cast<int>(text.size())) / 2 + 1));
        out += text;
        ++row;
    }
    curRow_ = curCol_ = 0;
    known_ = false;
    noticeShown_ = true;
}

void TerminalRenderer::render(const Frame& frame, std::string& out) {
    latest_ = frame;
    haveLatest_ = true;
    if (!fits()) {
        if (!noticeShown_) drawNotice(out);
        return;
    }
    noticeShown_ = false;

    Frame want = frame;
    want.border &= 15;
    if (!known_ || (hasMargin() && want.border != shown_.border)) fullClear(want.border, out);

    std::array<bool, kRows * kCols> changed{};
    std::array<int, kRows + 1> firstChanged{};  // per row; 0 when nothing changed
    static_assert(std::has_unique_object_representations_v<Cell>);
    for (int row = 1; row <= kRows; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>((row - 1) * kCols);
        // Most rows are exactly as sent last time.
        if (std::memcmp(&want.cells[rowStart], &shown_.cells[rowStart], kCols * sizeof(Cell)) == 0) continue;
        for (int col = 1; col <= kCols; ++col) {
            const std::size_t i = rowStart + static_cast<std::size_t>(col - 1);
            Cell& c = want.cells[i];
            c = Normalised(c);
            changed[i] = !looksSame(c, shown_.cells[i]);
            if (changed[i] && firstChanged[static_cast<std::size_t>(row)] == 0) {
                firstChanged[static_cast<std::size_t>(row)] = col;
            }
        }
    }

    // Rows go top to bottom, but starting (and wrapping round) at the first
    // row whose first change needs no colour change: screens that alternate
    // between two colour areas, like the ticker and its tape, then pay for
    // one colour change per frame instead of two.
    int start = 0;
    for (int row = 1; row <= kRows; ++row) {
        const int col = firstChanged[static_cast<std::size_t>(row)];
        if (col == 0) continue;
        if (start == 0) start = row;
        const Cell& c = want.at(row, col);
        if (c.bg == bg_ && (blank_[c.ch] || c.fg == fg_)) {
            start = row;
            break;
        }
    }
    if (start != 0) {
        for (int k = 0; k < kRows; ++k) {
            const int row = (start - 1 + k) % kRows + 1;
            const int first = firstChanged[static_cast<std::size_t>(row)];
            if (first == 0) continue;
            for (int col = first; col <= kCols; ++col) {
                if (!changed[static_cast<std::size_t>((row - 1) * kCols + col - 1)]) continue;
                const Cell& now = want.at(row, col);
                moveTo(row, col, want, &now, out);
                putCell(now, out);
            }
        }
    }
    shown_.cells = want.cells;
    shown_.border = want.border;

    if (want.cursorVisible) {
        moveTo(std::clamp(want.cursorRow, 1, kRows), std::clamp(want.cursorCol, 1, kCols), want, nullptr, out);
        if (cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else {
        if (cursorShown_ != 0) out += "\x1b[?25l";
        cursorShown_ = 0;
    }
}

void TerminalRenderer::redraw(std::string& out) {
    if (!haveLatest_) return;
    invalidate();
    const Frame frame = latest_;
    render(frame, out);
}

}  // namespace quandril
