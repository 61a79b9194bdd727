// The game in a browser page.
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/companion_panel.h"
#include "app/play.h"
#include "cycle/startup.h"
#include "core/visible_text.h"
#include "platform/portable/seeded_random.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace {
// The page shows the panel in as many columns as the screen has.
constexpr int kWebPanelCols = quandril::kCols;

std::uint64_t BrowserSeed() {
    const std::uint64_t high = quandril_host_seed_word();
    return (high << 32) | quandril_host_seed_word();
}

// The page's ?computer= read as --computer reads it; none when it is not one.
std::vector<quandril::ComputerLevel> HostComputerTraders() {
    char* text = quandril_host_computer_traders();
    const std::string levels = text ? text : "";
    std::free(text);
    return quandril::ParseComputerLevels(levels).value_or(std::vector<quandril::ComputerLevel>{});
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
    WebScores scores(files);
    PlayOptions options;
    options.computers = HostComputerTraders();
    options.speed = quandril_host_speed();
    options.scores = &scores;
    options.today = LocalDate;
    options.scoresProblem = [](const std::string& problem) { WriteVisible(Stream::Error, "quandril: " + problem + "\n"); };
    // The panel as the game goes; a page leaves the game by closing, so
    // no key to leave it is named.
    CompanionPanel panel;
    std::vector<CellRow> panelShown;
    options.watch = [&panel, &panelShown](const GameState& st, const Frame& frame) {
        panel.Observe(st, frame);
        std::vector<CellRow> rows = panel.Rows(kWebPanelCols, kRows, "");
        if (rows == panelShown) return;
        panelShown = std::move(rows);
        PresentPanel(panelShown, kWebPanelCols);
    };
    try {
        Play(platform, options);
    } catch (const StartupFailure& e) {
        quandril_host_failure(e.what());
        return 1;
    } catch (const std::exception& e) {
        quandril_host_failure((std::string("The game stopped: ") + e.what()).c_str());
        return 1;
    }
    return 0;
}
