/*
 * Shows a page of help over the statement and puts the statement back after a key. The screen is
 * saved before drawing and restored afterwards, so the turn can go straight back to the prompt
 * with nothing to redraw. The example codes come from the game state, and the guide's path is
 * broken into rows that fit.
 */
#include "transactions/help_screen.h"

#include <algorithm>

#include "console/keyboard.h"
#include "rules/investments.h"

namespace quandril {

namespace {

// From column 2 this reaches column 39, one short of the edge.
constexpr std::size_t kPathWidth = 38;
constexpr int kPathRows = 2;

// Blanks the full row before printing, and returns to the report colours so that the lines below
// do not take on the heading's.
void Heading(Console& con, int row, std::string_view text) {
    con.ApplyControlColumnColours();
    con.BlankCells(row, 1, kCols);
    con.PrintAt(row, 2, text);
    con.ApplyReportNormal();
}

// The example in column 2, what it does from column 13.
void Example(Console& con, int row, const std::string& example, const std::string& meaning) {
    con.PrintAt(row, 2, example);
    con.PrintAt(row, 13, meaning);
}

void DrawHelp(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    const std::string code = st.InvCode(kFirstStock);
    con.SelectReportNormal();
    con.ApplyColoursWithBorder();
    con.Cls();
    Heading(con, 1, "TRANSACTION COMMANDS");
    Example(con, 2, code + "/B/100", "buy 100 shares of " + code);
    Example(con, 3, code + "/S/100", "sell 100 shares of " + code);
    Example(con, 4, code + "/B/A", "buy for cash + 19% of assets");
    Example(con, 5, code + "/S/A", "sell every share held");
    Example(con, 6, "F/A", "advice, for the fee shown");
    Example(con, 7, "R/O", "who controls each stock");
    Example(con, 8, "BCT " + code, "bar chart of " + code + "'s prices");
    Example(con, 9, "SPE/B/50", "$50,000 in the special");
    Example(con, 10, "IRA/B/500", "500 " + st.InvCode(kMoneyMarket) + " shares into IRA");
    Example(con, 11, "IRA/S/500", "out of IRA (QTR 4 only)");
    Example(con, 12, "$", "give cash to a trader");
    Example(con, 13, "* or !", "price news off or on");
    Example(con, 14, "ENTER", "end of the turn");
    con.PrintAt(15, 2, "Amounts of money are in $000.");

    Heading(con, 17, "COSTS");
    con.PrintAt(18, 2, "commission: 1.5% on each buy and sale");
    con.PrintAt(19, 2, st.InvCode(kResidentialRealEstate) + " lots: 1000 shares, " + st.InvCode(kCommercialRealEstate) +
                           ": 2500");
    con.PrintAt(20, 2, "credit line: a fifth of total assets");
    con.PrintAt(21, 2, "interest on debt: 4% a quarter");

    Heading(con, 22, "INVESTORS GUIDE");
    const std::vector<std::string> path = BreakPath(game.guidePath, kPathWidth);
    // Further rows of a long path are dropped, since row 25 holds the key prompt.
    for (int i = 0; i < std::min(kPathRows, static_cast<int>(path.size())); ++i)
        con.PrintAt(23 + i, 2, path[static_cast<std::size_t>(i)]);
    con.PrintAt(25, 9, "PRESS ANY KEY TO RETURN");
}

}  // namespace

// Other spellings such as "Help" do not match.
bool IsHelpWord(std::string_view text) { return text == "?" || text == "help" || text == "HELP"; }

// Joined together, the rows give the path again. At width 10, "/home/guides/a.txt" becomes
// "/home/", "guides/" and "a.txt".
std::vector<std::string> BreakPath(std::string_view path, std::size_t width) {
    std::vector<std::string> rows;
    while (path.size() > width) {
        // Searching from width - 1 keeps the slash itself inside the row.
        const std::size_t slash = path.rfind('/', width - 1);
        // A slash at the very start would leave a row holding nothing else, so that case is cut at
        // full width, like a piece without a slash.
        const std::size_t cut = slash == std::string_view::npos || slash == 0 ? width : slash + 1;
        rows.emplace_back(path.substr(0, cut));
        path.remove_prefix(cut);
    }
    if (!path.empty()) rows.emplace_back(path);
    return rows;
}

Outcome HelpCommand(Game& game, int, const Command&) {
    const Console::Snapshot statement = game.con.Save();
    DrawHelp(game);
    PressAnyKey(game.con);
    game.con.Restore(statement);
    return GoOn(TurnEntry::Prompt);
}

}  // namespace quandril
