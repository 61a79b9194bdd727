#pragma once
// What a player sees: the 40x25 screen as text, which prompt it is waiting
// at, and the figures of the statement and the final summary read back from
// their places on the screen. Nothing here looks at the game state.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/array1.h"
#include "core/investment_numbers.h"
#include "core/ports.h"
#include "core/screen_layout.h"

namespace quandril::computer {

// A view of a frame as text, read straight from its cells: a whole row is
// turned into characters only when asked for as text. The frame must stay as
// it is while the view is in use.
class ScreenText {
public:
    explicit ScreenText(const Frame& frame) : frame_(frame) {}
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;

    // The character a cell shows: code 0 shows as a blank.
    static char Shown(std::uint8_t ch) { return ch == 0 ? ' ' : static_cast<char>(ch); }
    // The character at row r, column c.
    char Char(int r, int c) const { return Shown(frame_.at(r, c).ch); }
    const Cell* Cells(int r, int c) const { return &frame_.at(r, c); }
    // Whether the text stands at row r from column c. Inline and unrolled:
    // prompts are looked for at every answer, and a literal's characters
    // become one comparison each.
    bool Shows(int r, int c, std::string_view text) const {
        if (c - 1 + static_cast<int>(text.size()) > kCols) return false;
        const Cell* cell = Cells(r, c);
#pragma GCC unroll 40
        for (std::size_t i = 0; i < text.size(); ++i)
            // Shown(ch) != text[i], spelt out so that it folds for a literal.
            if (cell[i].ch != static_cast<std::uint8_t>(text[i]) && (cell[i].ch != 0 || text[i] != ' ')) return false;
        return true;
    }
    bool RowStarts(int r, std::string_view text) const { return Shows(r, 1, text); }
    // Row r (1-25) as 40 characters.
    std::string_view Row(int r) const;
    // len characters of row r from column c (cut at the row's end).
    std::string_view At(int r, int c, int len) const { return Row(r).substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(len)); }
    // The first column where the text stands in row r, 0 if nowhere.
    int ColumnOf(int r, std::string_view text) const {
        for (int c = 1; c - 1 + static_cast<int>(text.size()) <= kCols; ++c)
            if (Shows(r, c, text)) return c;
        return 0;
    }
    bool RowHas(int r, std::string_view text) const { return ColumnOf(r, text) != 0; }
    std::string Dump() const;

private:
    const Frame& frame_;
    mutable std::array<char, kRows * kCols> text_;
    mutable std::uint32_t made_ = 0;  // bit r-1: row r is in text_
};

// The places where the game waits for a key.
enum class Prompt {
    Unknown,
    ColourQuestion,
    ContinuationQuestion,
    TraderCount,
    Initials,
    Name,
    PressToContinue,   // the board's closing line or the bar chart
    ContinueOrSave,
    Transaction,
    TransferWho,
    TransferAmount,
};

struct PromptAt {
    Prompt prompt = Prompt::Unknown;
    int trader = 0;  // for Initials and Name: the trader asked about
};

PromptAt Classify(const ScreenText& s);

// The number at the start of a text, read as the game reads typed and saved
// numbers (blanks ignored, stops at the first character that cannot go on),
// giving the very same float. ok tells whether any digit was read.
float ScreenNumber(std::string_view text, bool* ok = nullptr);

// A number printed so that its last digit is in column last, read from the
// columns first..last (blanks around it are ignored). nullopt when there is
// no number there.
std::optional<float> NumberIn(const ScreenText& s, int row, int first, int last);

struct Tip {
    bool buy = false;
    std::string code;
    int investment = 0;  // the investment (1-10) whose row shows the code, 0 if none
    bool operator==(const Tip&) const = default;
};

// A row of the screen as text.
using RowText = std::array<char, kCols>;

// The trader's statement as shown at the transaction prompt: what the bots
// act on (not the count of commands beside the total, nor row 22's notices
// of events).
struct Statement {
    std::string initials;
    int year = 0;
    int quarter = 0;
    struct Holding {
        std::string code;
        float price = 0, shares = 0, value = 0, pct = 0;
        bool operator==(const Holding&) const = default;
    };
    Array1<Holding, kInvestments> inv{};  // inv(k): investment k
    float cash = 0;
    float total = 0;
    float adviceFee = 0;  // in thousands, as the other statement figures
    bool specialOffered = false;
    Array1<char, kStocks> controlMark{' ', ' ', ' ', ' ', ' '};  // after "R/O"
    std::vector<Tip> tips;  // rows 16-20, column 31, as far as shown
    RowText message{};      // row 21

    // Whether the message row shows the text.
    bool Has(std::string_view text) const {
        return std::string_view(message.data(), message.size()).find(text) != std::string_view::npos;
    }
    bool operator==(const Statement&) const = default;
    // The investment (1-10) with this code on the statement, 0 if none.
    int Find(std::string_view code) const;
};

Statement ReadStatement(const ScreenText& s);
// The initials on a statement's top row, between the parentheses.
std::string StatementInitials(const ScreenText& s);

// Reads the statements of a game one after another. Only the fields whose
// cells changed since the last statement are read again: within a turn
// most figures stay as they are.
class StatementReader {
public:
    // wideFigures: read a cash or total figure too wide for its field (one
    // with a fraction) whole; without, only its last seven cells, as the
    // simulator's own bots always have (their published figures keep it).
    explicit StatementReader(bool wideFigures = true) : wideFigures_(wideFigures) {}

    // The statement on the screen; valid until the next Read.
    const Statement& Read(const ScreenText& s);

private:
    static constexpr int kLastRow = layout::kMessageRow;  // the statement's last row read
    bool Fresh(const ScreenText& s, int row, int first, int last);
    void Figure(const ScreenText& s, int row, int first, int last, float& to);
    void MoneyFigure(const ScreenText& s, int row, float& to);
    static constexpr int kWidestFigureStart = 7;  // after "CASH" and "TOTAL"
    bool ReadHolding(const ScreenText& s, int k);
    void ReadTop(const ScreenText& s);
    void ReadTips(const ScreenText& s);

    std::array<Cell, kLastRow * kCols> seen_{};  // the cells of every field at the last read
    bool any_ = false;                           // seen_ holds a screen
    bool wideFigures_;
    Statement last_;
};

// The final summary after the game-over line: each trader's total assets
// in thousands of dollars, from row 20 ("CASH VAL").
std::optional<std::vector<float>> ReadFinalTotals(const ScreenText& s, int traders);

}  // namespace quandril::computer
