/*
 * Keeps a summary of the running game and lays it out as coloured rows to stand beside or below
 * the game screen. Observe copies what the summary needs out of the state, so the layout calls are
 * const and read only those copies. Around decides by the terminal's size what fits and calls Rows
 * for the panel, and Rows gets its price grid from PriceTable. Chat and account come in through
 * their own setters and change what Rows puts under the top line.
 */
#include "app/companion_panel.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "rules/computer_traders.h"

namespace quandril {

namespace {

constexpr int kQuartersShown = 8;

// The panel's colours (PC palette): its ground, text, headings, the line
// of the turn, the latest prices.
constexpr std::uint8_t kGround = 0;
constexpr std::uint8_t kText = 7;
constexpr std::uint8_t kHeading = 14;
constexpr std::uint8_t kCodes = 11;
constexpr std::uint8_t kLatest = 15;
constexpr std::uint8_t kTurnFg = 15;
constexpr std::uint8_t kTurnBg = 1;

// Drops the leading blank NumberText can give, so that "YEAR " and the number are one space apart.
std::string Whole(float x) {
    const std::string text = NumberText(x);
    return text[0] == ' ' ? text.substr(1) : text;
}

// A price in at most width characters, right-aligned in them: whole
// dollars, or thousands ("12K") where those are too long.
std::string PriceField(float price, std::size_t width) {
    std::string text = Whole(std::floor(price + 0.5f));
    // At width 3 a price of 950 stays as it is, and 12345 becomes 12K: 12.345 + 0.5 is rounded
    // down to 12.
    if (text.size() > width) text = Whole(std::floor(price / 1000.0f + 0.5f)) + "K";
    // Stars, since cut digits would read as a smaller price. This also keeps the unsigned
    // subtraction below from wrapping round.
    if (text.size() > width) text = std::string(width, '*');
    return std::string(width - text.size(), ' ') + text;
}

// Words onto lines of at most width characters; a word longer than a line
// is cut.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // Spaces in a row yield empty words; skipping them makes the run count as one space.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        // A word too long for a line has already flushed the line above, so its pieces come out in
        // order. Width must be at least 1: with 0 nothing would come off the word and the loop
        // would not end.
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Codes and prices are rebuilt at every call, so another game loaded in between leaves none of its
// predecessor's here. Chat and account are not touched.
void CompanionPanel::Observe(const GameState& st, const Frame& frame) {
    journal_.Observe(st, frame);
    playing_ = st.TraderCount > 0;
    gameOver_ = st.GameEnded;
    when_ = "YEAR " + Whole(st.Year) + " QTR " + Whole(st.Quarter);
    turn_ = st.TurnOf >= 1 && st.TurnOf <= kTraders ? PlainName(st, st.TurnOf) : "";
    codes_.clear();
    for (int k = 1; k <= kInvestments; ++k) codes_.push_back(st.InvCode(k));
    // The history's newest slot: the one before the next, or the last once
    // the history is full.
    const int newest = st.HistoryFull ? kHistorySlots : std::clamp(static_cast<int>(st.HistoryNext) - 1, 1, kHistorySlots);
    prices_.clear();
    // With newest at 12 this takes slots 5 to 12; with newest at 3 it starts at 1 and gives three
    // rows.
    for (int s = std::max(1, newest - kQuartersShown + 1); s <= newest; ++s) {
        std::vector<float> row;
        for (int k = 1; k <= kInvestments; ++k) row.push_back(st.PriceHistory(k, s));
        prices_.push_back(std::move(row));
    }
}

// Codes over the columns, a quarter a row, the latest last.
std::vector<std::string> CompanionPanel::PriceTable(int width) const {
    std::vector<std::string> lines;
    // With ten investments a width of 40 gives columns of 4, and 80 or more gives 8. One character
    // of each column is the gap, so below 2 there is no room for text and no table.
    const auto column = static_cast<std::size_t>(std::min(8, width / kInvestments));
    if (column < 2 || codes_.empty()) return lines;
    std::string header;
    for (const std::string& code : codes_) {
        std::string c = code.substr(0, column - 1);
        header += std::string(column - c.size(), ' ') + c;
    }
    lines.push_back(header);
    for (const auto& row : prices_) {
        std::string line;
        for (float price : row) line.append(" ").append(PriceField(price, column - 1));
        lines.push_back(line);
    }
    return lines;
}

// Lines go in through add, which drops those past height, and blank rows fill the end, so the
// result has exactly height rows, or none for a height of 0 or less.
std::vector<CellRow> CompanionPanel::Rows(int width, int height, std::string_view leave) const {
    std::vector<CellRow> rows;
    auto add = [&](const std::string& text, std::uint8_t fg, std::uint8_t bg = kGround) {
        if (static_cast<int>(rows.size()) < height) rows.push_back(TextRow(text, width, fg, bg));
    };
    std::string top = " " + when_;
    if (gameOver_) {
        top = " GAME OVER";
        // The 3 is for " - ". With 10 characters of " GAME OVER" and 22 of kLeaveLine the row
        // needs 35 columns, which the narrowest panel from Around has.
        if (!leave.empty() && height >= 1 && width >= static_cast<int>(top.size() + leave.size()) + 3) {
            top += " - " + std::string(leave);
        }
    } else if (!turn_.empty()) {
        top += "  TURN: " + turn_;
    } else if (!playing_ || when_.ends_with(" QTR 0")) {
        top = " A NEW GAME";
    }
    add(top, kTurnFg, kTurnBg);
    if (!chat_.empty()) {
        add(" CHAT, NEWEST FIRST", kHeading);
        for (const std::string& said : chat_)
            for (const std::string& line : Wrapped(said, static_cast<std::size_t>(width - 2))) add(" " + line, kLatest);
    }
    if (gameOver_ && !account_.empty()) {
        // Wrapped gives no line for an empty piece and joins words with single spaces, so the
        // account's blank lines and column padding do not show here.
        for (std::size_t at = 0, end; at < account_.size(); at = end + 1) {
            end = std::min(account_.find('\n', at), account_.size());
            for (const std::string& line : Wrapped(account_.substr(at, end - at), static_cast<std::size_t>(width - 2)))
                add(" " + line, kText);
        }
    } else if (playing_) {
        add(" PRICES, THE LAST " + std::to_string(kQuartersShown) + " QUARTERS", kHeading);
        const std::vector<std::string> table = PriceTable(width);
        for (std::size_t i = 0; i < table.size(); ++i) {
            add(table[i], i == 0 ? kCodes : i + 1 == table.size() ? kLatest : kText);
        }
        add(" EVENTS, NEWEST FIRST", kHeading);
        const auto& entries = journal_.Entries();
        for (auto it = entries.rbegin(); it != entries.rend() && static_cast<int>(rows.size()) < height; ++it) {
            // The later lines of a long entry stand one column further in, which is why the text
            // is wrapped at width - 2.
            bool first = true;
            for (const std::string& line : Wrapped(*it, static_cast<std::size_t>(width - 2))) {
                add((first ? " " : "  ") + line, kText);
                first = false;
            }
        }
    }
    while (static_cast<int>(rows.size()) < height) add("", kText);
    return rows;
}

Surround CompanionPanel::Around(int rows, int cols, bool showPanel) const {
    Surround around;
    if (rows < kRows || cols < kCols) return around;
    if (showPanel && cols >= kCols + kPanelMinCols) {
        around.right = Rows(std::min(cols - kCols, kPanelMaxCols), rows);
    }
    if (!gameOver_) return around;
    const auto leave = static_cast<int>(kLeaveLine.size()) + 1;
    if (rows > kRows) {
        around.below.push_back(TextRow(" " + std::string(kLeaveLine), kCols, kLatest, kGround));
        // Beside it the panel, if any, stops above it.
    } else if (around.right.empty() && cols >= kCols + leave) {
        // With a panel this is not needed, as its top row tells how to leave.
        around.right.push_back(TextRow(" " + std::string(kLeaveLine), leave, kLatest, kGround));
    }
    return around;
}

}  // namespace quandril
