// The terminal program: options, the real platform, and the way out that
// always leaves the terminal as it was found.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/run_game.h"
#include "core/visible_text.h"
#include "platform/sound/native_speaker.h"
#include "platform/terminal/posix_clock.h"
#include "platform/terminal/posix_files.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/terminal/program_files.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminal_type.h"

namespace {

// The standard streams through stdio: iostreams would cost every start
// their set-up, locale and all, before the first line is written.
void Put(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

void OnUncaughtException() {
    quandril::RestoreTerminalNow();
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
        Put(stderr, "quandril: internal error\n");
    } catch (const std::exception& e) {
        Put(stderr, "quandril: internal error: " + quandril::VisibleText(e.what()) + '\n');
    } catch (...) {
        Put(stderr, "quandril: internal error\n");
    }
    std::abort();
}

// The usage text with the paths of this program's own files.
std::string Usage() {
    const quandril::ProgramFiles files = quandril::LocateProgramFiles(quandril::ProgramDirectory());
    const std::string name = "QUANDAT1.DAT";
    std::string data = files.dataDirs.empty() ? name : quandril::JoinPath(files.dataDirs.back(), name);
    for (const std::string& dir : files.dataDirs) {
        const std::string path = quandril::JoinPath(dir, name);
        if (::access(path.c_str(), R_OK) == 0) {
            data = path;
            break;
        }
    }
    return quandril::UsageText(data, files.guide);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quandril;

    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        Put(stderr, "quandril: " + VisibleText(parsed.error) + "\n\n" + Usage());
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        Put(stdout, Usage());
        return 0;
    }
    if (options.version) {
        Put(stdout, VersionText());
        return 0;
    }
    // Before any escape is written: never hang on a pipe or fill a file with escapes.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        Put(stderr, "quandril: standard input and output must be a terminal\n");
        return 2;
    }
    if (const std::string refusal = TerminalRefusal(std::getenv("TERM")); !refusal.empty()) {
        Put(stderr, "quandril: " + refusal + '\n');
        return 2;
    }

    SeededRandom random = options.seed ? SeededRandom(*options.seed) : SeededRandom();
    PosixFiles files;

    PosixTerminal terminal;
    std::set_terminate(OnUncaughtException);
    std::atexit([] { RestoreTerminalNow(); });
    try {
        terminal.start();
    } catch (const std::exception& e) {
        terminal.restore();
        Put(stderr, "quandril: " + VisibleText(e.what()) + '\n');
        return 2;
    }

    TerminalDisplay display(terminal, RenderOptionsFrom(std::getenv("COLORTERM"), std::getenv("LC_ALL"),
                                                        std::getenv("LC_CTYPE"), std::getenv("LANG")));
    TerminalKeys keys(terminal);
    PosixClock clock(terminal);
    // Nothing of the sound library is loaded before the first sound.
    std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(options.mute, &clock);
    Platform platform{display, keys, *speaker, random, clock, files};

    try {
        RunGame(platform, LocateProgramFiles(ProgramDirectory()).guide,
                ColourAnswerFrom(options, std::getenv("NO_COLOR")));
    } catch (const StartupFailure& e) {
        terminal.restore();
        Put(stderr, "quandril: " + VisibleText(e.what()) + '\n');
        return 1;
    } catch (const std::exception& e) {
        terminal.restore();
        Put(stderr, "quandril: internal error: " + VisibleText(e.what()) + '\n');
        return 1;
    }
    terminal.restore();
    return 0;
}
