/*
 * Keeps the hall of fame as lines of text and prints it for people. UpdateScores runs the whole
 * round: ParseScores reads the old text, WithResults inserts the new results and cuts the list,
 * and FormatScores writes it again. The table is one list, best first, with people and computer
 * traders mixed; each kind has its own limit and its own ranks. Inserting, cutting and ranking all
 * depend on that order, which ParseScores restores by sorting.
 */
#include "platform/portable/score_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "core/visible_text.h"

namespace quandril {

namespace {

constexpr const char* kVersionLine = "quandril scores 1";
constexpr char kSeparator = '|';

// Texts go into one field of one line: no line end, no control byte, and
// no separator but in the name, the last field.
std::string Field(const std::string& text, bool last = false) {
    // Replaces byte for byte, so "a|b" becomes "a?b" as initials but stays as it is in a name.
    // Bytes from 128 up are kept; the unsigned comparison stops them from passing for control
    // characters.
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool bad = c < 32 || c == 127 || (!last && ch == kSeparator);
        out += bad ? '?' : ch;
    }
    return out;
}

// Names as a terminal shows them safely: printable ASCII only.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

// The number must fill the whole field: blanks, a plus sign, trailing characters and values too
// large for T all fail.
template <typename T>
bool Whole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end && !text.empty();
}

// Checks the shape alone, four digits, two and two joined by hyphens, not whether such a month or
// day exists. The length is tested first, which keeps the fixed indexes inside the string.
bool IsDate(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<std::vector<ScoreEntry>> ParseScores(const std::string& text, std::string& problem) {
    std::vector<ScoreEntry> table;
    std::size_t pos = 0;
    int line = 0;
    auto fail = [&](const std::string& what) {
        problem = "line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    while (pos < text.size()) {
        ++line;
        const std::size_t lf = text.find('\n', pos);
        // FormatScores ends every line, so an open last line has lost bytes, and a shortened name
        // would otherwise go unnoticed.
        if (lf == std::string::npos) return fail("the line is not ended: the file is cut short");
        const std::string row = text.substr(pos, lf - pos);
        pos = lf + 1;
        if (line == 1) {
            if (row != kVersionLine) return fail(Quoted(Printable(row)) + " is not \"" + kVersionLine + "\"");
            continue;
        }
        // dollars|traders|P or C|date|initials|name (the name takes the rest)
        std::vector<std::string> f;
        std::size_t start = 0;
        // Splits at the first five separators only. With "AB|x|y" at the end of a row the initials
        // are "AB" and the name is "x|y", which is why Field may leave separators in a name.
        while (f.size() < 5) {
            const std::size_t bar = row.find(kSeparator, start);
            if (bar == std::string::npos) return fail("a result needs six fields");
            f.push_back(row.substr(start, bar - start));
            start = bar + 1;
        }
        f.push_back(row.substr(start));
        ScoreEntry e;
        if (!Whole(f[0], e.dollars)) return fail(Quoted(Printable(f[0])) + " is no amount of dollars");
        if (!Whole(f[1], e.traders) || e.traders < 1 || e.traders > 4) return fail(Quoted(Printable(f[1])) + " is no number of traders");
        if (f[2] != "P" && f[2] != "C") return fail(Quoted(Printable(f[2])) + " is neither P (person) nor C (computer)");
        e.computer = f[2] == "C";
        if (!IsDate(f[3])) return fail(Quoted(Printable(f[3])) + " is no date");
        e.date = f[3];
        e.initials = f[4];
        e.name = f[5];
        // Copied before the move, so that the count and the message below do not read a moved-from
        // entry.
        const bool computer = e.computer;
        table.push_back(std::move(e));
        const auto ofKind = static_cast<std::size_t>(
            std::count_if(table.begin(), table.end(), [computer](const ScoreEntry& t) { return t.computer == computer; }));
        // Counted with the new entry included, and by kind: a full list of people leaves the room
        // for computer traders untouched.
        if (ofKind > kScoreTableSize)
            return fail("more than " + std::to_string(kScoreTableSize) + (computer ? " computer traders'" : " people's") +
                        " results");
    }
    // No line at all is an error, but the version line alone is a valid table without results.
    if (line == 0) return fail("the file is empty");
    // Best first whatever order the file kept, of equal results the one
    // written first: the insert and the cut to the best rely on it.
    std::stable_sort(table.begin(), table.end(), [](const ScoreEntry& a, const ScoreEntry& b) { return a.dollars > b.dollars; });
    return table;
}

// Writes the entries in the order given. Equal results therefore keep their order through the next
// ParseScores, whose sort is stable.
std::string FormatScores(const std::vector<ScoreEntry>& table) {
    std::string out = std::string(kVersionLine) + "\n";
    for (const ScoreEntry& e : table) {
        out += std::to_string(e.dollars) + kSeparator + std::to_string(e.traders) + kSeparator + (e.computer ? "C" : "P") +
               kSeparator + Field(e.date) + kSeparator + Field(e.initials) + kSeparator + Field(e.name, true) + "\n";
    }
    return out;
}

// The table must come in best first, as ParseScores returns it; the results may be in any order.
std::vector<ScoreEntry> WithResults(std::vector<ScoreEntry> table, const std::vector<ScoreEntry>& results) {
    // Each result goes after every one at least as good: of equal results
    // the older stays ahead. A few dozen entries at most.
    for (const ScoreEntry& r : results) {
        // Searched from the start for each result, because the insert below invalidates iterators.
        // In 900, 500, 500, 100 a new 500 goes in just before the 100.
        auto at = table.begin();
        while (at != table.end() && at->dollars >= r.dollars) ++at;
        table.insert(at, r);
    }
    // Each kind cut to its best, apart from the other.
    std::size_t people = 0, computers = 0;
    // Counts each kind while passing from best to worst, so the entries beyond the limit are the
    // lowest of their kind. The counters are captured by reference, so copies of the predicate
    // share them.
    std::erase_if(table, [&](const ScoreEntry& e) { return ++(e.computer ? computers : people) > kScoreTableSize; });
    return table;
}

std::vector<ScoreEntry> OfKind(const std::vector<ScoreEntry>& table, bool computer) {
    std::vector<ScoreEntry> list;
    std::copy_if(table.begin(), table.end(), std::back_inserter(list),
                 [computer](const ScoreEntry& e) { return e.computer == computer; });
    return list;
}

// The place counts from 1 within the result's own kind; 0 means that it is not in the table, for
// instance because the cut dropped it. The search runs on past a match: among entries that compare
// equal the last one wins, which is where WithResults puts the newest.
int PlaceOf(const std::vector<ScoreEntry>& table, const ScoreEntry& result) {
    const std::vector<ScoreEntry> list = OfKind(table, result.computer);
    int place = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == result) place = static_cast<int>(i) + 1;
    return place;
}

std::string DollarsText(std::int64_t dollars) {
    const bool negative = dollars < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // signed would overflow.
    std::string digits = std::to_string(negative ? -static_cast<std::uint64_t>(dollars) : static_cast<std::uint64_t>(dollars));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever a multiple of three digits is left, but not in front: 1234567 gets
        // one with six left and one with three left, giving $1,234,567. The sign goes before the
        // dollar, as in -$1,500.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (negative ? "-$" : "$") + out;
}

namespace {

std::string PrintedList(const std::vector<ScoreEntry>& list) {
    std::string out = "Rank          Assets  Name                  Date\n";
    int rank = 0;
    for (const ScoreEntry& e : list) {
        char line[160];
        // Printable leaves one ASCII character per byte, so padding by bytes also lines up the
        // columns on the screen. Ranks follow the list's order and start at 1 in each list.
        std::snprintf(line, sizeof line, "%4d  %14s  %-20s  %s\n", ++rank, DollarsText(e.dollars).c_str(),
                      Printable(e.name).c_str(), Printable(e.date).c_str());
        out += line;
    }
    return out;
}

}  // namespace

// Expects the table best first, since nothing here sorts it. The people's list always has its
// place, with a sentence when it is empty, while the computer traders' part is left out if there
// are none.
std::string PrintedScores(const std::vector<ScoreEntry>& table) {
    if (table.empty()) return "The hall of fame is empty: no game has ended yet.\n";
    const std::vector<ScoreEntry> people = OfKind(table, false);
    const std::vector<ScoreEntry> computers = OfKind(table, true);
    std::string out = people.empty() ? "No game of people has ended yet.\n" : PrintedList(people);
    if (!computers.empty()) out += "\nComputer traders, ranked apart from people:\n" + PrintedList(computers);
    return out;
}

// No old text means a first table and no problem. An old text that cannot be parsed, an empty one
// included, sets problem, and the new text then holds the given results alone. The caller must
// look at problem to learn that the old results are not in it.
ScoreUpdate UpdateScores(const std::optional<std::string>& old, const std::vector<ScoreEntry>& results) {
    ScoreUpdate update;
    std::vector<ScoreEntry> table;
    if (old) {
        if (auto parsed = ParseScores(*old, update.problem)) table = std::move(*parsed);
    }
    update.text = FormatScores(WithResults(std::move(table), results));
    return update;
}

}  // namespace quandril
