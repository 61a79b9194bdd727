/*
 * Turns the store's list of games into the plain text an operator reads: a count line, then one
 * line per game in number order, built from small helpers for plurals, times and states. It only
 * formats what it is given and reads no files.
 */
#include "server/room/store_listing.h"

#include <algorithm>

namespace quandril::server {

namespace {

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + ' ' + (n == 1 ? one : many); }

std::string UtcTime(std::time_t t) {
    std::tm tm{};
    // Time 0 means no known save time, so it prints as a dash rather than as 1970; gmtime_r fills
    // the local tm, so threads share no buffer.
    if (t == 0 || !::gmtime_r(&t, &tm)) return "-";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

const char* StateText(StoredGame::State s) {
    switch (s) {
        case StoredGame::State::Waiting: return "waits for its traders";
        case StoredGame::State::ResultsPending: return "finished, its results wait for the hall of fame";
        case StoredGame::State::SetAside: return "set aside: its save is damaged";
    }
    return "";
}

}  // namespace

std::string FormatStoredGames(std::vector<StoredGame> games, const std::string& dir) {
    if (games.empty()) return "No games in the store (" + dir + ").\n";
    // Games numbered 0 come first, and the stable sort keeps equal numbers in the order given: 3,
    // 0, 1 lists as 0, 1, 3.
    std::stable_sort(games.begin(), games.end(),
                     [](const StoredGame& a, const StoredGame& b) { return a.number < b.number; });
    std::string out = Plural(static_cast<int>(games.size()), "game", "games") + " in the store (" + dir + "):\n";
    for (const StoredGame& g : games) {
        out += g.number > 0 ? "game " + std::to_string(g.number) : std::string("game without a number");
        out += ": ";
        out += StateText(g.state);
        // A finished game has no save left to describe, so its line goes straight to the time.
        if (g.state != StoredGame::State::ResultsPending) {
            if (g.year > 0) out += "; year " + std::to_string(g.year) + " quarter " + std::to_string(g.quarter);
            // With no people known, the computers are left out too, even if their count is set.
            if (g.people > 0)
                out += "; " + Plural(g.people, "person", "people") + ", " + Plural(g.computers, "computer", "computers");
        }
        out += "; last saved " + UtcTime(g.changed) + '\n';
    }
    return out;
}

}  // namespace quandril::server
