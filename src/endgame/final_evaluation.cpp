/*
 * Ends play by adding each playing trader's IRA value to their cash and total assets and then
 * judging the totals: a lone trader against a fixed objective, several against each other. A total
 * counts only once its IRA is in it, so each trader is cashed in just before being compared. The
 * verdict goes out as news through the console, and the step returned leads on to the final
 * summary.
 */
#include "endgame/final_evaluation.h"

#include "console/news.h"
#include "console/sounds.h"
#include "statement/statement.h"

namespace quandril {

namespace {

constexpr float kObjective = 10000.0f;  // thousands of dollars: $10 million

// The IRA is paid out into the account; the holding itself stays.
void CashInIra(GameState& st, int t) {
    // Taken once, before either balance changes, so that both rise by the same amount.
    const float value = IraValue(st, t);
    st.Cash(t) += value;
    st.TotalAssets(t) += value;
}

void AnnounceLoneTrader(Console& con, float total) {
    // Meeting the objective exactly is not enough: 10000.5 is congratulated, 10000 is not.
    if (total > kObjective) {
        con.NewsMessage = con.BlankLine + ".............congratulations you have used your investment savvy" +
                          " to meet your $10 million objective...........good job............";
        PlayGoodNewsTune(con.speaker());
        DrawNewsScreen(con);
        return;
    }
    con.NewsMessage = con.BlankLine + ".......you have not met your investment objective of increasing";
    PlayBadNewsTune(con.speaker());
    DrawNewsScreen(con);
    // Appended after the first half has been drawn, so the text already shown stays the start of
    // the message.
    con.NewsMessage += std::string(" your assets to $10 million......too bad......better ") + static_cast<char>(96) +
                       "luck' next time" + "................";
    ShowNews(con);
}

void AnnounceWinner(Console& con, const std::string& name) {
    con.NewsMessage = con.BlankLine + "........congratulations..... " + name + " .. has used their investment savvy";
    DrawNewsScreen(con);
    con.NewsMessage += std::string(" to increase their assets more than the other investors.......") +
                       "good job.................";
    ShowNews(con);
}

}  // namespace

Step FinalEvaluation(Game& game) {
    GameState& st = game.st;
    Console& con = game.con;
    st.GameEnded = 1.0f;

    CashInIra(st, 1);
    int best = 1;
    float bestTotal = st.TotalAssets(1);
    const int traders = static_cast<int>(st.TraderCount);
    if (traders == 1) {
        AnnounceLoneTrader(con, bestTotal);
    } else {
        for (int t = 2; t <= traders; ++t) {
            CashInIra(st, t);
            // Only a strictly greater total wins: of equals, the first named.
            if (st.TotalAssets(t) > bestTotal) {
                // With totals 900, 1200 and 1200, trader 2 takes the lead and trader 3 leaves it
                // there.
                best = t;
                bestTotal = st.TotalAssets(t);
            }
        }
        AnnounceWinner(con, st.TraderName(best));
    }

    con.ApplyReportNormal();
    return Step::FinalSummary;
}

}  // namespace quandril
