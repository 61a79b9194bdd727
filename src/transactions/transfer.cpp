#include "transactions/transfer.h"

#include "console/keyboard.h"
#include "core/number_text.h"
#include "rules/transfer.h"
#include "transactions/command_line.h"

namespace quandril {

namespace {

// Asked until the first character names a trader of the game.
int AskRecipient(Game& game) {
    Console& con = game.con;
    const int traders = game.st.TraderCount;
    for (;;) {
        con.Locate(22, 1, false);
        con.Print("WHO TO TRANSFER $ TO?                  ");
        con.Locate(23, 1, false);
        con.Print(con.BlankLine);
        con.Locate(23, 1, false);
        for (int j = 1; j <= traders; ++j) {
            con.Print(NumberText(static_cast<float>(j)));
            con.Print(".");
            con.Print(game.st.TraderInitials(j));
            con.Print("    ");
        }
        const char first = ReadLine(con, kCommandLineLimit)[0];
        if (first >= '1' && first <= static_cast<char>('0' + traders)) return first - '0';
    }
}

float AskAmount(Console& con) {
    con.BlankCells(22, 1, 38);
    con.BlankCells(23, 1, 38);
    con.Locate(23, 1, false);
    con.Print("ENTER AMOUNT?(000) ");
    const std::string answer = ReadLine(con, kCommandLineLimit);
    con.BlankCells(21, 1, 38);
    con.BlankCells(22, 1, 38);
    con.BlankCells(23, 1, 38);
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
