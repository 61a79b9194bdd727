#pragma once
// Turns frames into the bytes that bring an ANSI terminal up to date: only
// the cells that changed, with the fewest cursor moves and colour changes.
// Pure: it writes into a string, so tests and the benchmark run it in memory.
#include <array>
#include <string>
#include <string_view>

#include "core/ports.h"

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

    // Where the 40x25 screen sits in the terminal (0-based offsets).
    int rowOffset() const { return rowOff_; }
    int colOffset() const { return colOff_; }

private:
    bool fits() const { return termRows_ >= kRows && termCols_ >= kCols; }
    bool hasMargin() const { return termRows_ > kRows || termCols_ > kCols; }
    void drawNotice(std::string& out);
    void fullClear(std::uint8_t border, std::string& out);
    void moveTo(int row, int col, const Frame& want, const Cell* next, std::string& out);
    void putCell(const Cell& cell, std::string& out);
    void appendColours(int fg, int bg, int& curFg, int& curBg, std::string& out) const;
    bool looksSame(const Cell& a, const Cell& b) const;
    std::string moveSequence(int row, int col) const;

    RenderOptions opt_;
    std::array<std::string_view, 256> glyphs_{};
    std::array<bool, 256> blank_{};
    int termRows_ = kRows;
    int termCols_ = kCols;
    int rowOff_ = 0;
    int colOff_ = 0;

    Frame latest_{};
    bool haveLatest_ = false;
    Frame shown_{};          // what the terminal shows, valid when known_
    bool known_ = false;
    bool noticeShown_ = false;

    // The terminal's own state as our last bytes left it (0 or -1: unknown).
    int curRow_ = 0;  // 1-based terminal row of the cursor
    int curCol_ = 0;
    int fg_ = -1;
    int bg_ = -1;
    int cursorShown_ = -1;
};

}  // namespace quandril
