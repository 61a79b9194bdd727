// Whole games on the headless platform typed by a monkey: random bytes,
// escape sequences and valid answers, all through the real key decoder,
// with saves that fail and saved files that are damaged before a load.
// After every key the game's invariants hold, every save it writes reads
// back, and every game either ends or keeps asking for keys. Seeded: a
// failure names its game and key and happens again the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "data/save_file_format.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "platform/terminal/key_decoder.h"
#include "computer/screen.h"
#include "support/game_invariants.h"

namespace quandril {
namespace {

// Seeds count up from 1000, one for each of these games, and the test wants at least kGames / 4 =
// 37 of them to reach an end.
constexpr int kGames = 150;
constexpr long kKeysPerGame = 15000;
// Presents, polls, draws and sleeps between two key reads. A game that goes
// past this without asking for a key has stopped listening.
constexpr long kWorkPerKey = 100000;

// Has no handler of its own in the test, so it lands in the one for std::exception and fails the
// run.
struct Unresponsive : std::runtime_error {
    Unresponsive() : std::runtime_error("the game works on without reading a key") {}
};
// The game's share of keys is used up; it was still reading them.
struct KeysUsedUp : std::runtime_error {
    // Also a runtime_error, so the test must catch it before std::exception or a healthy long game
    // would count as a failure.
    KeysUsedUp() : std::runtime_error("keys used up") {}
};

// The monkey's only source of chance. Adding, removing or reordering a call shifts each later
// choice in the same game, so a seed noted before such a change no longer replays the same keys.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : random_(seed) {}
    // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined; callers
    // with a text or list that may be empty check first or add one.
    int Below(int n) { return static_cast<int>(random_.nextBits() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T> T Pick(const std::vector<T>& from) {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }

private:
    SeededRandom random_;
};

// Every port call the game makes between two key reads counts as work.
struct Work {
    // Back to zero at each MonkeyKeys::read. One object is shared by display, random numbers,
    // clock and keys, so a loop that mixes them still runs into the limit.
    long sinceKey = 0;
    void Count() {
        if (++sinceKey > kWorkPerKey) throw Unresponsive();
    }
};

class WatchedDisplay final : public Display {
public:
    explicit WatchedDisplay(Work& work) : work_(work) {}
    void present(const Frame& frame) override {
        // Stored before counting, so that if Count throws, the failure message shows this frame
        // and not the one before.
        shown = frame;
        work_.Count();
    }
    // The monkey chooses its answers from this picture alone, never from the game's state.
    Frame shown{};

private:
    Work& work_;
};

class WatchedRandom final : public Random {
public:
    WatchedRandom(std::uint64_t seed, Work& work) : random_(seed), work_(work) {}
    float draw() override {
        // A loop that keeps drawing until a number suits it is stopped here if none ever does.
        work_.Count();
        return random_.draw();
    }

private:
    SeededRandom random_;
    Work& work_;
};

class WatchedClock final : public Clock {
public:
    explicit WatchedClock(Work& work) : work_(work) {}
    // Reading the time is free; only sleeping counts as work.
    std::int64_t nowMs() override { return clock_.nowMs(); }
    void sleepUntilMs(std::int64_t when) override {
        work_.Count();
        clock_.sleepUntilMs(when);
    }
    [[noreturn]] void holdForever() override { clock_.holdForever(); }

private:
    VirtualClock clock_;
    Work& work_;
};

// Codes for orders. They are typed in any game, whether or not the order makes sense at that
// moment.
const std::vector<std::string> kCodes = {"ZEN", "TAL", "ORB", "FRM", "NOV", "RER", "REC", "AUR", "PLT", "MMF"};
// Serves share counts, dollar amounts and transfers alike: zero, huge, negative, fractional, not a
// number at all, and nothing typed.
const std::vector<std::string> kCounts = {"0", "1", "10", "100", "1000", "99999", "-5", "2.7", "x", "1E30", "A", ""};
const std::vector<std::string> kEscapes = {
    "\x1b", "\x1b[A", "\x1b[1;5D", "\x1bOP", "\x1b[[B", "\x1b[200~ZEN/B/5\r\x1b[201~", "\x1bx",
    "\x1b]0;PWNED\x07", "\x1b[?1049h", "\xc3\xa9", "\xe2\x99\xaa", "\xc3", "\x7f", "\r\n", "\n", "\x03",
};

// Damages a saved file the way disks and editors do.
std::string Damaged(const std::string& file, Dice& dice) {
    // Works on a copy. The caller hands the result to onDamage, which puts it on the disk.
    std::string text = file;
    switch (dice.Below(5)) {
        case 0:
            // The + 1 lets the cut fall anywhere from 0 to the full length, so an empty file and
            // an untouched one are both possible.
            text.resize(static_cast<std::size_t>(dice.Below(static_cast<int>(text.size()) + 1)));
            break;
        case 1:
            // Overwrites one to eight bytes, perhaps the same one twice. The test for empty keeps
            // Below from being called with 0.
            for (int i = dice.Below(8) + 1; i > 0 && !text.empty(); --i)
                text[static_cast<std::size_t>(dice.Below(static_cast<int>(text.size())))] =
                    static_cast<char>(dice.Below(256));
            break;
        case 2: {
            // One line replaced by something else.
            std::vector<std::size_t> starts{0};
            // Collects where each line begins. "ab\ncd\n" gives 0, 3 and 6; the last is the end of
            // the text, so a replacement there is appended.
            for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos; ++p) starts.push_back(p + 1);
            const std::size_t at = starts[static_cast<std::size_t>(dice.Below(static_cast<int>(starts.size())))];
            // The last line may lack a newline; find then gives npos, and min turns that into the
            // end of the text.
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::vector<std::string> lines = {"", "nan", "1e39", "-5", " 17 ", "\x1b]52;c;eA==\x07",
                                                    std::string(300, 'W'), "1 2 3 4 5 6 7 8 9"};
            text.replace(at, end - at, dice.Pick(lines));
            break;
        }
        case 3: {
            // Names and initials of any length, as a hand-edited file may hold.
            GameState st;
            std::string problem;
            // A file already damaged by an earlier load may not read. It then stays as it is,
            // since there is no state to change.
            if (!ReadSaveFile(text, st, problem)) break;
            for (int t = 1; t <= kTraders; ++t) {
                st.TraderInitials(t) = std::string(static_cast<std::size_t>(dice.Below(12)), 'I');
                // Up to 199 letters and then a four-byte escape sequence, so even the shortest
                // name carries control characters.
                st.TraderName(t) = std::string(static_cast<std::size_t>(dice.Below(200)), 'N') + "\x1b[2J";
            }
            text = WriteSaveFile(st);
            break;
        }
        default:
            break;  // a good file
    }
    return text;
}

// Keeps two queues. script_ holds keys that come only when the game reads; typeAhead_ holds keys
// that poll can see early and flush can throw away. Both are filled by Refill through the decoder.
class MonkeyKeys final : public Keys {
public:
    MonkeyKeys(Dice& dice, Work& work, const WatchedDisplay& display, MemoryFiles& files)
        : dice_(dice), work_(work), display_(display), files_(files) {}

    int read() override {
        // The order matters: the work count restarts, beforeKey checks what the previous key did,
        // and only then does the key number go up. A broken invariant is therefore reported with
        // the number of the last key delivered.
        work_.sinceKey = 0;
        if (beforeKey) beforeKey();
        if (++keys > kKeysPerGame) throw KeysUsedUp();
        // Keys typed early go first, as in a real keyboard buffer. Otherwise Refill repeats until
        // script_ has a key, because a batch may decode to nothing or go to typeAhead_ instead.
        if (!typeAhead_.empty()) return Take(typeAhead_);
        while (script_.empty()) Refill();
        return Take(script_);
    }
    int poll() override {
        // Counts as work without restarting the count, so a game that only polls is found
        // unresponsive even while keys arrive.
        work_.Count();
        return typeAhead_.empty() ? kNoKey : Take(typeAhead_);
    }
    // script_ stays, since those keys stand for typing that has not happened yet.
    void flush() override { typeAhead_.clear(); }

    // Runs on each read and may throw to stop the game.
    std::function<void()> beforeKey;
    // Receives the new content of the save file. When it is not set, loads go ahead with the file
    // as it is.
    std::function<void(const std::string&)> onDamage;
    long keys = 0;

private:
    // The queue must not be empty; both callers check before they call.
    static int Take(std::deque<int>& from) {
        const int k = from.front();
        from.pop_front();
        return k;
    }

    std::string Line(const std::string& text) {
        // Three times in five a plain carriage return, otherwise one of the two other line ends.
        return text + dice_.Pick(std::vector<std::string>{"\r", "\r", "\r", "\r\n", "\n"});
    }
    std::string Letters(int most) {
        // From no letters up to the given number, so an empty answer is among the cases.
        std::string s(static_cast<std::size_t>(dice_.Below(most + 1)), ' ');
        for (char& c : s) c = static_cast<char>('A' + dice_.Below(26));
        return s;
    }
    std::string Command(const computer::ScreenText& screen) {
        const std::string code = dice_.Pick(kCodes);
        const std::string count = dice_.Pick(kCounts);
        // In debt the turn cannot end: sell the largest holding, as a player would.
        if (screen.RowHas(21, "SELL ASSETS") && dice_.Chance(70)) {
            const computer::Statement statement = computer::ReadStatement(screen);
            // Largest by value, not by number of shares, so that one sale brings in as much as it
            // can. The other 30 percent of the time a debtor gets an ordinary random command
            // below.
            const auto largest = std::max_element(statement.inv.items.begin(), statement.inv.items.end(),
                                                  [](const auto& a, const auto& b) { return a.value < b.value; });
            return largest->code + "/S/" + std::to_string(static_cast<long>(largest->shares));
        }
        switch (dice_.Below(16)) {
            // Four faces of sixteen, so a quarter of the commands are a bare line end and the game
            // moves on towards its finish.
            case 0: case 1: case 2: case 3: return "";  // the turn ends
            case 4: return code + "/B/" + count;
            case 5: return code + "/s/" + count;
            case 6: return "IRA/" + dice_.Pick(std::vector<std::string>{"B/", "S/"}) + count;
            case 7: return "SPE/B/" + count;
            case 8: return "BCT " + code;
            case 9: return "R/O";
            case 10: return "$" + count;
            case 11: return dice_.Pick(std::vector<std::string>{"*", "E", "e", "!"});
            case 12: return Letters(12);
            case 13: return code + "/S/99999";
            // Faces 14 and 15.
            default: return code + "/B/A";
        }
    }

    // What a player types at this screen.
    std::string Answer() {
        // Reads the last frame presented, so a prompt is recognised only once the game has shown
        // it.
        const computer::ScreenText screen(display_.shown);
        const computer::PromptAt at = computer::Classify(screen);
        switch (at.prompt) {
            case computer::Prompt::ColourQuestion: return dice_.Pick(std::vector<std::string>{"y", "n", "Y", "N"});
            case computer::Prompt::ContinuationQuestion:
                if (!dice_.Chance(40)) return "n";
                // Only an existing save can be damaged, and half of the loads leave it alone. The
                // damage happens before the "y" is typed, so the load that follows meets it.
                if (files_.files.count(kSaveFileName) && dice_.Chance(50) && onDamage)
                    onDamage(Damaged(files_.files[kSaveFileName], dice_));
                return "y";
            case computer::Prompt::TraderCount: return Line(std::to_string(dice_.Below(6)));
            case computer::Prompt::Initials: return Line(Letters(4));
            case computer::Prompt::Name: return Line(Letters(dice_.Chance(20) ? 24 : 8));
            // A single key without a line end, unlike the answers wrapped in Line.
            case computer::Prompt::PressToContinue: return "c";
            case computer::Prompt::ContinueOrSave:
                // Decided afresh on each visit to this screen and kept until the next, even into a
                // later game, because the files are shared. With a save chosen one time in four,
                // about one visit in ten tries a save that fails.
                files_.failWrites = dice_.Chance(40);
                return dice_.Chance(25) ? "S" : "c";
            case computer::Prompt::Transaction: return Line(Command(screen));
            case computer::Prompt::TransferWho: return Line(std::to_string(dice_.Below(6)));
            case computer::Prompt::TransferAmount: return Line(dice_.Pick(kCounts));
            case computer::Prompt::Unknown: break;
        }
        // Letters(1) may be empty; the loop in read then simply asks again.
        return dice_.Pick(std::vector<std::string>{"c", "\r", "y", "n", Letters(1)});
    }

    void Refill() {
        std::string bytes;
        // Of a hundred batches about ten are raw bytes, six are escape sequences and 84 fit the
        // screen. Without that large share of fitting answers few games would get far.
        const int kind = dice_.Below(100);
        if (kind < 10) {
            for (int i = dice_.Below(6) + 1; i > 0; --i) bytes += static_cast<char>(dice_.Below(256));
        } else if (kind < 16) {
            bytes = dice_.Pick(kEscapes);
        } else {
            bytes = Answer();
        }
        decoder_.feed(bytes);
        decoder_.expire();  // the pause after typing: nothing more follows
        std::deque<int>& into = dice_.Chance(3) ? typeAhead_ : script_;  // typed during a tune
        // Empties the decoder completely, so no key of this batch turns up in the next one.
        for (int k; (k = decoder_.next()) != kNoKey;) into.push_back(k);
    }

    Dice& dice_;
    Work& work_;
    const WatchedDisplay& display_;
    MemoryFiles& files_;
    KeyDecoder decoder_;
    std::deque<int> script_;
    std::deque<int> typeAhead_;
};

class SilentSpeaker final : public Speaker {
public:
    // Neither call takes time or counts as work.
    void tone(float, float) override {}
    void music(const std::string&) override {}
};

std::string ShippedReferenceData() {
    std::ifstream in(QUANDRIL_SOURCE_DIR "/data/QUANDAT1.DAT", std::ios::binary);
    std::stringstream s;
    // If the file cannot be opened, nothing is copied and the result is empty, which the test
    // checks before the first game.
    s << in.rdbuf();
    return s.str();
}

TEST(Monkey, GamesOfRandomKeysKeepTheirInvariantsAndEndOrListen) {
    const std::string reference = ShippedReferenceData();
    ASSERT_FALSE(reference.empty());
    MemoryFiles files;  // one disk for all games: a save of one may be loaded by the next
    files.files["QUANDAT1.DAT"] = reference;
    int ended = 0;
    for (int g = 0; g < kGames; ++g) {
        // The disk carries over from game to game, so to repeat a failure exactly, run the games
        // before it too.
        const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(g);
        Work work;
        // A different seed from the one given to WatchedRandom, so that the monkey's choices do
        // not follow the game's own draws.
        Dice dice(seed * 7919);
        WatchedDisplay display(work);
        MonkeyKeys keys(dice, work, display, files);
        SilentSpeaker speaker;
        WatchedRandom random(seed, work);
        WatchedClock clock(work);
        Platform platform{display, keys, speaker, random, clock, files};
        Game game(platform);

        std::string broken;
        // The save content already dealt with. It starts with what an earlier game left, so that
        // this game does not answer for a file it never wrote.
        std::string lastSave = files.files.count(kSaveFileName) ? files.files[kSaveFileName] : "";
        // Setting lastSave as well keeps beforeKey from taking the damaged file for a save made by
        // the game.
        keys.onDamage = [&](const std::string& damaged) { files.files[kSaveFileName] = lastSave = damaged; };
        keys.beforeKey = [&] {
            if (!broken.empty()) return;
            broken = test::BrokenInvariant(game.st);
            const auto save = files.files.find(kSaveFileName);
            // Saves are noticed by their content, so writing the same bytes again is not checked
            // twice.
            if (broken.empty() && save != files.files.end() && save->second != lastSave) {
                lastSave = save->second;
                GameState read;
                std::string problem;
                if (!ReadSaveFile(lastSave, read, problem)) broken = "the game saved a file it cannot read: " + problem;
            }
            // Thrown from inside the game's own read, it unwinds through RunFrom to the last
            // handler below.
            if (!broken.empty()) throw std::runtime_error(broken);
        };
        // Called only after a failure, when the display still holds the last frame.
        const auto where = [&] {
            return "game " + std::to_string(g) + " (seed " + std::to_string(seed) + "), key " +
                   std::to_string(keys.keys) + ":\n" + computer::ScreenText(display.shown).Dump();
        };
        try {
            RunFrom(game, Step::TitleScreen);
        } catch (const GameHeld&) {
            ++ended;
        } catch (const KeysUsedUp&) {
            // Still reading keys: responsive.
        } catch (const std::exception& e) {
            // FAIL leaves the test function, so the remaining games are not played.
            FAIL() << e.what() << ", " << where();
        }
        // The game may have changed its state after the last read, where beforeKey could not see
        // it.
        const std::string after = test::BrokenInvariant(game.st);
        ASSERT_TRUE(after.empty()) << after << ", " << where();
    }
    // A monkey that never reaches a game's end tests too little of it.
    EXPECT_GE(ended, kGames / 4);
}

}  // namespace
}  // namespace quandril
