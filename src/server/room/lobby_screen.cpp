/*
 * Draws the lobby as a single Frame and translates the opener's keys into computer levels.
 * DrawLobby works from the LobbyView alone: it prints into a Console whose ports do nothing and
 * returns that console's frame, so no state is kept between calls. The upper part flows downwards
 * with the number of doors and traders, while rows 20 to 24 are fixed and differ for a trader who
 * has a line of its own.
 */
#include "server/room/lobby_screen.h"

#include <algorithm>

#include "console/console.h"

namespace quandril::server {

namespace {

// The console draws the lobby; nothing is ever read or played through it.
struct Unused final : Display, Keys, Speaker, Clock {
    void present(const Frame&) override {}
    int read() override { return kNoKey; }
    int poll() override { return kNoKey; }
    void flush() override {}
    void tone(float, float) override {}
    void music(const std::string&) override {}
    std::int64_t nowMs() override { return 0; }
    void sleepUntilMs(std::int64_t) override {}
    // It may not return, so unlike its neighbours it cannot simply do nothing.
    [[noreturn]] void holdForever() override { throw std::logic_error("the lobby does not hold"); }
};

// Text is printed from column 2, so kCols - 2 characters end one short of the last column.
std::string Cut(const std::string& text) { return text.substr(0, static_cast<std::size_t>(kCols - 2)); }

}  // namespace

// The plus key and N both give a normal computer. The minus and start keys give none, so the
// caller has to handle those itself.
std::optional<ComputerLevel> LobbyComputerKey(int key) {
    if (key == kMoreComputersKey) return ComputerLevel::Normal;
    // Folds lower case only: 'e' is 101, and 101 - 97 + 65 is 69, 'E'. Other keys pass unchanged.
    const int upper = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    if (upper == kEasyComputerKey) return ComputerLevel::Easy;
    if (upper == kNormalComputerKey) return ComputerLevel::Normal;
    if (upper == kHardComputerKey) return ComputerLevel::Hard;
    return std::nullopt;
}

Frame DrawLobby(const LobbyView& view) {
    // One object stands in for all four ports, and it must outlive the console that uses it.
    Unused unused;
    Console con(unused, unused, unused, unused);
    con.SetCurrentColours(PcColour::BrightWhite, PcColour::Blue);
    con.Cls();
    con.PrintAt(2, 9, "QUANDRIL AMONG FRIENDS");
    con.DoubleRule(3, 1, kCols);
    con.SetCurrentColours(PcColour::Black, PcColour::White);
    con.PrintAt(5, 2, "GAME CODE: " + view.code);
    con.SetCurrentColours(PcColour::BrightWhite, PcColour::Blue);
    // A line per door ("\n" between them): each door's line below the other.
    int row = 7;
    const auto lines = [&](const char* title, const std::string& text) {
        con.PrintAt(row++, 2, title);
        // "A\nB" prints A with at 0 and end 1, then B with at 2 and end 3, and stops at 4. The <=
        // lets an empty text still take one blank row.
        for (std::size_t at = 0, end; at <= text.size(); at = end + 1) {
            end = std::min(text.find('\n', at), text.size());
            con.PrintAt(row++, 2, Cut(text.substr(at, end - at)));
        }
    };
    lines("FRIENDS JOIN WITH:", view.joinLine);
    lines("AND WATCH WITH:", view.watchLine);
    // With one door, titles and lines fill rows 7 to 10, row is 11 and the list starts at 12. With
    // two doors row is 13 and it starts at 14, leaving a blank row between.
    const int first = std::max(row + 1, 12);
    con.PrintAt(first, 2, "TRADERS");
    row = first + 1;
    for (int p = 1; p <= view.people; ++p, ++row)
    {
        // Traders count from 1 and the vector from 0; a trader beyond its end is taken as present.
        const bool away = static_cast<std::size_t>(p) <= view.away.size() && view.away[static_cast<std::size_t>(p - 1)];
        con.PrintAt(row, 3, std::to_string(row - first) + "  TRADER " + std::to_string(p) +
                                (p == 1 ? (away ? "  (OPENED IT, AWAY)" : "  (OPENED THE GAME)") : away ? "  (AWAY)" : ""));
    }
    for (std::size_t c = 0; c < view.computers.size(); ++c, ++row)
        con.PrintAt(row, 3, std::to_string(row - first) + "  COMPUTER " + std::to_string(c + 1) + "  (" +
                                std::string(LevelWord(view.computers[c])) + ")");
    // Row 18, unless the list of traders has already reached past it.
    if (view.watchers > 0) con.PrintAt(std::max(row, 18), 2, "WATCHING: " + std::to_string(view.watchers));
    if (!view.yourLine.empty()) {
        // The only way back of a trader without a key: shown whole, over two rows.
        con.SetCurrentColours(PcColour::Black, PcColour::White);
        con.BlankCells(20, 1, kCols);
        con.PrintAt(20, 2, "YOUR OWN LINE BACK (YOU HAVE NO KEY)");
        con.SetCurrentColours(PcColour::BrightWhite, PcColour::Blue);
        const std::size_t width = static_cast<std::size_t>(kCols - 2);
        // A line of up to twice kCols - 2 characters fits in the two rows.
        con.PrintAt(21, 2, view.yourLine.substr(0, width));
        if (view.yourLine.size() > width) con.PrintAt(22, 2, Cut(view.yourLine.substr(width)));
        if (view.opener)
            con.PrintAt(23, 2, std::string{kMoreComputersKey, ' ', kFewerComputersKey, ' ', kEasyComputerKey, ' ',
                                           kNormalComputerKey, ' ', kHardComputerKey} +
                                   " COMPUTERS  " + kStartKey + " START");
        con.PrintAt(24, 2, view.opener ? "CTRL-C CALLS THE GAME OFF" : "CTRL-C LEAVES");
        // Returns here because the legend below would overwrite rows 20 to 24.
        return con.frame();
    }
    con.SetCurrentColours(PcColour::Black, PcColour::White);
    con.BlankCells(20, 1, kCols);
    con.PrintAt(20, 2, "THE OPENER'S KEYS");
    con.SetCurrentColours(PcColour::BrightWhite, PcColour::Blue);
    // The first key is made a string, since adding a char to a literal would move a pointer
    // instead of joining text.
    con.PrintAt(21, 2, std::string(1, kMoreComputersKey) + " / " + kFewerComputersKey + "  ONE COMPUTER TRADER MORE / LESS");
    con.PrintAt(22, 2, std::string{kEasyComputerKey, ' ', kNormalComputerKey, ' ', kHardComputerKey} +
                           "  ONE MORE: EASY, NORMAL, HARD");
    con.PrintAt(23, 2, std::string(1, kStartKey) + "      START THE GAME");
    con.PrintAt(24, 2, "CTRL-C LEAVES; THE OPENER'S CALLS IT OFF");
    return con.frame();
}

}  // namespace quandril::server
