/*
 * Moves cash between traders after two questions typed on the statement's lower rows. The receiver
 * is asked for until the answer fits, the amount only once, and the transfer rule judges both
 * together, so a refusal comes after both answers.
 */
#include "transactions/transfer.h"

#include "console/keyboard.h"
#include "core/number_text.h"
#include "core/screen_layout.h"
#include "rules/transfer.h"
#include "transactions/command_line.h"

namespace quandril {

namespace {

// Asked until the first character names a trader of the game.
int AskRecipient(Game& game) {
    Console& con = game.con;
    const int traders = game.st.TraderCount;
    for (;;) {
        con.PrintAt(layout::kEventRow, 1, "WHO TO TRANSFER $ TO?                  ");
        con.PrintAt(layout::kPromptRow, 1, con.BlankLine);
        con.Locate(layout::kPromptRow, 1, false);
        for (int j = 1; j <= traders; ++j) {
            con.Print(NumberText(static_cast<float>(j)));
            con.Print(".");
            con.Print(game.st.TraderInitials(j));
            con.Print("    ");
        }
        // Only the first character counts, so "12" picks trader 1. An empty line yields the
        // string's closing null character, which is out of range, and the question is put again.
        const char first = ReadLine(con, kCommandLineLimit)[0];
        if (first >= '1' && first <= static_cast<char>('0' + traders)) return first - '0';
    }
}

float AskAmount(Console& con) {
    con.BlankCells(layout::kEventRow, 1, layout::kClearedWidth);
    con.BlankCells(layout::kPromptRow, 1, layout::kClearedWidth);
    con.PrintAt(layout::kPromptRow, 1, "ENTER AMOUNT?(000) ");
    const std::string answer = ReadLine(con, kCommandLineLimit);
    // The questions are wiped before the rule runs, so no prompt text is left under a refusal or
    // the next notices.
    for (int row = layout::kMessageRow; row <= layout::kPromptRow; ++row) con.BlankCells(row, 1, layout::kClearedWidth);
    return ParseQuantityFrom(answer, 0);
}

}  // namespace

Outcome TransferCommand(Game& game, int t, const Command&) {
    const int r = AskRecipient(game);
    const float amount = AskAmount(game.con);
    const Refusal refusal = TransferCash(game.st, t, r, amount);
    if (refusal != Refusal::None) return Refused(refusal);
    return GoOn(TurnEntry::Refresh);
}

}  // namespace quandril
