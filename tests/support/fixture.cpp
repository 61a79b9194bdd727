/*
 * Builds the tests' reference data as file text and puts a game straight into play with it. The
 * text goes through the game's own loader, then the monitor scheme and the traders are set, so a
 * test can start the driver at a chosen step without the start-up screens.
 */
#include "support/fixture.h"

#include "core/number_text.h"

namespace quandril::test {

std::string Num(float v) {
    // NumberText may put a blank before the digits; it is dropped so that a field follows its
    // comma directly.
    std::string t = NumberText(v);
    return t[0] == ' ' ? t.substr(1) : t;
}

std::string TestReference::Text() const {
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\r\n"; };
    auto q = [](const std::string& s) { return "\"" + s + "\""; };
    for (const auto& i : inv)
        line(q(i.code) + "," + q(i.alt) + "," + q(i.type) + "," + Num(i.price) + "," + Num(i.prevPrice) + "," +
             Num(i.spread) + "," + Num(i.min) + "," + Num(i.swing) + "," + Num(i.drift));
    line(Num(prevStockAvg) + "," + Num(prevRealEstateAvg) + "," + Num(prevMetalsAvg) + "," + Num(adviceFee));
    for (const auto& s : specials) line(q(s));
    for (float v : controlMin) line(Num(v));
    for (float v : taxBase) line(Num(v));
    for (const auto& e : events) line(q(e));
    for (float v : chartColours) line(Num(v));
    return out;
}

void SetUpPlayingTraders(Game& game, int count, bool colour) {
    // A state that already has its first investment code keeps its data, so figures a test loaded
    // beforehand survive.
    if (game.st.InvCode(1).empty()) LoadReferenceData(game.st, TestReference{}.Text());
    if (colour) game.con.SchemeColourNormal(); else game.con.SchemeMonoNormal();
    game.st.TraderCount = count;
    for (int t = 1; t <= count; ++t) {
        game.st.Cash(t) = 1000;
        game.st.TotalAssets(t) = 1000;
        game.st.TraderInitials(t) = std::string(1, static_cast<char>('A' + t - 1)) + "X";
        game.st.TraderName(t) = "TRADER " + std::to_string(t);
    }
}

void GameTest::SetUpTraders(int count, bool colour) {
    SetUpPlayingTraders(game, count, colour);
    game.armed = Handler::DiskNotReady;
}

void GameTest::RunUntilKeysEnd(Step from) {
    try {
        // Running out of keys ends the driver by exception, which is the expected end here.
        RunFrom(game, from);
    } catch (const ScriptEnded&) {
    }
}

}  // namespace quandril::test
