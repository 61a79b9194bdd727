#include "sim/game_runner.h"

#include <memory>

#include "app/driver.h"
#include "computer/computer_player.h"
#include "computer/screen.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "sim/bots.h"

namespace quandril::sim {

namespace {

using namespace computer;

// A game should end in well under this many answers; more means the bots
// and the game are going round in circles.
constexpr long kMaxAnswers = 200000;

// Keeps a reference to the frame the console presented instead of a copy:
// the console presents right before every wait, so at a key read the frame
// is exactly what the player sees.
class SimDisplay final : public Display {
public:
    void present(const Frame& frame) override { shown = &frame; }
    const Frame* shown = nullptr;
};

class SilentSpeaker final : public Speaker {
public:
    void tone(float, float) override {}
    void music(const std::string&) override {}
};

// The keyboard of the bots: when the game waits and nothing is left to
// type, look at the screen, recognise the prompt and type the answer.
class BotKeys final : public Keys {
public:
    BotKeys(SimDisplay& display, const GameSetup& setup, GameResult& result)
        : display_(display), setup_(setup), result_(result) {
        for (std::size_t i = 0; i < setup.bots.size(); ++i) {
            const int seat = static_cast<int>(i) + 1;
            players_.emplace_back(MakeBot(setup.bots[i], seat, setup.seed * 4 + i + 0x5eed));
        }
    }

    int read() override {
        if (next_ == pending_.size()) {
            pending_.clear();
            next_ = 0;
            Answer();
        }
        const int key = static_cast<unsigned char>(pending_[next_++]);
        ++result_.keys;
        if (setup_.recordKeys) Record(key);
        return key;
    }
    int poll() override { return kNoKey; }  // a bot never types ahead
    void flush() override {}

private:
    // Out of line, so that a key read saves no registers for a growing list.
    [[gnu::noinline]] void Record(int key) { result_.typed.push_back(key); }

    void Key(char c) {
        pending_ += c;
        if (setup_.onAnswer) setup_.onAnswer(*screen_, std::string(1, c));
    }
    void Line(const std::string& text) {
        pending_ += text;
        pending_ += '\r';  // Enter
        if (setup_.onAnswer) setup_.onAnswer(*screen_, text);
    }

    void Answer() {
        if (++result_.lines > kMaxAnswers) throw SimError("the game did not end after " + std::to_string(kMaxAnswers) + " answers");
        if (display_.shown == nullptr) throw SimError("the game waits for a key before showing anything");
        const ScreenText screen(*display_.shown);
        screen_ = &screen;
        const PromptAt at = Classify(screen);
        const int traders = static_cast<int>(players_.size());
        switch (at.prompt) {
            case Prompt::ColourQuestion: Key('n'); return;
            case Prompt::ContinuationQuestion: Key('n'); return;
            case Prompt::TraderCount: Line(std::to_string(traders)); return;
            case Prompt::Initials: Line(std::string("T").append(std::to_string(at.trader))); return;
            case Prompt::Name: Line(setup_.bots.at(static_cast<std::size_t>(at.trader - 1)) + " " + std::to_string(at.trader)); return;
            case Prompt::Transaction: {
                const std::string initials = StatementInitials(screen);
                const int seat = initials.size() == 2 && initials[0] == 'T' ? initials[1] - '0' : 0;
                if (seat < 1 || seat > traders) throw SimError("a statement of nobody's:\n" + screen.Dump());
                Type(players_[static_cast<std::size_t>(seat - 1)].AnswerTo(screen, at.prompt), screen);
                return;
            }
            case Prompt::PressToContinue:
            case Prompt::ContinueOrSave:
            case Prompt::TransferWho:
            case Prompt::TransferAmount: Type(PlainAnswer(at.prompt), screen); return;
            case Prompt::Unknown: break;
        }
        throw SimError("no bot knows what to type here:\n" + screen.Dump());
    }

    void Type(const std::optional<computer::Answer>& answer, const ScreenText& screen) {
        if (!answer) throw SimError("no bot knows what to type here:\n" + screen.Dump());
        if (answer->enter) Line(answer->keys);
        else for (char c : answer->keys) Key(c);
    }

    SimDisplay& display_;
    const GameSetup& setup_;
    GameResult& result_;
    std::vector<ComputerPlayer> players_;
    // The keys of the last answer, typed from next_ on: one buffer reused
    // for every answer, where a queue would allocate.
    std::string pending_;
    std::size_t next_ = 0;
    const ScreenText* screen_ = nullptr;  // the screen being answered
};

}  // namespace

GameResult PlayGame(const GameSetup& setup) {
    if (setup.bots.empty() || setup.bots.size() > 4) throw SimError("a game has one to four traders");
    GameResult result;
    SimDisplay display;
    BotKeys keys(display, setup, result);
    SilentSpeaker speaker;
    SeededRandom random(setup.seed);
    VirtualClock clock;
    MemoryFiles files;
    files.files["QUANDAT1.DAT"] = setup.data;
    Platform platform{display, keys, speaker, random, clock, files};
    Game game(platform);
    try {
        RunFrom(game, Step::TitleScreen);
    } catch (const GameHeld&) {
        if (setup.afterHold) setup.afterHold(game);
        const ScreenText screen(*display.shown);
        auto totals = ReadFinalTotals(screen, static_cast<int>(setup.bots.size()));
        if (!totals) throw SimError("the game held a screen that is not the final summary:\n" + screen.Dump());
        result.totals = std::move(*totals);
        return result;
    }
    throw SimError("the game ended without its final hold");
}

}  // namespace quandril::sim
