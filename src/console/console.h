#pragma once
// The 40x25 console every screen draws on: cursor, colours, text output,
// and the program-wide console state (colour variables, news buffer).
// Output goes into a frame that is presented before every wait.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/pc_colour.h"
#include "core/ports.h"

namespace quandril {

// What the report colours pick out.
enum class Mark { None, Gain, Loss };

class Console {
public:
    Console(Display& display, Keys& keys, Speaker& speaker, Clock& clock)
        : display_(display), keys_(keys), speaker_(speaker), clock_(clock) {}

    // The lead-in of a news text that opens on an empty ticker window.
    const std::string BlankLine = std::string(39, ' ');

    // The news ticker's buffer: callers set or append a text, ShowNews
    // scrolls it and keeps its tail, so that the next text follows on.
    const std::string& NewsMessage() const { return news_; }
    void SetNews(std::string text) { news_ = std::move(text); }
    void AppendNews(std::string_view text) { news_ += text; }
    void KeepNewsTail(std::size_t count) {
        if (news_.size() > count) news_.erase(0, news_.size() - count);
    }
    // The tape's phase (0 or 1) flips at every ticker frame, across texts.
    int TickerPhase() const { return tickerPhase_; }
    void FlipTickerPhase() { tickerPhase_ = 1 - tickerPhase_; }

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

    // The colour variables (set by the schemes) made current (two-value
    // form) or also the border.
    void ApplyColours() { SetCurrent(fore_, back_); }
    void ApplyColoursWithBorder();
    // A fixed colour pair made current without touching the variables.
    void SetCurrentColours(PcColour fore, PcColour back) { SetCurrent(ColourNumber(fore), ColourNumber(back)); }
    int CurrentFore() const { return fg_; }
    int CurrentBack() const { return bg_; }
    // The colour variables, as the next ApplyColours makes them current.
    int ForeColour() const { return fore_; }
    int BackColour() const { return back_; }
    int BorderColour() const { return border_; }

    // The named schemes: they assign the variables only. The two normal
    // schemes alone tell whether the screen is a colour one.
    void SchemeColourNormal() { Assign(PcColour::BrightWhite, PcColour::Blue, PcColour::Blue); colourMonitor_ = true; }
    void SchemeMonoNormal() { Assign(PcColour::White, PcColour::Black, PcColour::Black); colourMonitor_ = false; }
    void SchemePlain() { Assign(PcColour::White, PcColour::Black); }
    void SchemeReverse() { Assign(PcColour::Black, PcColour::White); }
    void SchemeRed() { fore_ = ColourNumber(PcColour::Red); }
    void SchemeGreen() { fore_ = ColourNumber(PcColour::Green); }
    void SchemePanel() { Assign(PcColour::Black, PcColour::White, PcColour::Blue); }
    void SchemeWhiteOnGreen() { Assign(PcColour::White, PcColour::Green); }
    // The title screen's colours, before the monitor question is answered.
    void SchemeTitle() { Assign(PcColour::BrightWhite, PcColour::Black, PcColour::Black); }

    // The report screens' normal colours: panel on colour, mono otherwise.
    void SelectReportNormal() { if (colourMonitor_) SchemePanel(); else SchemeMonoNormal(); }
    // The report colours with a gain (green) or a loss (red) picked out; only
    // a colour monitor shows the mark.
    void SelectReportMarked(Mark mark) {
        SelectReportNormal();
        if (!colourMonitor_) return;
        if (mark == Mark::Loss) SchemeRed(); else if (mark == Mark::Gain) SchemeGreen();
    }
    // The report colours, made current.
    void ApplyReportNormal() { SelectReportNormal(); ApplyColours(); }
    // The news screen's normal colours.
    void SelectNewsNormal() { if (colourMonitor_) SchemeColourNormal(); else SchemeMonoNormal(); }
    // The ticker window's text, made current: bright white on black on colour
    // (the variables left at the news colours), black on white on mono (the
    // variables plain).
    void ApplyTickerColours() {
        if (colourMonitor_) {
            SchemeColourNormal();
            SetCurrentColours(PcColour::BrightWhite, PcColour::Black);
        } else {
            SchemePlain();
            SetCurrentColours(PcColour::Black, PcColour::White);
        }
    }

    // Whether the screen is a colour one: only for layout that differs, never
    // for picking colours (the selections below do that).
    bool IsColourMonitor() const { return colourMonitor_; }

    // The special-investment offer line: green on colour, mono otherwise.
    void SelectOfferColours() { if (colourMonitor_) SchemeGreen(); else SchemeMonoNormal(); }
    // The "*SPE*" mark of the statement: white on green on colour.
    void SelectSpecialMarkColours() { if (colourMonitor_) SchemeWhiteOnGreen(); else SchemeMonoNormal(); }
    // Last quarter's special outcome: red for a loss, green for a gain; only
    // a colour monitor shows it.
    void SelectOutcomeColours(bool gain, bool loss) {
        if (!colourMonitor_) return;
        if (loss) SchemeRed();
        if (gain) SchemeGreen();
    }
    // The control column of the summary and the statement, made current
    // without touching the colour variables: white on blue on colour.
    void ApplyControlColumnColours() {
        SetCurrentColours(PcColour::White, colourMonitor_ ? PcColour::Blue : PcColour::Black);
    }
    // The bar chart's colours: plain with a black border, one colour a bar,
    // the panel for the scale. Mono keeps the colours in force throughout.
    void ApplyChartColours() {
        if (!colourMonitor_) return;
        SchemePlain();
        border_ = ColourNumber(PcColour::Black);
        ApplyColoursWithBorder();
    }
    // A bar in the colour the reference data gives its slot (any of 0-15).
    void ApplyBarColour(int colour) {
        if (!colourMonitor_) return;
        fore_ = colour;
        ApplyColours();
    }
    void ApplyChartScaleColours() {
        if (!colourMonitor_) return;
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
    Snapshot Save() const { return {frame_, row_, col_, wrapped_, fg_, bg_, fore_, back_, border_}; }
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
    void SetCurrent(int fore, int back) {
        fg_ = fore < 0 ? 0 : fore > 15 ? 15 : fore;
        bg_ = back < 0 ? 0 : back > 7 ? 7 : back;
    }
    void Assign(PcColour fore, PcColour back) {
        fore_ = ColourNumber(fore);
        back_ = ColourNumber(back);
    }
    void Assign(PcColour fore, PcColour back, PcColour border) {
        Assign(fore, back);
        border_ = ColourNumber(border);
    }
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
    // The current colours.
    int fg_ = ColourNumber(PcColour::White);
    int bg_ = ColourNumber(PcColour::Black);
    // The colour variables.
    int fore_ = ColourNumber(PcColour::BrightWhite);
    int back_ = ColourNumber(PcColour::Black);
    int border_ = ColourNumber(PcColour::Black);
    bool colourMonitor_ = false;
    std::string news_;
    int tickerPhase_ = 0;
    std::int64_t nextTickerFrame_ = 0;
    bool pasting_ = false;
};

}  // namespace quandril
