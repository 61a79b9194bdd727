#pragma once
// The hall of fame: the best results of finished games, as the text kept
// in a file (or the browser's storage), and the table printed for people.
// Pure code: where the text is kept is the caller's business.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quandril {

struct ScoreEntry {
    std::int64_t dollars = 0;  // final total assets
    std::string name;
    std::string initials;
    bool computer = false;
    std::string date;  // YYYY-MM-DD
    int traders = 1;   // in that game
    bool operator==(const ScoreEntry&) const = default;
};

// People's results and computer traders' are ranked apart, each kind in a
// list of its own of at most this many: a computer never takes a person's
// place. One table (and one text) holds both lists, best first.
inline constexpr std::size_t kScoreTableSize = 20;

// The entries of a table's text, best first; nullopt when the text is not a
// table (problem then says where and what). A text of a mixed list of at
// most kScoreTableSize, as earlier versions kept it, is a table too.
std::optional<std::vector<ScoreEntry>> ParseScores(const std::string& text, std::string& problem);
std::string FormatScores(const std::vector<ScoreEntry>& table);
// The table with the new results in: best first, of equal results the
// older first, at most kScoreTableSize of people and as many of computers.
std::vector<ScoreEntry> WithResults(std::vector<ScoreEntry> table, const std::vector<ScoreEntry>& results);
// The people's list (computer false) or the computer traders', best first.
std::vector<ScoreEntry> OfKind(const std::vector<ScoreEntry>& table, bool computer);
// Where result stands in its own kind's list: 1 for the best, 0 where it is
// not in; of equal entries the last (an equal older one ranks first).
int PlaceOf(const std::vector<ScoreEntry>& table, const ScoreEntry& result);
// For people: rank, assets with thousands separators, name, date; the
// people's list, then the computer traders' under a heading of its own.
std::string PrintedScores(const std::vector<ScoreEntry>& table);
// "$12,345,678" or "-$1,000".
std::string DollarsText(std::int64_t dollars);

// Where a finished game's results go. Record never throws: it returns what
// went wrong, in one line for the player, or "" when all went well.
class ScoreKeeper {
public:
    virtual ~ScoreKeeper() = default;
    virtual std::string Record(const std::vector<ScoreEntry>& results) = 0;
};

// Records into a table kept as text by a store that reads and replaces it.
// A text that is no table is set aside (keep) and a fresh table started;
// the returned line says so.
struct ScoreUpdate {
    std::string text;         // the new table
    std::string problem;      // the old text was no table: why
};
ScoreUpdate UpdateScores(const std::optional<std::string>& old, const std::vector<ScoreEntry>& results);

}  // namespace quandril
