#include "transactions/command_line.h"

#include "console/keyboard.h"
#include "core/screen_layout.h"
#include "rules/control.h"
#include "rules/credit_line.h"
#include "rules/investments.h"
#include "rules/turn.h"
#include "transactions/bar_chart.h"
#include "transactions/command.h"
#include "transactions/help_screen.h"
#include "transactions/ira.h"
#include "transactions/outcome.h"
#include "transactions/special_investment.h"
#include "transactions/statement.h"
#include "transactions/trade.h"
#include "transactions/transfer.h"

namespace quandril {

namespace {

// The commands that need no handler of their own file.

Outcome EndOfTurn(Game&, int, const Command&) { return GoOn(TurnEntry::End); }

// The turn ends unless the debt bars it; then the debt warning, and the next
// command may sell real estate in any lot to pay the debt off.
Outcome EndWordCommand(Game& game, int t, const Command&) {
    if (!DebtBarsEndOfTurn(game.st, t)) return GoOn(TurnEntry::End);
    WaiveLotMinimum(game.st);
    return Refused(Refusal::DebtBeyondCreditLine);
}

// "R/O": who holds a strict majority (and the minimum) of each stock,
// computed afresh and shown after the codes.
Outcome ControlMarksCommand(Game& game, int, const Command&) {
    MarkStrictControl(game.st);
    DrawStatementControlMarks(game);
    return GoOn(TurnEntry::Footer);
}

// The two switches are too short for a command and end as incorrect input.
Outcome NewsOffCommand(Game& game, int, const Command&) {
    game.st.SkipNewsReport = true;
    return IncorrectInput();
}

Outcome NewsOnCommand(Game& game, int, const Command&) {
    game.st.SkipNewsReport = false;
    return IncorrectInput();
}

Outcome NoCommand(Game&, int, const Command&) { return IncorrectInput(); }

// The shortest text that can be a trade, a stake, an IRA command or a chart.
constexpr std::size_t kShortestCommand = 7;

struct CommandEntry {
    bool (*applies)(const GameState& st, int t, const Command& c);
    Outcome (*handle)(Game& game, int t, const Command& c);
};

// Tested in this order; the first that applies decides, and a text that none
// applies to is incorrect input.
constexpr CommandEntry kCommands[] = {
    // A broke trader's turn ends whatever was typed.
    {[](const GameState& st, int t, const Command&) { return st.TotalAssets(t) <= 0.0f; }, EndOfTurn},
    {[](const GameState&, int, const Command& c) { return c.endWord; }, EndWordCommand},
    {[](const GameState&, int, const Command& c) { return c.Is("f/a", "F/A"); }, AdviceCommand},
    {[](const GameState&, int, const Command& c) { return c.Is("r/o", "R/O"); }, ControlMarksCommand},
    {[](const GameState&, int, const Command& c) { return IsHelpWord(c.text); }, HelpCommand},
    {[](const GameState&, int, const Command& c) { return c.text == "*"; }, NewsOffCommand},
    {[](const GameState&, int, const Command& c) { return c.text == "!"; }, NewsOnCommand},
    {[](const GameState&, int, const Command& c) { return !c.text.empty() && c.text[0] == '$'; }, TransferCommand},
    {[](const GameState&, int, const Command& c) { return c.text.size() < kShortestCommand; }, NoCommand},
    {[](const GameState&, int, const Command& c) { return c.WordIs("bct", "BCT"); }, BarChartCommand},
    {[](const GameState&, int, const Command& c) { return c.side == TradeSide::None; }, NoCommand},
    {[](const GameState&, int, const Command& c) { return c.WordIs("spe", "SPE"); }, SpecialCommand},
    {[](const GameState&, int, const Command& c) { return c.WordIs("ira", "IRA"); }, IraCommand},
    {[](const GameState& st, int, const Command& c) { return FindInvestment(st, c.word) > 0; }, TradeCommand},
};

std::string_view RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::NotEnoughCash: return ">>>NOT ENOUGH CASH FOR TRANSACTION<<<";
        case Refusal::BelowRealEstateLot: return "MIN>RER=1000 SHRS & MIN>REC=2500 SHRS";
        case Refusal::AdviceUnaffordable: return ">>>NOT ENOUGH $ TO PAY F/A<<<        ";
        case Refusal::NoSpecialOffer: return ">>NO SPECIAL INVESTMENTS AVAILABLE<<";
        case Refusal::IraUsedUp: return ">>NO MORE IRA TRANSACTIONS THIS YEAR<<";
        case Refusal::IraBeforeFourthQuarter: return ">>>NO IRA TRANSACTIONS UNTIL QTR 4<<< ";
        case Refusal::DebtBeyondCreditLine: return ">>>SELL ASSETS TO REDUCE DEBT<<<     ";
        case Refusal::None: break;
    }
    return "";
}

// A red message on colour, white on black on mono; the normal colours follow.
void ShowWarning(Console& con, std::string_view message) {
    con.SelectReportMarked(Mark::Loss);
    con.ApplyColours();
    con.PrintAt(layout::kMessageRow, 1, message);
    con.ApplyReportNormal();
}

// The message of a command turned down, on the message row. A text that is no command
// and a turn that may not end are warnings, and the footer follows; a rule's
// refusal is shown in the colours in force and the prompt comes straight back.
TurnEntry ShowTurnedDown(Game& game, const Outcome& outcome) {
    if (outcome.incorrectInput) {
        ShowWarning(game.con, ">>>INCORRECT INPUT<<<                ");
        return TurnEntry::Footer;
    }
    if (outcome.refusal == Refusal::DebtBeyondCreditLine) {
        ShowWarning(game.con, RefusalText(outcome.refusal));
        return TurnEntry::Footer;
    }
    game.con.PrintAt(layout::kMessageRow, 1, RefusalText(outcome.refusal));
    return TurnEntry::Prompt;
}

TurnEntry Dispatch(Game& game, int t, const Command& command) {
    Outcome outcome = IncorrectInput();
    for (const CommandEntry& entry : kCommands) {
        if (entry.applies(game.st, t, command)) {
            outcome = entry.handle(game, t, command);
            break;
        }
    }
    return outcome.TurnedDown() ? ShowTurnedDown(game, outcome) : outcome.next;
}

}  // namespace

TurnEntry TransactionPrompt(Game& game, int t) {
    Console& con = game.con;
    con.PrintAt(layout::kPromptRow, 1, "ENTER TRANSACTION?(INV/B<>S/SHRS)");
    const Command command = ParseCommand(ReadLine(con, kCommandLineLimit));
    con.BlankCells(layout::kMessageRow, 1, layout::kClearedWidth);
    con.BlankCells(layout::kEventRow, 1, layout::kClearedWidth);
    con.BlankCells(layout::kEntryRow, layout::kEntryTextCol, layout::kClearedWidth - 2);
    game.st.CreditLine = CreditLineOf(game.st, t);
    return Dispatch(game, t, command);
}

}  // namespace quandril
