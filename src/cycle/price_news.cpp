/*
 * Builds the ticker text in pieces and shows it in two runs: the title with the price changes,
 * then the special investment's result, if there is one, and the end line.
 */
#include "cycle/price_news.h"

#include "console/news.h"
#include "core/number_text.h"
#include "rules/calendar.h"
#include "rules/special.h"

namespace quandril {

void ShowPriceNews(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;

    con.SetNews(std::string(28, ' ') + "........price changes for leading investments.......");
    // The report names the quarter about to start.
    const QuarterDate next = NextQuarter({st.Year, st.Quarter});
    con.AppendNews("..YEAR" + NumberText(next.year) + "..QTR" + NumberText(next.quarter) + ".........");
    DrawNewsScreen(con);

    // MoveInvestment kept the old price in PrevPrice, so a move from 50 to 53 shows as 3 and a
    // fall as a negative number.
    for (int k = 1; k <= kInvestments; ++k)
        con.AppendNews(st.InvCode(k) + "..$" + NumberText(st.Price(k) - st.PrevPrice(k)) + "....");
    ShowNews(con);

    if (const int kind = SpecialOfferKind(st)) {
        con.AppendNews("...." + st.SpecialName(kind) + "...returned..." + NumberText(SpecialReturnPct(st)) + "%.....");
    }
    con.AppendNews("....end of report..........");
    ShowNews(con);
}

}  // namespace quandril
