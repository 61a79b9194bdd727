#pragma once
// What a player sees: the 40x25 screen as text, which prompt it is waiting
// at, and the figures of the statement and the final summary read back from
// their places on the screen. Nothing here looks at the game state.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril::sim {

struct ScreenText {
    explicit ScreenText(const Frame& frame);
    // Row r (1-25) as 40 characters; code 0 shows as a blank.
    const std::string& Row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
    std::string At(int r, int c, int len) const { return Row(r).substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(len)); }
    bool RowHas(int r, const char* text) const { return Row(r).find(text) != std::string::npos; }
    std::string Dump() const;

    std::array<std::string, kRows> rows;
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

// A number printed so that its last digit is in column last, read from the
// columns first..last (blanks around it are ignored). nullopt when there is
// no number there.
std::optional<float> NumberIn(const ScreenText& s, int row, int first, int last);

struct Tip {
    bool buy = false;
    std::string code;
};

// The trader's statement as shown at the transaction prompt.
struct Statement {
    std::string initials;
    int year = 0;
    int quarter = 0;
    int counter = 0;
    struct Holding {
        std::string code;
        float price = 0, shares = 0, value = 0, pct = 0, annual = 0;
    };
    std::array<Holding, 10> inv{};  // investment k at index k-1
    float cash = 0;
    float total = 0;
    float adviceFee = 0;  // in thousands, as the other statement figures
    bool specialOffered = false;
    std::array<char, 5> controlMark{' ', ' ', ' ', ' ', ' '};  // after "R/O"
    std::vector<Tip> tips;  // rows 16-20, column 31, as far as shown
    std::string message;    // row 21
    std::string notice;     // row 22

    bool Has(const char* text) const { return message.find(text) != std::string::npos; }
    // Index 0-9 of the investment with this code on the statement, -1 if none.
    int Find(const std::string& code) const;
};

Statement ReadStatement(const ScreenText& s);

// The final summary after the game-over line: each trader's total assets
// in thousands of dollars, from row 20 ("CASH VAL").
std::optional<std::vector<float>> ReadFinalTotals(const ScreenText& s, int traders);

}  // namespace quandril::sim
