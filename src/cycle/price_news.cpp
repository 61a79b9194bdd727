#include "cycle/price_news.h"

#include <cmath>

#include "console/news.h"
#include "core/number_text.h"

namespace quandril {

void ShowPriceNews(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;

    con.NewsMessage = std::string(28, ' ') + "........price changes for leading investments.......";
    // The report names the quarter about to start.
    float year = st.Year;
    float quarter = st.Quarter + 1.0f;
    if (quarter > 4.0f) {
        quarter = 1.0f;
        year += 1.0f;
    }
    con.NewsMessage += "..YEAR" + NumberText(year) + "..QTR" + NumberText(quarter) + ".........";
    DrawNewsScreen(con);

    for (int k = 1; k <= kInvestments; ++k)
        con.NewsMessage += st.InvCode(k) + "..$" + NumberText(st.Price(k) - st.PrevPrice(k)) + "....";
    ShowNews(con);

    const int kind = static_cast<int>(st.SpecialKind);
    if (kind >= 1 && kind <= kSpecialKinds) {
        con.NewsMessage += "...." + st.SpecialName(kind) + "...returned..." +
                           NumberText(std::floor(st.SpecialReturn * 100.0f - 100.0f)) + "%.....";
    }
    con.NewsMessage += "....end of report..........";
    ShowNews(con);
}

}  // namespace quandril
