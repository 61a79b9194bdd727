#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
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

// Changes of fewer bytes than this, or of more colours, are drawn in
// reading order only.
constexpr std::size_t kByColourFrom = 200;
constexpr int kByColourMaxColours = 8;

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

// The lengths of the sequences below, so that the shortest move is chosen
// before any of them is written.
std::size_t Digits(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

std::size_t CsiLength(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

// CUP, with the numbers left out where they are 1.
std::size_t AbsoluteMoveLength(int row, int col) {
    if (row == 1 && col == 1) return 3;
    return 3 + Digits(row) + (col != 1 ? 1 + Digits(col) : 0);
}

void AppendAbsoluteMove(std::string& s, int row, int col) {
    s += "\x1b[";
    if (row != 1 || col != 1) {
        AppendNumber(s, row);
        if (col != 1) {
            s += ';';
            AppendNumber(s, col);
        }
    }
    s += 'H';
}

std::string AbsoluteMove(int row, int col) {
    std::string s;
    AppendAbsoluteMove(s, row, col);
    return s;
}

// From row to row in the same column: CUU or CUD, or VPA when shorter.
bool VerticalIsAbsolute(int from, int to) { return 3 + Digits(to) < CsiLength(std::abs(to - from)); }

std::size_t VerticalMoveLength(int from, int to) {
    if (to == from) return 0;
    return VerticalIsAbsolute(from, to) ? 3 + Digits(to) : CsiLength(std::abs(to - from));
}

void AppendVerticalMove(std::string& s, int from, int to) {
    if (to == from) return;
    if (VerticalIsAbsolute(from, to)) {
        s += "\x1b[";
        AppendNumber(s, to);
        s += 'd';
    } else {
        AppendCsi(s, std::abs(to - from), to < from ? 'A' : 'B');
    }
}

// From column to column in the same row: CUF or CUB, CHA when shorter, and
// backspaces when shorter still.
enum class Horizontal { None, Relative, Absolute, Backspaces };

Horizontal HorizontalMoveKind(int from, int to, std::size_t& length) {
    length = 0;
    if (to == from) return Horizontal::None;
    Horizontal kind = Horizontal::Relative;
    length = CsiLength(std::abs(to - from));
    if (3 + Digits(to) < length) {
        kind = Horizontal::Absolute;
        length = 3 + Digits(to);
    }
    if (to < from && static_cast<std::size_t>(from - to) < length) {
        kind = Horizontal::Backspaces;
        length = static_cast<std::size_t>(from - to);
    }
    return kind;
}

void AppendHorizontalMove(std::string& s, int from, int to) {
    std::size_t length = 0;
    switch (HorizontalMoveKind(from, to, length)) {
        case Horizontal::None:
            break;
        case Horizontal::Relative:
            AppendCsi(s, std::abs(to - from), to > from ? 'C' : 'D');
            break;
        case Horizontal::Absolute:
            s += "\x1b[";
            AppendNumber(s, to);
            s += 'G';
            break;
        case Horizontal::Backspaces:
            s.append(length, '\b');
            break;
    }
}

const std::array<char, 256>& AsciiGlyphs() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = Cp437Ascii(static_cast<std::uint8_t>(i));
        return t;
    }();
    return table;
}

// The notice for a terminal too small for the screen: the longest request
// that fits in its width, and its size when that fits too (else empty).
std::array<std::string, 2> NoticeLines(int rows, int cols) {
    std::array<std::string, 2> lines;
    for (std::string_view text : {"Please enlarge the window to 40x25", "Enlarge the window to 40x25",
                                  "Enlarge to 40x25", "40x25"}) {
        if (static_cast<int>(text.size()) <= cols) {
            lines[0] = text;
            break;
        }
    }
    lines[1] = "now " + std::to_string(cols) + "x" + std::to_string(rows);
    if (rows < 3 || static_cast<int>(lines[1].size()) > cols) lines[1].clear();
    return lines;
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
    // The glyphs numbered, 0 the blank's: codes of one glyph share a number.
    // A glyph is at most a few bytes, so it packs into one integer with its
    // length, and equal glyphs sort together.
    std::array<std::pair<std::uint64_t, std::uint8_t>, 256> keyed{};
    std::size_t n = 0;
    for (std::size_t c = 0; c < glyphs_.size(); ++c) {
        if (blank_[c]) continue;
        std::uint64_t key = glyphs_[c].size();
        for (const char byte : glyphs_[c].substr(0, 7)) key = key << 8 | static_cast<unsigned char>(byte);
        keyed[n++] = {key, static_cast<std::uint8_t>(c)};
    }
    std::sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(n));
    std::uint8_t number = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || keyed[i].first != keyed[i - 1].first) ++number;
        look_[keyed[i].second] = number;
    }
}

void TerminalRenderer::resize(int rows, int cols) {
    termRows_ = std::max(rows, 1);
    termCols_ = std::max(cols, 1);
    place();
    known_ = false;
    noticeShown_ = false;
    pen_.row = pen_.col = 0;
}

void TerminalRenderer::setSurround(Surround surround) {
    if (surround == wanted_) return;
    wanted_ = std::move(surround);
    place();
}

// The regions that fit, and the place of the whole: the screen with its
// regions centred, so the margin shows on every side it has room on. A
// change of any region's shape or of the place draws everything again.
void TerminalRenderer::place() {
    Surround fit = wanted_;
    std::size_t rightCols = 0;
    for (const CellRow& row : fit.right) rightCols = std::max(rightCols, row.size());
    if (kCols + static_cast<int>(rightCols) > termCols_) {
        fit.right.clear();
        rightCols = 0;
    }
    if (static_cast<int>(fit.right.size()) > termRows_) fit.right.resize(static_cast<std::size_t>(termRows_));
    // Every row of a region as wide as its widest, so that what it leaves
    // is blanked in its place.
    for (CellRow& row : fit.right) row.resize(rightCols, Cell{32, 7, row.empty() ? std::uint8_t{0} : row.back().bg});
    if (kRows + static_cast<int>(fit.below.size()) > termRows_) fit.below.clear();
    const std::size_t width = kCols + rightCols;
    for (CellRow& row : fit.below) {
        if (row.size() > width) row.resize(width);
    }
    for (auto* region : {&fit.right, &fit.below}) {
        for (CellRow& row : *region) {
            for (Cell& c : row) {
                c.fg &= 15;
                c.bg &= 15;
            }
        }
    }
    const int height = std::max(kRows + static_cast<int>(fit.below.size()), static_cast<int>(fit.right.size()));
    const int rowOff = std::max(0, (termRows_ - height) / 2);
    const int colOff = std::max(0, (termCols_ - static_cast<int>(width)) / 2);
    auto shape = [](const std::vector<CellRow>& rows) {
        std::vector<std::size_t> sizes;
        for (const CellRow& row : rows) sizes.push_back(row.size());
        return sizes;
    };
    if (rowOff != rowOff_ || colOff != colOff_ || shape(fit.right) != shape(surround_.right) ||
        shape(fit.below) != shape(surround_.below)) {
        known_ = false;
    }
    rowOff_ = rowOff;
    colOff_ = colOff;
    surround_ = std::move(fit);
}

void TerminalRenderer::invalidate() {
    known_ = false;
    noticeShown_ = false;
    pen_ = Pen{};
    cursorShown_ = -1;
}

// Erasing paints in the current background: on the whole terminal only
// when it has no margin (which shows the border), or the margin is already
// that colour; to the end of a line likewise for the margin on the right.
bool TerminalRenderer::mayErase(int bg) const { return !hasMargin() || bg == shown_.border; }

bool TerminalRenderer::mayEraseToLineEnd(int bg) const {
    if (!surround_.right.empty()) return false;  // the region beside the screen would go
    return colOff_ + kCols == termCols_ || bg == shown_.border;
}

void TerminalRenderer::appendColours(int fg, int bg, Pen& pen, std::string& out) const {
    const bool needFg = fg >= 0 && fg != pen.fg;
    const bool needBg = bg != pen.bg;
    if (!needFg && !needBg) return;
    out += "\x1b[";
    if (needFg) AppendColour(out, opt_.trueColour, false, fg);
    if (needFg && needBg) out += ';';
    if (needBg) AppendColour(out, opt_.trueColour, true, bg);
    out += 'm';
    if (needFg) pen.fg = fg;
    pen.bg = bg;
}

// The shortest of the cursor movements every target terminal has: CUP,
// CHA and VPA, the relative moves, CR, CR LF and BS; of equal lengths the
// first in that order. Only lengths are compared: the one chosen is then
// written.
TerminalRenderer::Move TerminalRenderer::chooseMove(const Pen& pen, int row, int col) const {
    Move best{Move::Absolute, AbsoluteMoveLength(row, col)};
    if (pen.row <= 0) return best;
    auto consider = [&best](Move::Kind kind, std::size_t length) {
        if (length < best.length) best = Move{kind, length};
    };
    std::size_t horizontal = 0;
    HorizontalMoveKind(pen.col, col, horizontal);
    const std::size_t vertical = VerticalMoveLength(pen.row, row);
    consider(Move::Relative, vertical + horizontal);
    // From the first column: CR, then down (LF only there, where it means
    // the same whatever the tty does with it, and only onto rows that exist,
    // so nothing scrolls), then right.
    const std::size_t toColumn = col > 1 ? CsiLength(col - 1) : 0;
    if (col != pen.col) consider(Move::FromFirstColumn, 1 + vertical + toColumn);
    if (row > pen.row && row - pen.row <= 3 && row <= termRows_)
        consider(Move::LineFeeds, 1 + static_cast<std::size_t>(row - pen.row) + toColumn);
    return best;
}

std::size_t TerminalRenderer::moveLength(const Pen& pen, int row, int col) const {
    return chooseMove(pen, row, col).length;
}

std::string TerminalRenderer::moveSequence(const Pen& pen, int row, int col) const {
    std::string s;
    switch (chooseMove(pen, row, col).kind) {
        case Move::Absolute:
            AppendAbsoluteMove(s, row, col);
            break;
        case Move::Relative:
            AppendVerticalMove(s, pen.row, row);
            AppendHorizontalMove(s, pen.col, col);
            break;
        case Move::FromFirstColumn:
            s += '\r';
            AppendVerticalMove(s, pen.row, row);
            if (col > 1) AppendCsi(s, col - 1, 'C');
            break;
        case Move::LineFeeds:
            s += '\r';
            s.append(static_cast<std::size_t>(row - pen.row), '\n');
            if (col > 1) AppendCsi(s, col - 1, 'C');
            break;
    }
    return s;
}

void TerminalRenderer::putCell(const Cell& cell, Pen& pen, std::string& out) const {
    // A blank shows no foreground: keep whatever colour is current.
    appendColours(blank_[cell.ch] ? -1 : cell.fg, cell.bg, pen, out);
    out += glyphs_[cell.ch];
    if (++pen.col > termCols_) pen.row = pen.col = 0;  // wrap state differs between terminals
}

// Moves the cursor to a screen cell: a cursor sequence, or writing through
// the unchanged cells before it when that is shorter. next is the cell that
// will be written there (its colours count), or null for the final cursor.
void TerminalRenderer::moveTo(int row, int col, const Frame& want, const Cell* next, Pen& pen,
                              std::string& out) const {
    const int r = rowOff_ + row;
    const int c = colOff_ + col;
    if (pen.row == r && pen.col == c) return;
    const std::string move = moveSequence(pen, r, c);
    const bool shortGap = pen.row == r && pen.col > colOff_ && pen.col < c && c - pen.col <= kMaxGap;
    if (shortGap && writeThrough(row, col, want, next, move, pen, out)) return;
    out += move;
    pen.row = r;
    pen.col = c;
}

// Writes the cells from the cursor up to col of its row when that is
// shorter than the cursor sequence move, the colours of next counted after
// both; says whether it did.
bool TerminalRenderer::writeThrough(int row, int col, const Frame& want, const Cell* next, std::string_view move,
                                    Pen& pen, std::string& out) const {
    std::string through;
    Pen after = pen;
    for (int gc = pen.col - colOff_; gc < col; ++gc) putCell(want.at(row, gc), after, through);
    std::string afterThrough, afterMove;
    if (next) {
        const int nextFg = blank_[next->ch] ? -1 : next->fg;
        Pen p1 = after, p2 = pen;
        appendColours(nextFg, next->bg, p1, afterThrough);
        appendColours(nextFg, next->bg, p2, afterMove);
    }
    if (through.size() + afterThrough.size() >= move.size() + afterMove.size()) return false;
    out += through;
    pen = after;
    return true;
}

// Whether a cell of the row must be written over what it shows.
bool TerminalRenderer::changed(int row, int col, const Frame& want, const Row& shown) const {
    return !looksSame(want.at(row, col), shown[static_cast<std::size_t>(col - 1)]);
}

// The changed cells of a row from column first on, over what it shows.
void TerminalRenderer::drawCells(int row, int first, const Frame& want, const Row& shown, Pen& pen,
                                 std::string& out) const {
    for (int col = first; col <= kCols; ++col) {
        if (!changed(row, col, want, shown)) continue;
        const Cell& cell = want.at(row, col);
        if (!blank_[cell.ch]) {
            moveTo(row, col, want, &cell, pen, out);
            putCell(cell, pen, out);
            continue;
        }
        const BlankRun run = blankRun(row, col, want, shown);
        moveTo(row, col, want, &cell, pen, out);
        writeBlanks(row, col, run, cell.bg, pen, out);
        col = run.last;
    }
}

// The run of blanks on one background that starts with the changed blank
// at col, and the changes in and after it.
TerminalRenderer::BlankRun TerminalRenderer::blankRun(int row, int col, const Frame& want, const Row& shown) const {
    const int bg = want.at(row, col).bg;
    BlankRun run{col, col, 0};
    while (run.end < kCols && blank_[want.at(row, run.end + 1).ch] && want.at(row, run.end + 1).bg == bg) {
        ++run.end;
        if (changed(row, run.end, want, shown)) run.last = run.end;
    }
    for (int c = run.end + 1; c <= kCols && run.next == 0; ++c) {
        if (changed(row, c, want, shown)) run.next = c;
    }
    return run;
}

// The changed blanks of a run, from col (where the cursor is) to its last
// change, in background bg: written as spaces or erased (EL to the end of
// the line, ECH within it), whichever is shorter with the move to the next
// change.
void TerminalRenderer::writeBlanks(int row, int col, const BlankRun& run, int bg, Pen& pen, std::string& out) const {
    appendColours(-1, bg, pen, out);
    const auto count = static_cast<std::size_t>(run.last - col + 1);
    std::string erase;
    if (run.end == kCols && mayEraseToLineEnd(bg)) {
        erase = "\x1b[K";
    } else {
        AppendCsi(erase, static_cast<int>(count), 'X');
    }
    Pen spaced = pen;
    spaced.col += static_cast<int>(count);
    if (spaced.col > termCols_) spaced.row = spaced.col = 0;  // as in putCell
    const auto moveCost = [&](const Pen& from) {
        return run.next == 0 ? std::size_t{0} : moveLength(from, rowOff_ + row, colOff_ + run.next);
    };
    // Spaces no longer than the erase win outright: they also leave the
    // cursor nearer the next change. Erasing leaves it where it is.
    if (count > erase.size() && erase.size() + moveCost(pen) < count + moveCost(spaced)) {
        out += erase;
    } else {
        out.append(count, ' ');
        pen = spaced;
    }
}

// One row: drawn over what it shows, or erased to the end of the line
// first and drawn onto blanks, whichever is shorter.
void TerminalRenderer::drawRow(int row, int first, const Frame& want, const Row& shown, Pen& pen,
                               std::string& out) const {
    std::string best;
    Pen bestPen = pen;
    drawCells(row, first, want, shown, bestPen, best);

    // Erasing pays only for blanks that change.
    std::array<bool, 16> tried{};
    for (int col = first; col <= kCols; ++col) {
        const Cell& c = want.at(row, col);
        if (!blank_[c.ch] || !changed(row, col, want, shown) || tried[c.bg] || !mayEraseToLineEnd(c.bg)) continue;
        tried[c.bg] = true;
        std::string candidate;
        Pen p = pen;
        eraseLineAndDraw(row, first, want, shown, c, p, candidate);
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
            bestPen = p;
        }
    }
    out += best;
    pen = bestPen;
}

// EL from column first in the background of blank (a changed blank of the
// row, whose colours the move counts), then the row drawn onto the blanks.
void TerminalRenderer::eraseLineAndDraw(int row, int first, const Frame& want, const Row& shown, const Cell& blank,
                                        Pen& pen, std::string& out) const {
    moveTo(row, first, want, &blank, pen, out);
    appendColours(-1, blank.bg, pen, out);
    out += "\x1b[K";
    Row erased = shown;
    for (int k = first; k <= kCols; ++k) erased[static_cast<std::size_t>(k - 1)] = Cell{32, 7, blank.bg};
    drawCells(row, first, want, erased, pen, out);
}

// Rows go top to bottom, but starting (and wrapping round) at the first
// row whose first change needs no colour change: screens that alternate
// between two colour areas, like the ticker and its tape, then pay for one
// colour change per frame instead of two.
TerminalRenderer::RowChanges TerminalRenderer::rowChanges(const Frame& want, const Frame& shown,
                                                          const Pen& pen) const {
    static_assert(std::has_unique_object_representations_v<Cell>);
    RowChanges changes;
    bool startFound = false;
    for (int row = 1; row <= kRows; ++row) {
        // Most rows are exactly as shown.
        if (std::memcmp(&want.at(row, 1), &shown.at(row, 1), kCols * sizeof(Cell)) == 0) continue;
        int col = 1;
        while (col <= kCols && looksSame(want.at(row, col), shown.at(row, col))) ++col;
        if (col > kCols) continue;
        changes.first[static_cast<std::size_t>(row)] = col;
        if (changes.start == 0) changes.start = row;
        const Cell& c = want.at(row, col);
        if (!startFound && c.bg == pen.bg && (blank_[c.ch] || c.fg == pen.fg)) {
            changes.start = row;
            startFound = true;
        }
    }
    return changes;
}

// Every row that changed, from the start row round.
void TerminalRenderer::drawScreen(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const {
    const RowChanges changes = rowChanges(want, shown, pen);
    if (changes.start == 0) return;
    for (int k = 0; k < kRows; ++k) {
        const int row = (changes.start - 1 + k) % kRows + 1;
        const int first = changes.first[static_cast<std::size_t>(row)];
        if (first == 0) continue;
        Row shownRow;
        std::copy_n(&shown.at(row, 1), kCols, shownRow.begin());
        drawRow(row, first, want, shownRow, pen, out);
    }
}

// The change one colour at a time: every cell of one foreground and
// background, then the next colour, chosen for the cheapest switch. Blanks
// go with the largest colour on their background. On a screen of many
// colour areas (the news screen's tape in its frame, say) this saves more
// colour changes than it costs moves, above all in 24-bit colour.
void TerminalRenderer::drawByColour(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const {
    ColourCounts count = changesByColour(want, shown);
    const std::array<int, 8> blankGoesTo = joinBlanks(count);
    auto colourOf = [&](const Cell& c) { return blank_[c.ch] ? blankGoesTo[c.bg] : c.bg * 17 + c.fg + 1; };
    Frame now = shown;
    for (int next = nextColour(count, pen); next >= 0; next = nextColour(count, pen)) {
        count[static_cast<std::size_t>(next)] = 0;
        Frame step = now;
        for (std::size_t i = 0; i < want.cells.size(); ++i) {
            if (colourOf(want.cells[i]) == next && !looksSame(want.cells[i], now.cells[i])) step.cells[i] = want.cells[i];
        }
        drawScreen(step, now, pen, out);
        now.cells = step.cells;
    }
}

TerminalRenderer::ColourCounts TerminalRenderer::changesByColour(const Frame& want, const Frame& shown) const {
    ColourCounts count{};
    for (std::size_t i = 0; i < want.cells.size(); ++i) {
        const Cell& c = want.cells[i];
        if (looksSame(c, shown.cells[i])) continue;
        ++count[static_cast<std::size_t>(c.bg * 17 + (blank_[c.ch] ? 0 : c.fg + 1))];
    }
    return count;
}

// Moves the blanks of each background over to its colour of the most
// cells, if it has any; per background, the colour its blanks now go with.
std::array<int, 8> TerminalRenderer::joinBlanks(ColourCounts& count) {
    std::array<int, 8> blankGoesTo{};
    for (int bg = 0; bg < 8; ++bg) {
        int best = bg * 17;
        for (int fg = 0; fg < 16; ++fg) {
            const int k = bg * 17 + fg + 1;
            if (count[static_cast<std::size_t>(k)] > 0 &&
                (best == bg * 17 || count[static_cast<std::size_t>(k)] > count[static_cast<std::size_t>(best)])) {
                best = k;
            }
        }
        blankGoesTo[static_cast<std::size_t>(bg)] = best;
        if (best != bg * 17) {
            count[static_cast<std::size_t>(best)] += count[static_cast<std::size_t>(bg * 17)];
            count[static_cast<std::size_t>(bg * 17)] = 0;
        }
    }
    return blankGoesTo;
}

// The colour to draw next: the cheapest switch from the pen, then the most
// cells; -1 when no cells are left.
int TerminalRenderer::nextColour(const ColourCounts& count, const Pen& pen) const {
    int next = -1;
    std::size_t nextCost = 0;
    for (int k = 0; k < static_cast<int>(count.size()); ++k) {
        if (count[static_cast<std::size_t>(k)] == 0) continue;
        std::string sgr;
        Pen p = pen;
        appendColours(k % 17 - 1, k / 17, p, sgr);
        if (next < 0 || sgr.size() < nextCost ||
            (sgr.size() == nextCost && count[static_cast<std::size_t>(k)] > count[static_cast<std::size_t>(next)])) {
            next = k;
            nextCost = sgr.size();
        }
    }
    return next;
}

// The shorter of drawing in reading order and drawing by colour. A small
// change has too few colour areas to gain anything, and one of a great
// many colours too much work for what it could gain.
void TerminalRenderer::drawChange(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const {
    std::string inOrder;
    Pen p = pen;
    drawScreen(want, shown, p, inOrder);
    if (inOrder.size() > kByColourFrom && changedColours(want, shown) <= kByColourMaxColours) {
        std::string byColour;
        Pen q = pen;
        drawByColour(want, shown, q, byColour);
        if (byColour.size() < inOrder.size()) {
            out += byColour;
            pen = q;
            return;
        }
    }
    out += inOrder;
    pen = p;
}

// The colours of the changed cells; a blank counts as foreground 0 on its
// background.
int TerminalRenderer::changedColours(const Frame& want, const Frame& shown) const {
    std::array<bool, 8 * 16> used{};
    int colours = 0;
    for (std::size_t i = 0; i < want.cells.size(); ++i) {
        const Cell& c = want.cells[i];
        bool& u = used[static_cast<std::size_t>(c.bg * 16 + (blank_[c.ch] ? 0 : c.fg))];
        if (!u && !looksSame(c, shown.cells[i])) {
            u = true;
            ++colours;
        }
    }
    return colours;
}

// ED in the background bg, then the screen onto blanks.
void TerminalRenderer::eraseAndDraw(const Frame& want, int bg, Pen& pen, std::string& out) const {
    appendColours(-1, bg, pen, out);
    out += "\x1b[2J";
    Frame blank;
    blank.cells.fill(Cell{32, 7, static_cast<std::uint8_t>(bg)});
    drawChange(want, blank, pen, out);
}

// Asks for a larger window, in the middle of the one there is. Nothing is
// known of the terminal afterwards.
void TerminalRenderer::drawNotice(std::string& out) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    pen_.fg = pen_.bg = -1;
    cursorShown_ = 0;
    const std::array<std::string, 2> lines = NoticeLines(termRows_, termCols_);
    int row = std::max(1, (termRows_ - (lines[1].empty() ? 1 : 2)) / 2 + 1);
    for (const std::string& text : lines) {
        if (text.empty()) continue;
        out += AbsoluteMove(row, std::max(1, (termCols_ - static_cast<int>(text.size())) / 2 + 1));
        out += text;
        ++row;
    }
    pen_.row = pen_.col = 0;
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

    const Frame want = inTerminalTerms(frame);
    const bool mustErase = !known_ || (hasMargin() && want.border != shown_.border);
    if (mustErase) {
        // Nothing on the screen can be trusted: the modes neither.
        out += "\x1b[0m";
        pen_.fg = pen_.bg = -1;
        shown_.border = want.border;
    }
    const bool erased = drawFrame(want, mustErase, out);
    shown_.cells = want.cells;
    shown_.border = want.border;
    if (erased || !known_) {
        // Erasing left the regions blank in the border colour.
        shownSurround_ = surround_;
        const Cell blank{32, 7, want.border};
        for (auto* region : {&shownSurround_.right, &shownSurround_.below}) {
            for (CellRow& row : *region) std::fill(row.begin(), row.end(), blank);
        }
    }
    known_ = true;
    drawSurround(out);
    placeCursor(want, out);
}

// The regions' changed cells, each region row in runs.
void TerminalRenderer::drawSurround(std::string& out) {
    for (std::size_t k = 0; k < surround_.right.size(); ++k) {
        drawCellRun(rowOff_ + 1 + static_cast<int>(k), colOff_ + kCols + 1, surround_.right[k],
                    shownSurround_.right[k], out);
    }
    for (std::size_t k = 0; k < surround_.below.size(); ++k) {
        drawCellRun(rowOff_ + kRows + 1 + static_cast<int>(k), colOff_ + 1, surround_.below[k],
                    shownSurround_.below[k], out);
    }
}

// One region row at terminal row and column: each changed cell written,
// through short gaps of unchanged ones, over long gaps a cursor move.
void TerminalRenderer::drawCellRun(int row, int col, const CellRow& want, CellRow& shown, std::string& out) {
    constexpr std::size_t kRegionGap = 4;
    std::size_t i = 0;
    while (i < want.size()) {
        if (looksSame(want[i], shown[i])) {
            ++i;
            continue;
        }
        const int c = col + static_cast<int>(i);
        if (pen_.row != row || pen_.col != c) {
            out += moveSequence(pen_, row, c);
            pen_.row = row;
            pen_.col = c;
        }
        std::size_t end = i;  // one past the last cell to write
        for (std::size_t j = i; j < want.size() && j - end < kRegionGap; ++j) {
            if (!looksSame(want[j], shown[j])) end = j + 1;
        }
        for (; i < end; ++i) {
            putCell(want[i], pen_, out);
            shown[i] = want[i];
        }
    }
}

// The frame in the colours the terminal is sent. A row sent as it is now
// is already in them.
Frame TerminalRenderer::inTerminalTerms(const Frame& frame) const {
    Frame want = frame;
    want.border &= 15;
    for (int row = 1; row <= kRows; ++row) {
        if (known_ && std::memcmp(&want.at(row, 1), &shown_.at(row, 1), kCols * sizeof(Cell)) == 0) continue;
        for (int col = 1; col <= kCols; ++col) want.at(row, col) = Normalised(want.at(row, col));
    }
    return want;
}

// The shortest way to the frame: the change over what is shown (unless
// that must be erased), or the screen erased first in one of the
// backgrounds worth trying. Says whether the terminal was erased.
bool TerminalRenderer::drawFrame(const Frame& want, bool mustErase, std::string& out) {
    std::string best;
    Pen bestPen = pen_;
    bool have = !mustErase;
    bool erased = mustErase;
    if (have) drawChange(want, shown_, bestPen, best);
    // A small change never pays for erasing first; nor does any change
    // once regions beside the screen would have to be drawn again.
    const bool noRegions = surround_.right.empty() && surround_.below.empty();
    if (mustErase || (noRegions && best.size() > static_cast<std::size_t>(kCols))) {
        const std::array<bool, 16> erasable = erasableBackgrounds(want, mustErase, best.size());
        for (int bg = 0; bg < 16; ++bg) {
            if (!erasable[static_cast<std::size_t>(bg)] || !mayErase(bg)) continue;
            std::string candidate;
            Pen p = pen_;
            eraseAndDraw(want, bg, p, candidate);
            if (!have || candidate.size() < best.size()) {
                best = std::move(candidate);
                bestPen = p;
                have = true;
                erased = true;
            }
        }
    }
    out += best;
    pen_ = bestPen;
    return erased;
}

// The backgrounds the screen could be erased in: with a margin, only the
// border colour; otherwise the two most common ones of blanks, or any
// colour (the border's) when there is no blank. None when a change of
// changeBytes costs no more than the glyphs of the new screen: erasing
// first cannot pay then.
std::array<bool, 16> TerminalRenderer::erasableBackgrounds(const Frame& want, bool mustErase,
                                                           std::size_t changeBytes) const {
    std::array<bool, 16> erasable{};
    std::array<int, 8> blanks{};
    std::size_t nonBlank = 0;
    for (const Cell& c : want.cells) {
        if (blank_[c.ch]) {
            ++blanks[c.bg];
        } else {
            ++nonBlank;
        }
    }
    if (!mustErase && changeBytes <= nonBlank) return erasable;
    if (hasMargin()) {
        erasable[want.border] = true;
        return erasable;
    }
    for (int k = 0; k < 2; ++k) {
        const auto most = std::max_element(blanks.begin(), blanks.end());
        if (*most == 0) break;
        erasable[static_cast<std::size_t>(most - blanks.begin())] = true;
        *most = 0;
    }
    if (nonBlank == want.cells.size()) erasable[want.border] = true;
    return erasable;
}

// The cursor where the frame has it, or hidden.
void TerminalRenderer::placeCursor(const Frame& want, std::string& out) {
    if (want.cursorVisible) {
        moveTo(std::clamp(want.cursorRow, 1, kRows), std::clamp(want.cursorCol, 1, kCols), want, nullptr, pen_, out);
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
