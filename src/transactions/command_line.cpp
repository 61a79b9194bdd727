#include "transactions/command_line.h"

#include <cmath>

#include "console/keyboard.h"
#include "core/number_text.h"
#include "statement/statement.h"
#include "transactions/bar_chart.h"
#include "transactions/ira.h"
#include "transactions/special_investment.h"
#include "transactions/trade.h"
#include "transactions/transfer.h"

namespace quandril {

namespace {

// Every whole number up to 2^24 is exact in a float; above it a count would
// silently lose shares.
constexpr float kLargestCount = 16777216.0f;

bool Either(std::string_view text, std::string_view lower, std::string_view upper) {
    return text == lower || text == upper;
}

bool IsTradeMark(std::string_view mark) {
    return mark == "/B/" || mark == "/b/" || mark == "/S/" || mark == "/s/";
}

// A red message on colour, white on black on mono; the normal colours follow.
void ShowWarning(Console& con, std::string_view message) {
    con.SelectReportMarked(false, true);
    con.ApplyColours();
    con.Locate(21, 1, false);
    con.Print(message);
    con.ApplyReportNormal();
}

TurnEntry Dispatch(Game& game, int t, const std::string& command) {
    GameState& st = game.st;
    const bool endWord = command == "e";  // lower case only: "E" is incorrect input
    if (st.TotalAssets(t) <= 0.0f || (endWord && st.Cash(t) > -st.CreditLine)) return TurnEntry::End;
    if (endWord) return ShowDebtWarning(game);
    if (Either(command, "f/a", "F/A")) return SellAdvice(game, t);
    if (Either(command, "r/o", "R/O")) {
        DrawStatementControlMarks(game);
        return TurnEntry::Footer;
    }
    // The two switches are too short for a command and end as incorrect input.
    if (command == "*") st.SkipNewsReport = 1.0f;
    if (command == "!") st.SkipNewsReport = 0.0f;
    if (command[0] == '$') return TransferMoney(game, t);
    if (command.size() < 7) return ShowIncorrectInput(game);
    const std::string_view word = std::string_view(command).substr(0, 3);
    if (Either(word, "bct", "BCT")) return ShowBarChart(game, command.substr(command.size() - 3));
    if (!IsTradeMark(std::string_view(command).substr(3, 3))) return ShowIncorrectInput(game);
    if (Either(word, "spe", "SPE")) return InvestSpecial(game, t, command);
    if (Either(word, "ira", "IRA")) return IraTransaction(game, t, command);
    const int k = FindInvestment(st, word);
    if (k > 0) return TradeInvestment(game, t, k, command);
    return ShowIncorrectInput(game);
}

}  // namespace

float ParseQuantityFrom(const std::string& text, std::size_t start) {
    if (start >= text.size()) return 0.0f;
    const float count = std::fabs(std::floor(ReadLeadingNumber(text, start)));
    if (!std::isfinite(count) || count > kLargestCount) return 0.0f;
    return count;
}

float ParseQuantity(const std::string& command) { return ParseQuantityFrom(command, 6); }

TurnEntry ShowIncorrectInput(Game& game) {
    ShowWarning(game.con, ">>>INCORRECT INPUT<<<                ");
    return TurnEntry::Footer;
}

TurnEntry ShowDebtWarning(Game& game) {
    // The next command may trade real estate in any lot, to pay the debt off.
    game.st.LotWaiver = 1.0f;
    ShowWarning(game.con, ">>>SELL ASSETS TO REDUCE DEBT<<<     ");
    return TurnEntry::Footer;
}

TurnEntry ShowRefusal(Game& game, std::string_view message) {
    game.con.Locate(21, 1, false);
    game.con.Print(message);
    return TurnEntry::Prompt;
}

TurnEntry TransactionPrompt(Game& game, int t) {
    Console& con = game.con;
    con.Locate(23, 1, false);
    con.Print("ENTER TRANSACTION?(INV/B<>S/SHRS)");
    const std::string command = ReadLine(con, kCommandLineLimit);
    con.BlankCells(21, 1, 38);
    con.BlankCells(22, 1, 38);
    con.BlankCells(24, 3, 36);
    game.st.CreditLine = 0.2f * game.st.TotalAssets(t);
    return Dispatch(game, t, command);
}

}  // namespace quandril
