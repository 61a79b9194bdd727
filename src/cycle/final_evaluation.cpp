/*
 * Ends the game with a news text: a lone trader is measured against the objective, several against
 * each other. The accounts are settled first, and the step returned leads on to the final summary.
 */
#include "cycle/final_evaluation.h"

#include "console/news.h"
#include "console/sounds.h"
#include "rules/final_ranking.h"

namespace quandril {

namespace {

void AnnounceLoneTrader(Console& con, float total) {
    if (MetObjective(total)) {
        con.SetNews(con.BlankLine + ".............congratulations you have used your investment savvy" +
                    " to meet your $10 million objective...........good job............");
        PlayGoodNewsTune(con.speaker());
        DrawNewsScreen(con);
        return;
    }
    con.SetNews(con.BlankLine + ".......you have not met your investment objective of increasing");
    PlayBadNewsTune(con.speaker());
    DrawNewsScreen(con);
    // Character 96 is the backquote, which opens the quotation that the apostrophe after "luck"
    // closes. This half of the sentence is appended only once the news screen is drawn with the
    // first half.
    con.AppendNews(std::string(" your assets to $10 million......too bad......better ") + static_cast<char>(96) +
                   "luck' next time" + "................");
    ShowNews(con);
}

void AnnounceWinner(Console& con, const std::string& name) {
    con.SetNews(con.BlankLine + "........congratulations..... " + name + " .. has used their investment savvy");
    DrawNewsScreen(con);
    con.AppendNews(std::string(" to increase their assets more than the other investors.......") +
                       "good job.................");
    ShowNews(con);
}

}  // namespace

Step FinalEvaluation(Game& game) {
    GameState& st = game.st;
    Console& con = game.con;
    // Has to come before TotalAssets is read below, so that the verdict rests on the settled
    // accounts. The number it returns picks the winner's name and goes unused with one trader.
    const int best = SettleFinalAccounts(st);
    if (st.TraderCount == 1) AnnounceLoneTrader(con, st.TotalAssets(1));
    else AnnounceWinner(con, st.TraderName(best));
    con.ApplyReportNormal();
    return Step::FinalSummary;
}

}  // namespace quandril
