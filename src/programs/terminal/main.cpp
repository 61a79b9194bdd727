// The terminal program: options, the real platform, and the way out that
// always leaves the terminal as it was found.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "programs/terminal/options.h"
#include "app/companion_panel.h"
#include "app/game_account.h"
#include "app/play.h"
#include "app/recorded_play.h"
#include "cycle/startup.h"
#include "programs/terminal/terminal_play.h"
#include "core/visible_text.h"
#include "platform/sound/native_speaker.h"
#include "platform/posix/cast_file.h"
#include "data/save_file_format.h"
#include "platform/posix/hangup_save.h"
#include "platform/terminal/posix_clock.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/after_restore.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/posix/program_files.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminal_type.h"

namespace {

void OnUncaughtException() {
    quandril::RestoreTerminalNow();
    try {
        if (auto e = std::current_exception()) std::rethrow_exception(e);
        quandril::WriteVisible(quandril::Stream::Error, "quandril: internal error\n");
    } catch (const std::exception& e) {
        quandril::WriteVisible(quandril::Stream::Error, "quandril: internal error: " + std::string(e.what()) + '\n');
    } catch (...) {
        quandril::WriteVisible(quandril::Stream::Error, "quandril: internal error\n");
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
    return quandril::UsageText(quandril::VisibleText(data), quandril::VisibleText(files.guide));
}


using namespace quandril;

// A failure told on standard error; the exit status.
int Fail(int status, std::string_view message) {
    WriteVisible(Stream::Error, "quandril: " + std::string(message) + '\n');
    return status;
}

// The options that answer without playing: usage, version, the scores.
std::optional<int> AnswerWithoutPlaying(const Options& options) {
    if (options.help) {
        WriteVisible(Stream::Output, Usage());
        return 0;
    }
    if (options.version) {
        WriteVisible(Stream::Output, VersionText());
        return 0;
    }
    if (options.scores) {
        std::string table, problem;
        const int status = PrintScores(table, problem);
        WriteVisible(Stream::Output, table);
        if (!problem.empty()) Fail(status, problem);
        return status;
    }
    return std::nullopt;
}

// Before any escape is written: never hang on a pipe or fill a file with
// escapes, and never draw on a terminal that cannot place the cursor.
std::optional<int> RefuseTerminal() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        WriteVisible(Stream::Error, "quandril: standard input and output must be a terminal\n");
        return 2;
    }
    if (const std::string refusal = TerminalRefusal(std::getenv("TERM")); !refusal.empty()) {
        WriteVisible(Stream::Error, "quandril: " + refusal + '\n');
        return 2;
    }
    return std::nullopt;
}

// The recording to replay and the one to make, with the game's seed.
struct Recordings {
    std::optional<Recording> replay;
    std::optional<std::uint64_t> seed;
    std::function<void(const std::string&)> record;
};

// A recording is refused before anything is drawn; one is made with the
// game's seed, so a random one is drawn here when none was given.
std::optional<int> OpenRecordings(const Options& options, ColourAnswer colour, Files& files, Recordings& out) {
    std::string error;
    out.seed = options.seed;
    if (options.replay) {
        out.replay = LoadRecording(*options.replay, files, error);
        if (!out.replay) return Fail(1, error);
        out.seed = out.replay->seed;
    }
    if (!options.record) return std::nullopt;
    std::string where;
    const auto reference = ShippedReferenceChecksum(files, where);
    if (!reference) return Fail(1, UnreadableReference(where));
    if (!out.seed) out.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) | std::random_device{}();
    out.record = OpenRecordingFile(*options.record, error);
    if (!out.record) return Fail(2, error);
    const char answered = colour == ColourAnswer::Colour ? 'Y' : colour == ColourAnswer::Mono ? 'N' : 0;
    out.record(RecordingHeader(*out.seed, *reference, out.replay ? out.replay->computers : options.computers,
                               out.replay ? out.replay->colour : answered,
                               out.replay ? out.replay->people : std::nullopt));
    return std::nullopt;
}

// The game on this terminal, left as it was found whatever happens.
int PlayOnTerminal(const Options& options, ColourAnswer colour, PosixFiles& files, Recordings& recordings) {
    SeededRandom random = recordings.seed ? SeededRandom(*recordings.seed) : SeededRandom();
    PosixTerminal terminal;
    // Refused before anything is drawn, as a recording is.
    std::unique_ptr<CastRecorder> cast;
    if (options.cast) {
        std::string error;
        const TerminalSize size = terminal.size();
        cast = CastRecorder::Open(*options.cast, size.cols, size.rows, error);
        if (!cast) return Fail(1, error);
    }
    std::set_terminate(OnUncaughtException);
    std::atexit([] { RestoreTerminalNow(); });
    try {
        terminal.start();
    } catch (const std::exception& e) {
        terminal.restore();
        return Fail(2, e.what());
    }

    TerminalDisplay display(terminal, RenderOptionsFrom(std::getenv("COLORTERM"), std::getenv("LC_ALL"),
                                                        std::getenv("LC_CTYPE"), std::getenv("LANG")));
    display.castTo(cast.get());
    TerminalKeys keys(terminal);
    PosixClock clock(terminal);
    // Nothing of the sound library is loaded before the first sound.
    std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(options.mute, &clock);
    Platform platform{display, keys, *speaker, random, clock, files};

    PlayOptions play;
    play.guidePath = LocateProgramFiles(ProgramDirectory()).guide;
    play.colour = colour;
    play.computers = options.computers;
    play.speed = options.speed.value_or(1.0);
    const Recording* replay = recordings.replay ? &*recordings.replay : nullptr;
    if (replay) TakeRecordedGame(*replay, play);
    RecordedPlay recorded(replay, options.replaySpeed.value_or(1.0), recordings.record);
    if (replay || recordings.record) play.around = &recorded;
    // Without a home it records nothing, and says so after the game.
    TerminalScores scores(ScoresPathFromEnvironment());
    play.scores = &scores;
    play.today = LocalDate;
    // A hangup or SIGTERM keeps the game as it stood at its last prompt.
    SetHangupSaveTarget(kSaveFileName);
    play.savePoint = KeepOnHangup;
    CompanionPanel panel;
    bool accounted = false;
    play.watch = [&](const GameState& st, const Frame& frame) {
        panel.Observe(st, frame);
        // Ready from the final evaluation on, whenever the game is left.
        if (st.GameEnded && !accounted) {
            accounted = true;
            PrintAfterRestore(GameAccount(st, panel.Journal().YearEnds(), {{}, "the results are not entered yet"}));
        }
    };
    play.atEnd = [&](const GameState& st, bool entered) {
        FamePlaces fame;
        if (entered) {
            fame = PlacesInScores(ScoresPathFromEnvironment(), FinalResults(st, LocalDate()));
        } else {
            fame.notEntered = replay ? "a replayed game is not entered again" : "the results were not kept";
        }
        PrintAfterRestore(GameAccount(st, panel.Journal().YearEnds(), fame));
        // The final screen holds until the player leaves it, with Ctrl-C.
        InterruptEndsWell();
    };
    display.setSurround([&panel, show = options.panel](TerminalSize size) { return panel.Around(size.rows, size.cols, show); });

    try {
        Play(platform, play);
    } catch (const StartupFailure& e) {
        terminal.restore();
        return Fail(1, e.what());
    } catch (const std::exception& e) {
        terminal.restore();
        return Fail(1, std::string("internal error: ") + e.what());
    }
    terminal.restore();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quandril;

    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        WriteVisible(Stream::Error, "quandril: " + parsed.error + "\n\n" + Usage());
        return 2;
    }
    const Options& options = *parsed.options;
    if (const auto status = AnswerWithoutPlaying(options)) return *status;
    if (const auto status = RefuseTerminal()) return *status;

    PosixFiles files;
    const ColourAnswer colour = ColourAnswerFrom(options, std::getenv("NO_COLOR"));
    Recordings recordings;
    if (const auto status = OpenRecordings(options, colour, files, recordings)) return *status;
    return PlayOnTerminal(options, colour, files, recordings);
}
