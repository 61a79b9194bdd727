// A recording as --replay reads it: either refused, with a message that
// shows what it quotes, or played through the real game on the headless
// platform, as fast as the screens draw and at a pace, until its keys run
// out. Its times must neither overflow the game's clock nor stop it.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/play.h"
#include "app/recorded_play.h"
#include "cycle/startup.h"
#include "fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/portable/key_recording.h"
#include "platform/portable/seeded_random.h"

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

// Computer traders that play on their own after the recording would play a
// whole game: a replay is followed only so far.
constexpr long kMostFrames = 3000;
struct EnoughFrames {};

class BoundedDisplay final : public Display {
public:
    void present(const Frame&) override {
        if (++presents_ > kMostFrames) throw EnoughFrames{};
    }

private:
    long presents_ = 0;
};

void Replay(const Recording& recording, double speed) {
    Headless h;
    h.files.files["QUANDAT1.DAT"] = ReferenceData();
    SeededRandom random(recording.seed);
    BoundedDisplay display;
    Platform platform{display, h.keys, h.speaker, random, h.clock, h.files};
    PlayOptions options;
    TakeRecordedGame(recording, options);
    RecordedPlay recorded(&recording, speed, nullptr);
    options.around = &recorded;
    try {
        Play(platform, options);
    } catch (const ScriptEnded&) {  // the recording is over and no person types
    } catch (const GameHeld&) {     // the game ended within the recording
    } catch (const StartupFailure&) {
    } catch (const EnoughFrames&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto recording = ParseRecording(text, problem);
    if (!recording) {
        fuzz::Expect(!problem.empty() && fuzz::Shown(problem), "the refusal: " + VisibleText(problem));
        return 0;
    }
    // As fast as the screens draw, and at a pace: the fastest --replay-speed
    // takes, so that a day between two keys passes in a few steps.
    for (const double speed : {0.0, 1e6}) Replay(*recording, speed);
    return 0;
}
