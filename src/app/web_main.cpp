// The game in a browser page.
#include <exception>
#include <string>

#include "app/run_game.h"
#include "platform/portable/seeded_random.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace {
std::uint64_t BrowserSeed() {
    const std::uint64_t high = quandril_host_seed_word();
    return (high << 32) | quandril_host_seed_word();
}
}  // namespace

int main() {
    using namespace quandril;
    WebDisplay display;
    WebKeys keys;
    WebSpeaker speaker;
    SeededRandom random(BrowserSeed());
    WebClock clock;
    WebFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
    try {
        // The guide is a page beside the game's, linked below the screen.
        RunGame(platform, "guide.html, linked below the game");
    } catch (const StartupFailure& e) {
        quandril_host_failure(e.what());
        return 1;
    } catch (const std::exception& e) {
        quandril_host_failure((std::string("The game stopped: ") + e.what()).c_str());
        return 1;
    }
    return 0;
}
