#pragma once
// The 40x25 console every screen draws on: cursor, colours, text output,
// and the program-wide console state (colour variables, news buffer).
// Output goes into a frame that is presented before every wait.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace quandril {

class Console {
public:
    Console(Display& display, Keys& keys, Speaker& speaker, Clock& clock)
        : display_(display), keys_(keys), speaker_(speaker), clock_(clock) {}

    // Colour variables, made current by ApplyColours.
    int ForeColour = 15;
    int BackColour = 0;
    int BorderColour = 0;
    int ColourMonitor = 0;

    // News ticker state.
    std::string NewsMessage;
    int TickerPhase = 0;
    std::string BlankLine = std::string(39, ' ');

    // Cursor.
    void Locate(int row, int col) {
        row_ = row < 1 ? 1 : row > kRows ? kRows : row;
        col_ = col < 1 ? 1 : col > kCols ? kCols : col;
        wrapped_ = false;
        frame_.cursorRow = row_;
        frame_.cursorCol = col_;
    }
    void Locate(int row, int col, bool cursorVisible) {
        Locate(row, col);
        frame_.cursorVisible = cursorVisible;
    }
    int Row() const { return row_; }
    int Col() const { return col_; }

    // Output at the cursor; after column 40 it goes on at column 1 of the next row.
    // Inline: the screens print thousands of short texts a quarter, and most
    // of them are literals whose cells the compiler can then write directly.
    void Print(std::string_view text) {
        const std::size_t n = text.size();
        if (n == 0) return;
        if (n > static_cast<std::size_t>(kCols - col_)) return PrintWrapping(text);
        Cell* cell = &frame_.at(row_, col_);
        const std::uint32_t colours = ColourWord();
        for (std::size_t i = 0; i < n; ++i) cell[i] = WithCode(colours, static_cast<std::uint8_t>(text[i]));
        col_ += static_cast<int>(n);
        wrapped_ = false;
        frame_.cursorCol = col_;
    }
    void PrintChar(std::uint8_t code) {
        frame_.at(row_, col_) = Cell{code, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
        if (col_ == kCols) return Advance();
        ++col_;
        wrapped_ = false;
        frame_.cursorCol = col_;
    }
    void PrintRepeat(std::uint8_t code, int count);
    // One cell in the current colours, the cursor left where it is.
    void PutCell(int row, int col, std::uint8_t code) {
        frame_.at(row, col) = Cell{code, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    }
    void EndLine();
    // A number: its text and one trailing blank.
    void PrintNumber(float x);
    // A number whose last digit lands in column col of row (trailing blank after).
    void PrintNumberAt(int row, int col, float x);
    // Blanks count cells from column col of row in the current colours (the
    // cursor hidden), so that shorter text leaves nothing of longer text behind.
    void BlankCells(int row, int col, int count) {
        Locate(row, col, false);
        PrintRepeat(' ', count);
    }
    void Tab(int col);
    void Cls();

    // Text whose first character lands at row, col (cursor hidden).
    void PrintAt(int row, int col, std::string_view text) {
        Locate(row, col, false);
        Print(text);
    }
    // A run of the double-rule glyph from row, col (cursor hidden).
    void DoubleRule(int row, int col, int count) {
        Locate(row, col, false);
        PrintRepeat(kDoubleRuleGlyph, count);
    }
    static constexpr std::uint8_t kDoubleRuleGlyph = 205;

    // The colour variables made current (two-value form) or also the border.
    void ApplyColours() { SetCurrentColours(ForeColour, BackColour); }
    void ApplyColoursWithBorder();
    // A fixed colour pair made current without touching the variables.
    void SetCurrentColours(int fore, int back) {
        fg_ = fore < 0 ? 0 : fore > 15 ? 15 : fore;
        bg_ = back < 0 ? 0 : back > 7 ? 7 : back;
    }
    int CurrentFore() const { return fg_; }
    int CurrentBack() const { return bg_; }

    // The named schemes: they assign the variables only.
    void SchemeColourNormal() { ForeColour = 15; BackColour = 1; BorderColour = 1; ColourMonitor = 1; }
    void SchemeMonoNormal() { ForeColour = 7; BackColour = 0; BorderColour = 0; ColourMonitor = 0; }
    void SchemePlain() { ForeColour = 7; BackColour = 0; }
    void SchemeReverse() { ForeColour = 0; BackColour = 7; }
    void SchemeRed() { ForeColour = 4; }
    void SchemeGreen() { ForeColour = 2; }
    void SchemePanel() { ForeColour = 0; BackColour = 7; BorderColour = 1; }
    void SchemeWhiteOnGreen() { ForeColour = 7; BackColour = 2; }

    // The report screens' normal colours: panel on colour, mono otherwise.
    void SelectReportNormal() { if (ColourMonitor == 1) SchemePanel(); else SchemeMonoNormal(); }
    // The report colours with a gain (green) or a loss (red) picked out; only
    // a colour monitor shows the mark, and a loss outweighs a gain.
    void SelectReportMarked(bool gain, bool loss) {
        SelectReportNormal();
        if (ColourMonitor != 1) return;
        if (loss) SchemeRed(); else if (gain) SchemeGreen();
    }
    // The report colours, made current.
    void ApplyReportNormal() { SelectReportNormal(); ApplyColours(); }
    // The news screen's normal colours.
    void SelectNewsNormal() { if (ColourMonitor == 1) SchemeColourNormal(); else SchemeMonoNormal(); }

    // Whether the screen is a colour one: only for layout that differs, never
    // for picking colours (the selections below do that).
    bool IsColourMonitor() const { return ColourMonitor == 1; }

    // The special-investment offer line: green on colour, mono otherwise.
    void SelectOfferColours() { if (ColourMonitor == 1) SchemeGreen(); else SchemeMonoNormal(); }
    // The "*SPE*" mark of the statement: white on green on colour.
    void SelectSpecialMarkColours() { if (ColourMonitor == 1) SchemeWhiteOnGreen(); else SchemeMonoNormal(); }
    // Last quarter's special outcome: red for a loss, green for a gain; only
    // a colour monitor shows it.
    void SelectOutcomeColours(bool gain, bool loss) {
        if (ColourMonitor != 1) return;
        if (loss) SchemeRed();
        if (gain) SchemeGreen();
    }
    // The control column of the summary and the statement, made current
    // without touching the colour variables: white on blue on colour.
    void ApplyControlColumnColours() { SetCurrentColours(7, ColourMonitor == 1 ? 1 : 0); }
    // The bar chart's colours: plain with a black border, one colour a bar,
    // the panel for the scale. Mono keeps the colours in force throughout.
    void ApplyChartColours() {
        if (ColourMonitor != 1) return;
        SchemePlain();
        BorderColour = 0;
        ApplyColoursWithBorder();
    }
    void ApplyBarColour(int colour) {
        if (ColourMonitor != 1) return;
        ForeColour = colour;
        ApplyColours();
    }
    void ApplyChartScaleColours() {
        if (ColourMonitor != 1) return;
        SchemePanel();
        ApplyColours();
    }

    // The screen with the cursor and the colours in force, to be put back
    // exactly as it was after a screen drawn over it for a moment.
    struct Snapshot {
        Frame frame;
        int row, col;
        bool wrapped;
        int fg, bg;
        int fore, back, border;
    };
    Snapshot Save() const { return {frame_, row_, col_, wrapped_, fg_, bg_, ForeColour, BackColour, BorderColour}; }
    void Restore(const Snapshot& s);

    // Keyboard primitives; each presents the frame before it may wait.
    // ReadKey and PollKey give typed keys only: a pasted text is dropped.
    int ReadKey();
    int PollKey();
    // A typed or pasted key, and the paste markers (for line entry).
    int ReadEntryKey();
    // The last marker read started a paste that has not ended.
    bool Pasting() const { return pasting_; }
    void FlushKeys() {
        keys_.flush();
        pasting_ = false;
    }

    // Pacing of the ticker: waits until the next frame is due, then presents.
    void PresentTickerFrame();
    void Present() { display_.present(frame_); }

    Speaker& speaker() { return speaker_; }
    Clock& clock() { return clock_; }
    const Frame& frame() const { return frame_; }

    // One ticker frame every this many milliseconds: about 20 characters a second.
    static constexpr std::int64_t kTickerFrameMs = 50;

private:
    // A cell read as one word, so that runs of cells are written a word at a
    // time. The copies compile to nothing; they only tell the compiler so.
    static_assert(sizeof(Cell) == sizeof(std::uint32_t));
    static std::uint32_t AsWord(Cell cell) {
        std::uint32_t word;
        std::memcpy(&word, &cell, sizeof word);
        return word;
    }
    // The current colours as a cell word, its code left 0.
    std::uint32_t ColourWord() const { return AsWord(Cell{0, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)}); }
    static Cell WithCode(std::uint32_t colours, std::uint8_t code) {
        const std::uint32_t word = colours | AsWord(Cell{code, 0, 0});
        Cell cell;
        std::memcpy(static_cast<void*>(&cell), &word, sizeof cell);
        return cell;
    }
    void Advance();
    void Scroll();
    // Notes a paste marker; true when key is one.
    bool TakePasteMarker(int key);
    void PrintWrapping(std::string_view text);
    void PrintRepeatWrapping(std::uint8_t code, int count);
    template <typename CodeAt>
    void PrintRun(std::size_t count, CodeAt code);

    Display& display_;
    Keys& keys_;
    Speaker& speaker_;
    Clock& clock_;
    Frame frame_{};
    int row_ = 1;
    int col_ = 1;
    bool wrapped_ = false;  // the last character filled column 40
    int fg_ = 7;
    int bg_ = 0;
    std::int64_t nextTickerFrame_ = 0;
    bool pasting_ = false;
};

}  // namespace quandril
