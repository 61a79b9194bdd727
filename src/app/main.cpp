// The terminal program: options, the real platform, and the way out that
// always leaves the terminal as it was found.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_game.h"
#include "core/visible_text.h"
#include "platform/sound/native_speaker.h"
#include "platform/terminal/posix_clock.h"
#include "platform/terminal/posix_files.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_renderer.h"

namespace {

void OnUncaughtException() {
    quandril::RestoreTerminalNow();
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
        std::cerr << "quandril: internal error\n";
    } catch (const std::exception& e) {
        std::cerr << "quandril: internal error: " << quandril::VisibleText(e.what()) << '\n';
    } catch (...) {
        std::cerr << "quandril: internal error\n";
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quandril;

    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "quandril: " << VisibleText(parsed.error) << "\n\n" << UsageText();
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << VersionText();
        return 0;
    }
    // Before any escape is written: never hang on a pipe or fill a file with escapes.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::cerr << "quandril: standard input and output must be a terminal\n";
        return 2;
    }

    // The speaker first: an audio library that talks on stderr does it
    // before the game screen is up.
    std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(options.mute);
    SeededRandom random = options.seed ? SeededRandom(*options.seed) : SeededRandom();
    PosixFiles files;

    PosixTerminal terminal;
    std::set_terminate(OnUncaughtException);
    std::atexit([] { RestoreTerminalNow(); });
    try {
        terminal.start();
    } catch (const std::exception& e) {
        terminal.restore();
        std::cerr << "quandril: " << VisibleText(e.what()) << '\n';
        return 2;
    }

    TerminalDisplay display(terminal, RenderOptionsFrom(std::getenv("COLORTERM"), std::getenv("LC_ALL"),
                                                        std::getenv("LC_CTYPE"), std::getenv("LANG")));
    TerminalKeys keys(terminal);
    PosixClock clock(terminal);
    Platform platform{display, keys, *speaker, random, clock, files};

    try {
        RunGame(platform, InstalledGuidePath());
    } catch (const StartupFailure& e) {
        terminal.restore();
        std::cerr << "quandril: " << VisibleText(e.what()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        terminal.restore();
        std::cerr << "quandril: internal error: " << VisibleText(e.what()) << '\n';
        return 1;
    }
    terminal.restore();
    return 0;
}
