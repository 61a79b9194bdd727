#include "game_frames.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/play.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"

namespace quandril::bench {

namespace {

class RecordingDisplay final : public Display {
public:
    void present(const Frame& frame) override { frames.push_back(frame); }
    std::vector<Frame> frames;
};

bool Shows(const Frame& f, int row, const std::string& text) {
    return FrameText(f, row, 1, kCols).find(text) != std::string::npos;
}

std::string ScreenOf(const Frame& f) {
    if (Shows(f, 2, "Q U A N D R I L  N E W S")) return "news";
    if (Shows(f, 4, "BIG BOARD")) return "big board";
    if (Shows(f, 1, "YR>")) return "statement";
    if (Shows(f, 24, "COLOR MONITOR")) return "colour question";
    return "other";
}

// Within one screen: the ticker moves row 22 and the tape; anything else is
// an update of the screen (an answer typed, a refresh).
std::string KindOf(const Frame& from, const Frame& to, const std::string& lastKey) {
    const std::string a = ScreenOf(from), b = ScreenOf(to);
    if (a != b) return b + " over " + a;
    if (b == "news") {
        bool onlyTicker = true;
        for (int row = 1; row <= kRows && onlyTicker; ++row) {
            if (row == 22 || (row >= 15 && row <= 18)) continue;  // message, tape
            for (int col = 1; col <= kCols; ++col) {
                if (!(from.at(row, col) == to.at(row, col))) onlyTicker = false;
            }
        }
        return onlyTicker ? "ticker frame" : "news, typing";
    }
    if (b == "statement" && lastKey == "\r") return "statement refresh after a purchase";
    return b + ", typing";
}

}  // namespace

RecordedGame RecordShortGame(const std::string& dataPath) {
    std::ifstream in(dataPath, std::ios::binary);
    if (!in) throw std::runtime_error(dataPath + ": cannot be read");
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    RecordingDisplay display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random(7);
    VirtualClock clock;
    MemoryFiles files;
    files.files["QUANDAT1.DAT"] = data;
    Platform platform{display, keys, speaker, random, clock, files};

    // Colour monitor, a new game, one trader; past the big board to the
    // statement; buy 1000 ZEN; end the turn; the price news runs, and the
    // next quarter's board ends the script.
    std::vector<std::string> script = {"y", "n", "1", "\r", "A", "B", "\r", "A", "L", "I", "C", "E", "\r", "c"};
    for (char c : std::string("ZEN/B/1000\r\r")) script.emplace_back(1, c);
    std::vector<std::string> keyAt;  // the last key pressed before each present
    std::string last;
    std::size_t next = 0;
    keys.onRead = [&] {
        while (keyAt.size() < display.frames.size()) keyAt.push_back(last);
        if (next < script.size()) {
            last = script[next++];
            keys.Press(last);
        }
    };
    try {
        Play(platform, PlayOptions{});
    } catch (const ScriptEnded&) {
    }
    while (keyAt.size() < display.frames.size()) keyAt.push_back(last);
    if (display.frames.size() < 2) throw std::runtime_error("the game presented no frames");

    RecordedGame game;
    game.first = display.frames.front();
    for (std::size_t i = 1; i < display.frames.size(); ++i) {
        const Frame& from = display.frames[i - 1];
        const Frame& to = display.frames[i];
        if (from == to) continue;  // costs nothing on any renderer
        game.transitions.push_back({KindOf(from, to, keyAt[i]), from, to});
    }
    return game;
}

}  // namespace quandril::bench
