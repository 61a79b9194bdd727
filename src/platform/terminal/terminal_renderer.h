#pragma once
// Turns frames into the bytes that bring an ANSI terminal up to date: only
// the cells that changed, with short cursor moves, few colour changes, and
// erasing (ED, EL, ECH: the terminal fills with the current background)
// where that is shorter than writing blanks. Pure: it writes into a string,
// so tests and the benchmark run it in memory.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ports.h"
#include "platform/portable/surround.h"

namespace quandril {

struct RenderOptions {
    bool trueColour = false;  // 24-bit colours; otherwise the 16 ANSI colours
    bool utf8 = true;         // Unicode glyphs; otherwise ASCII look-alikes
};

// Reads the capabilities from the environment's values (null when unset):
// COLORTERM, then LC_ALL, LC_CTYPE and LANG in their order of precedence.
RenderOptions RenderOptionsFrom(const char* colorterm, const char* lcAll, const char* lcCtype,
                                const char* lang);

class TerminalRenderer {
public:
    explicit TerminalRenderer(RenderOptions options = {});

    // The terminal's size changed; the next render redraws everything.
    void resize(int rows, int cols);
    // The terminal's contents and modes are unknown (after a resume, say).
    void invalidate();

    // Appends the bytes that turn what the terminal shows into this frame.
    void render(const Frame& frame, std::string& out);
    // Sends the latest frame again in full (nothing when none was given).
    void redraw(std::string& out);

    // What to show around the screen from the next render on. The screen
    // and the regions that fit in the terminal sit together in its middle,
    // in a margin of the border colour; a region that does not fit is left
    // out, and below 40x25 the notice shows as ever.
    void setSurround(Surround surround);

    // Where the 40x25 screen sits in the terminal (0-based offsets).
    int rowOffset() const { return rowOff_; }
    int colOffset() const { return colOff_; }

private:
    // The terminal's state as our last bytes left it.
    struct Pen {
        int row = 0;  // 1-based terminal row of the cursor; 0: unknown
        int col = 0;
        int fg = -1;  // -1: unknown
        int bg = -1;
    };
    using Row = std::array<Cell, kCols>;
    // Per row, the first column that looks changed (0: none), and the row
    // to start drawing at (0: nothing changed).
    struct RowChanges {
        std::array<int, kRows + 1> first{};
        int start = 0;
    };
    // Changed cells per colour, at bg * 17 + fg + 1; fg -1 for blanks,
    // which show no foreground.
    using ColourCounts = std::array<int, 8 * 17>;
    // Blanks on one background in a row, from a changed one to column end;
    // last is the last change in them, next the first change after them
    // (0: none).
    struct BlankRun {
        int end;
        int last;
        int next;
    };

    void place();
    void drawSurround(std::string& out);
    void drawCellRun(int row, int col, const CellRow& want, CellRow& shown, std::string& out);
    bool fits() const { return termRows_ >= kRows && termCols_ >= kCols; }
    bool hasMargin() const { return termRows_ > kRows || termCols_ > kCols; }
    bool mayErase(int bg) const;
    bool mayEraseToLineEnd(int bg) const;
    void drawNotice(std::string& out);
    Frame inTerminalTerms(const Frame& frame) const;
    bool drawFrame(const Frame& want, bool mustErase, std::string& out);
    std::array<bool, 16> erasableBackgrounds(const Frame& want, bool mustErase, std::size_t changeBytes) const;
    void placeCursor(const Frame& want, std::string& out);
    RowChanges rowChanges(const Frame& want, const Frame& shown, const Pen& pen) const;
    void drawScreen(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const;
    void drawByColour(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const;
    ColourCounts changesByColour(const Frame& want, const Frame& shown) const;
    static std::array<int, 8> joinBlanks(ColourCounts& count);
    int nextColour(const ColourCounts& count, const Pen& pen) const;
    void drawChange(const Frame& want, const Frame& shown, Pen& pen, std::string& out) const;
    int changedColours(const Frame& want, const Frame& shown) const;
    void eraseAndDraw(const Frame& want, int bg, Pen& pen, std::string& out) const;
    void drawRow(int row, int first, const Frame& want, const Row& shown, Pen& pen, std::string& out) const;
    void eraseLineAndDraw(int row, int first, const Frame& want, const Row& shown, const Cell& blank, Pen& pen,
                          std::string& out) const;
    void drawCells(int row, int first, const Frame& want, const Row& shown, Pen& pen, std::string& out) const;
    bool changed(int row, int col, const Frame& want, const Row& shown) const;
    BlankRun blankRun(int row, int col, const Frame& want, const Row& shown) const;
    void writeBlanks(int row, int col, const BlankRun& run, int bg, Pen& pen, std::string& out) const;
    void moveTo(int row, int col, const Frame& want, const Cell* next, Pen& pen, std::string& out) const;
    bool writeThrough(int row, int col, const Frame& want, const Cell* next, std::string_view move, Pen& pen,
                      std::string& out) const;
    void putCell(const Cell& cell, Pen& pen, std::string& out) const;
    void appendColours(int fg, int bg, Pen& pen, std::string& out) const;
    // Whether two cells look the same: a blank shows no foreground colour,
    // and codes with the same look-alike glyph are alike.
    bool looksSame(const Cell& a, const Cell& b) const {
        if (a == b) return true;
        if (a.bg != b.bg) return false;
        const std::uint8_t la = look_[a.ch], lb = look_[b.ch];
        if (la == 0 && lb == 0) return true;
        return a.fg == b.fg && la == lb;
    }
    // A cursor move by its kind and length in bytes.
    struct Move {
        enum Kind { Absolute, Relative, FromFirstColumn, LineFeeds } kind;
        std::size_t length;
    };
    Move chooseMove(const Pen& pen, int row, int col) const;
    std::size_t moveLength(const Pen& pen, int row, int col) const;
    std::string moveSequence(const Pen& pen, int row, int col) const;

    RenderOptions opt_;
    std::array<std::string_view, 256> glyphs_{};
    std::array<bool, 256> blank_{};
    // Per code, which glyph it shows: codes of one glyph share a number,
    // and 0 is the blank's.
    std::array<std::uint8_t, 256> look_{};
    int termRows_ = kRows;
    int termCols_ = kCols;
    int rowOff_ = 0;
    int colOff_ = 0;

    Surround wanted_;        // as given
    Surround surround_;      // what of it fits
    Surround shownSurround_; // what the terminal shows of it, valid when known_

    Frame latest_{};
    bool haveLatest_ = false;
    Frame shown_{};          // what the terminal shows, valid when known_
    bool known_ = false;
    bool noticeShown_ = false;

    Pen pen_;
    int cursorShown_ = -1;   // -1: unknown
};

}  // namespace quandril
