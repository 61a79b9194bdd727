// Anything typed from a trader's turn on: commands, answers and garbage
// through the real key decoder into the real game on the headless
// platform, from the turns through the quarters that follow. After every
// key the game's invariants hold.
//
// Input: byte 0 picks the traders (1-4), the monitor and whether saves
// fail; byte 1 the year and quarter; byte 2 the market's seed; the rest is
// what the terminal sends.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/driver.h"
#include "data/reference_data.h"
#include "fuzz_check.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/key_decoder.h"
#include "rules/new_game.h"
#include "support/game_invariants.h"

using namespace quandril;

namespace {

const std::string& ReferenceData() {
    static const std::string bytes = [] {
        std::ifstream in(QUANDRIL_FUZZ_DATA, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().empty()) fuzz::Broken("no reference data at " QUANDRIL_FUZZ_DATA);
        return s.str();
    }();
    return bytes;
}

void CheckInvariants(const GameState& st, long key) {
    const std::string broken = test::BrokenInvariant(st);
    if (!broken.empty()) fuzz::Broken("at key " + std::to_string(key) + ": " + broken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    Headless h;
    SeededRandom random(data[2]);
    Platform platform{h.display, h.keys, h.speaker, random, h.clock, h.files};
    Game game(platform);
    GameState& st = game.st;
    LoadReferenceData(st, ReferenceData());

    const int traders = (data[0] & 3) + 1;
    if (data[0] & 4) game.con.SchemeColourNormal(); else game.con.SchemeMonoNormal();
    h.files.failWrites = (data[0] & 8) != 0;
    OpenAccounts(st, traders);
    for (int t = 1; t <= traders; ++t) {
        st.TraderInitials(t) = std::string(1, static_cast<char>('A' + t - 1)) + "X";
        st.TraderName(t) = "TRADER " + std::to_string(t);
    }
    st.Year = static_cast<float>(1 + data[1] % 15);
    st.Quarter = static_cast<float>(1 + (data[1] / 15) % 4);
    game.armed = Handler::DiskNotReady;
    game.con.SelectReportNormal();
    game.con.ApplyColoursWithBorder();

    KeyDecoder decoder;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    decoder.expire();
    for (int k; (k = decoder.next()) != kNoKey;) h.keys.Press(k);

    h.keys.onRead = [&] { CheckInvariants(st, h.keys.reads); };
    try {
        RunFrom(game, Step::RunTraderTurns);
    } catch (const ScriptEnded&) {
    } catch (const GameHeld&) {
    }
    CheckInvariants(st, h.keys.reads);
    return 0;
}
