#include "app/play.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "app/computer_traders.h"
#include "app/driver.h"
#include "computer/computer_keys.h"
#include "data/save_file_format.h"
#include "platform/portable/game_speed.h"

namespace quandril {

namespace {

// The game's clock, which hears of the end of the game: the final screen
// holds for good, the moment to enter the results.
class GameEndClock final : public Clock {
public:
    GameEndClock(Clock& inner, std::function<void()> atEnd) : inner_(inner), atEnd_(std::move(atEnd)) {}
    std::int64_t nowMs() override { return inner_.nowMs(); }
    void sleepUntilMs(std::int64_t when) override { inner_.sleepUntilMs(when); }
    [[noreturn]] void holdForever() override {
        if (atEnd_) {
            auto atEnd = std::move(atEnd_);
            atEnd_ = nullptr;
            atEnd();
        }
        for (;;) inner_.holdForever();
    }

private:
    Clock& inner_;
    std::function<void()> atEnd_;
};

// Shows the state with each frame to the watcher before the display.
class WatchedDisplay final : public Display {
public:
    WatchedDisplay(Display& inner, const Game* const& game, const std::function<void(const GameState&, const Frame&)>& watch)
        : inner_(inner), game_(game), watch_(watch) {}
    void present(const Frame& frame) override {
        if (watch_ && game_) watch_(game_->st, frame);
        inner_.present(frame);
    }

private:
    Display& inner_;
    const Game* const& game_;
    const std::function<void(const GameState&, const Frame&)>& watch_;
};

}  // namespace

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return "1970-01-01";
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", local);
    return buf;
}

std::vector<ScoreEntry> FinalResults(const GameState& st, const std::string& date) {
    std::vector<ScoreEntry> results;
    const int traders = st.TraderCount;
    for (int t = 1; t <= traders; ++t) {
        ScoreEntry e;
        // Thousands of dollars, IRA cashed in by the final evaluation.
        e.dollars = std::llround(static_cast<double>(st.TotalAssets(t)) * 1000.0);
        e.name = PlainName(st, t);
        e.initials = st.TraderInitials(t);
        e.computer = IsComputerTrader(st, t);
        e.date = date;
        e.traders = traders;
        results.push_back(std::move(e));
    }
    return results;
}

void Play(Platform& platform, const PlayOptions& options) {
    const Game* game = nullptr;
    WatchedDisplay watched(platform.display, game, options.watch);
    computer::ScreenWatcher screen(watched);
    // At its own pace the game has the platform's clock and speaker as they are.
    std::optional<FasterClock> fasterClock;
    std::optional<FasterSpeaker> fasterSpeaker;
    if (options.speed != 1.0) {
        fasterClock.emplace(platform.clock, options.speed);
        fasterSpeaker.emplace(platform.speaker, *fasterClock, options.speed);
    }
    Clock& paced = fasterClock ? static_cast<Clock&>(*fasterClock) : platform.clock;
    Speaker& speaker = fasterSpeaker ? static_cast<Speaker&>(*fasterSpeaker) : platform.speaker;
    Clock& clock = options.around ? options.around->GameClock(paced) : paced;
    // On the game's clock the computer traders type as much faster as the rest.
    // A stand-in is a computer at a person's turn: the same keyboard.
    const auto who = [&game, &options] {
        if (!game) return computer::kPersonAtKeyboard;
        const int at = AtKeyboard(game->st);
        const int t = game->st.TurnOf;
        if (at == computer::kPersonAtKeyboard && options.standIn && t >= 1 && t <= game->st.TraderCount &&
            options.standIn(t))
            return t;
        return at;
    };
    computer::ComputerKeys computerKeys(platform.keys, clock, screen, who, [&game, &options](int t) {
        if (!game) return ComputerLevel::Normal;
        return IsComputerTrader(game->st, t) ? ComputerLevelOf(game->st, t) : options.standInLevel;
    });
    Keys& keys = options.around ? options.around->GameKeys(computerKeys, platform.keys, paced) : computerKeys;

    GameEndClock endClock(clock, [&] {
        if (!game || !game->st.GameEnded) return;
        bool recorded = false;
        if (options.scores && !(options.around && options.around->Replaying())) {
            const std::string problem =
                options.scores->Record(FinalResults(game->st, options.today ? options.today() : ""));
            if (!problem.empty() && options.scoresProblem) options.scoresProblem(problem);
            recorded = problem.empty();
        }
        if (options.atEnd) options.atEnd(game->st, recorded);
    });

    Files& files = options.around ? options.around->GameFiles(platform.files) : platform.files;
    Platform played{screen, keys, speaker, platform.random, endClock, files};
    Game playing(played);
    playing.guidePath = options.guidePath;
    playing.colourAnswer = options.colour;
    playing.continuationAnswer = options.continuation;
    playing.peopleAnswer = options.people;
    playing.st.ComputerTraders = options.computers;
    game = &playing;
    RunFrom(playing, Step::TitleScreen, [&options](const Game& g, Step step) {
        if (step != Step::ContinueOrSave || !options.savePoint) return;
        // In the last year the prompt leads to the final evaluation: "S" saves nothing there.
        options.savePoint(g.st.Year == 16.0f ? std::string() : WriteSaveFile(g.st));
    });
}

}  // namespace quandril
