#include "cycle/special_offer.h"

#include "console/sounds.h"
#include "core/screen_layout.h"
#include "rules/special.h"

namespace quandril {

void ShowSpecialOutcome(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    const bool open = SpecialOfferOpen(st);
    if (open) con.SelectOutcomeColours(st.SpecialReturn > 1.0f, st.SpecialReturn < kBadOutcomeBelow);
    con.ApplyColours();
    if (open) {
        con.PrintAt(2, 10, "SPE RETURNED   ");
        con.PrintNumber(SpecialReturnPct(st));
        con.Print("%");
        con.EndLine();
        con.SelectReportNormal();
    }
}

void PlayOutcomeTunes(Game& game) {
    const GameState& st = game.st;
    if (!SpecialOfferOpen(st)) return;
    // The board is on the screen while the tune plays.
    if (st.SpecialReturn > kGoodOutcomeAbove) {
        game.con.Present();
        PlayGoodNewsTune(game.con.speaker());
    }
    if (st.SpecialReturn < kBadOutcomeBelow) {
        game.con.Present();
        PlayBadNewsTune(game.con.speaker());
    }
}

void ShowSpecialOffer(Game& game) {
    Console& con = game.con;
    const int kind = SpecialOfferKind(game.st);
    if (kind == 0) return;
    con.SelectOfferColours();
    con.ApplyColours();
    con.PrintAt(layout::kEventRow, 1, "SPEC INV OPPORTUNITY: ");
    con.Print(game.st.SpecialName(kind));
    con.EndLine();
    // Whatever follows on this screen (the closing line or the prompt) is
    // written in the normal colours again.
    con.ApplyReportNormal();
}

void OfferSpecial(Game& game) {
    RollSpecialOffer(game.st, game.random());
    ShowSpecialOffer(game);
}

}  // namespace quandril
