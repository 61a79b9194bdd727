#include "cycle/special_offer.h"

#include <cmath>

#include "console/sounds.h"
#include "rules/traders_playing.h"

namespace quandril {

namespace {

constexpr float kOfferChance = 0.25f;
constexpr float kGoodTuneAbove = 1.2f;

bool OfferOpen(const GameState& st) { return st.SpecialKind > 0.0f; }

}  // namespace

void ShowSpecialOutcome(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    if (con.ColourMonitor == 1 && OfferOpen(st)) {
        if (st.SpecialReturn < 1.0f) con.SchemeRed();
        if (st.SpecialReturn > 1.0f) con.SchemeGreen();
    }
    con.ApplyColours();
    if (OfferOpen(st)) {
        con.Locate(2, 10, false);
        con.Print("SPE RETURNED   ");
        con.PrintNumber(std::floor(st.SpecialReturn * 100.0f - 100.0f));
        con.Print("%");
        con.EndLine();
        con.SelectReportNormal();
    }
}

void PlayOutcomeTunes(Game& game) {
    const GameState& st = game.st;
    if (!OfferOpen(st)) return;
    // The board is on the screen while the tune plays.
    if (st.SpecialReturn > kGoodTuneAbove) {
        game.con.Present();
        PlayGoodNewsTune(game.con.speaker());
    }
    if (st.SpecialReturn < 1.0f) {
        game.con.Present();
        PlayBadNewsTune(game.con.speaker());
    }
}

void ShowSpecialOffer(Game& game) {
    Console& con = game.con;
    const int kind = static_cast<int>(game.st.SpecialKind);
    if (kind < 1 || kind > kSpecialKinds) return;
    if (con.ColourMonitor == 1) con.SchemeGreen(); else con.SchemeMonoNormal();
    con.ApplyColours();
    con.Locate(22, 1, false);
    con.Print("SPEC INV OPPORTUNITY: ");
    con.Print(game.st.SpecialName(kind));
    con.EndLine();
    // Whatever follows on this screen (the closing line or the prompt) is
    // written in the normal colours again.
    con.ApplyReportNormal();
}

void OfferSpecial(Game& game) {
    GameState& st = game.st;
    st.SpecialKind = 0.0f;
    if (game.random().draw() <= kOfferChance) {
        st.SpecialKind = std::floor(game.random().draw() * 4.0f + 1.0f);
        ShowSpecialOffer(game);
    }
}

void ResolveSpecial(Game& game) {
    GameState& st = game.st;
    const float k = st.SpecialKind;
    st.SpecialReturn = game.random().draw() * (6.0f - k) + k * 0.25f - 0.25f;
    if (game.random().draw() < (5.5f - k) / 10.0f) st.SpecialReturn = 0.0f;
    for (int t = 1; t <= TradersPlaying(st); ++t)
        st.Cash(t) += std::floor(st.SpecialStake(t) * st.SpecialReturn + 0.5f);
}

}  // namespace quandril
