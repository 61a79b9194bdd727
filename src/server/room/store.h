#pragma once
// The server's store: each game's save (the game's own format, replaced
// whole as the game replaces its save) and the seats its traders took,
// under DIR/games/, named by the game's code. A finished game's results
// wait there (CODE.done) until the hall of fame has them; a save that
// cannot be read is set aside (CODE.sav.bad). No text the store returns
// holds a code: a code is the key to its game, and these texts go to the log.
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "platform/portable/key_recording.h"
#include "platform/portable/score_table.h"
#include "server/room/thread_safety.h"

namespace quandril::server {

// Who sits where in a started game: per person's seat (trader 1 first) the
// identity bound to it: a public key's fingerprint (or a browser's token's),
// a seat line's binding (SeatLineBinding) for a trader without a key, or ""
// in records from before seat lines, a seat any keyless client may take;
// the game's number in the log, the same for as long as the game is kept;
// and its watchers' code ("" in older records).
struct SeatRecord {
    std::vector<std::string> keys;
    int computers = 0;
    int number = 0;  // 0: a record from before games kept their numbers
    std::string watchCode;
    bool operator==(const SeatRecord&) const = default;
};

// The identity of a seat taken without a key: its own code, which the
// trader's line back (CODE-SEAT) carries.
std::string SeatLineBinding(const std::string& seatCode);
// The seat's code in such a binding; "" for any other identity.
std::string SeatCodeOf(const std::string& binding);

std::string FormatSeats(const SeatRecord& seats);
std::optional<SeatRecord> ParseSeats(const std::string& text);

// The results of a finished game not yet in the table, as ScoreKeeper
// records them: those of results an equal entry of the table does not
// already stand for. Recording the rest again changes nothing: an entry
// that is no longer in the table is one the table has no room for.
std::vector<ScoreEntry> ResultsStillToRecord(const std::vector<ScoreEntry>& table,
                                             const std::vector<ScoreEntry>& results);

// What --games lists: a game of the store, by number, never by code.
struct StoredGame {
    enum class State { Waiting, ResultsPending, SetAside };
    int number = 0;
    State state = State::Waiting;
    int year = 0, quarter = 0;  // of its last save; 0 when there is none to read
    int people = 0, computers = 0;
    std::time_t changed = 0;  // the last save's time
};

// A line of the log that names no code: "" when all went well.
using StoreProblem = std::string;

class Store {
public:
    explicit Store(std::string gamesDir);
    const std::string& dir() const { return dir_; }

    // A number for a new game, never given before in this store (kept in
    // DIR/last-number). When the file cannot be written the number is still
    // new in this run, and problem says why.
    int NewNumber(StoreProblem& problem) const EXCLUDES(numberLock_);

    // Throws FileFailure (naming no code) when the record cannot be written.
    void WriteSeats(const std::string& code, const SeatRecord& seats) const;
    // Every game with a save and its seats, by code: the unfinished games.
    std::map<std::string, SeatRecord> Unfinished() const;
    // The game leaves the store: its save, its seats and any results.
    void Forget(const std::string& code) const;
    // The seats and the record so far of a game that has no save (nor
    // results) go.
    void ForgetNeverSaved(const std::string& code) const;

    // A finished game: marked finished in the store (its results kept, its
    // save gone) before its results go to table, then forgotten once they
    // are in. Where the mark cannot be written the game stays at its last
    // save, unfinished; where the table fails the results wait in the store
    // for RecordPending. A kill at any moment enters the results once.
    StoreProblem Finish(const std::string& code, const std::vector<ScoreEntry>& results, ScoreKeeper& table) const;
    // Results of finished games left by a kill or a failed table: into the
    // table if they are not there yet. One log line for each game.
    std::vector<std::string> RecordPending(ScoreKeeper& table,
                                           const std::optional<std::vector<ScoreEntry>>& tableNow) const;

    // At start: removes the seats of games killed before their first save,
    // sets aside saves and seats that cannot be read, and expires games
    // whose last save is older than keepDays. One log line for each.
    std::vector<std::string> Tidy(std::time_t now, int keepDays) const;
    // One unfinished game expires if its last save is older than keepDays.
    bool ExpireIfOld(const std::string& code, std::time_t now, int keepDays, std::string& logLine) const;
    // The game of this code was set aside: its joiners are told so.
    bool SetAside(const std::string& code) const;

    std::vector<StoredGame> List() const;

    std::string SaveName(const std::string& code) const { return code + ".sav"; }
    std::string SeatsName(const std::string& code) const { return code + ".seats"; }
    std::string ResultsName(const std::string& code) const { return code + ".done"; }
    // A finished game's record (its seed and keys, as a recording), kept
    // for keepDays after the game; while the game is played, the lines so
    // far are in RecordName + kRecordingSuffix.
    std::string RecordName(const std::string& code) const { return code + ".rec"; }
    static constexpr const char* kRecordingSuffix = ".part";
    // Where the record so far stood at each of the game's saves: what lets
    // a game resumed from its save carry its record on.
    std::string MarksName(const std::string& code) const { return code + ".rec.marks"; }

    // The record a game left unfinished, and its marks, when it cannot be
    // carried on.
    void DropUnfinishedRecord(const std::string& code) const;
    // Finished games' records older than keepDays go; "" when none did,
    // else one log line (naming no code).
    std::string ExpireRecords(std::time_t now, int keepDays) const;

private:
    friend class GameRecord;
    std::vector<std::string> Codes(const std::string& suffix) const;
    std::string Path(const std::string& name) const { return dir_ + '/' + name; }
    std::string NumberOf(const std::string& code) const;
    void SyncDir() const;

    // Every thread may ask the store at once (connections, games, the
    // listener): its files are replaced whole, and the number it gives out
    // is the one state it keeps, under numberLock_.
    const std::string dir_;
    mutable Mutex numberLock_;
    mutable int lastNumber_ GUARDED_BY(numberLock_) = -1;  // -1: not read from the store yet
};

// The record of a game as it is played: each line appended to the
// store's CODE.rec.part; Keep syncs it and renames it CODE.rec once the
// game is over. A game whose record cannot be written plays on without it:
// the first failure is kept in problem() (naming no code) and nothing more
// is written. Used by the game's own thread only.
//
// At each save the record so far is synced and marked (CODE.rec.marks: its
// length and the save's checksum) before the save is written. A game
// resumed from its save carries its record on: the record is cut back to
// the mark of the save the store holds, as the keys after it were lost with
// the play that was not saved, and goes on from there.
class GameRecord {
public:
    // A new game's record, begun empty.
    GameRecord(const Store& store, std::string code);
    // The record of a game resumed from its save, cut back to that save's
    // mark; sofar() holds it. Where there is none to carry on, or it is
    // damaged, problem() says why (naming the file, never the code) and the
    // record and its marks are gone.
    struct CarryOn {};
    GameRecord(const Store& store, std::string code, CarryOn);
    ~GameRecord();
    GameRecord(const GameRecord&) = delete;
    GameRecord& operator=(const GameRecord&) = delete;

    void Append(const std::string& line);
    // At the save point of these bytes: the record so far is the one that
    // leads to that save. The mark is noted here and written by WriteMarks,
    // which must come before the save is written.
    void Mark(const std::string& saveBytes);
    // The record synced, and the marks noted since the last call written.
    // "" when they hold; marks that cannot be written leave the record as
    // it is (a game that ends in this run still keeps it).
    StoreProblem WriteMarks();
    // "" when the record is now the game's CODE.rec; after Keep nothing is
    // appended.
    StoreProblem Keep();
    const StoreProblem& problem() const { return problem_; }
    // The record up to the save a resumed game carries it on from; null
    // for a new game's, or where there is none to carry on.
    const Recording* sofar() const { return sofar_ ? &*sofar_ : nullptr; }

private:
    void Fail(const std::string& what, int err);
    // Why the record cannot be carried on: it goes, with its marks.
    void CannotCarryOn(std::string why);

    const Store& store_;
    std::string code_;
    int fd_ = -1;
    std::uint64_t length_ = 0;  // bytes in the part file
    std::string marks_;         // the marks file's lines after its first
    bool marksWritten_ = true;  // marks_ is what the marks file holds
    std::optional<Recording> sofar_;
    StoreProblem problem_;
};

// What a joiner of a game that was set aside reads.
inline constexpr const char* kSetAsideLine =
    "That game's save is damaged: the server has set it aside and cannot resume it.";

// The Files port of one game: its save is the store's file of its code;
// the reference data is the server's own.
class StoreFiles final : public Files {
public:
    StoreFiles(const Store& store, std::string code);
    std::optional<std::string> read(const std::string& name) override;
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override;
    // Throws FileFailure with a message that names no code.
    void writeReplacing(const std::string& name, const std::string& bytes) override;

private:
    const Store& store_;
    std::string code_;
};

// A finished game's results, through the store: the game's ScoreKeeper.
class StoreScores final : public ScoreKeeper {
public:
    StoreScores(const Store& store, std::string code, ScoreKeeper& table)
        : store_(store), code_(std::move(code)), table_(table) {}
    std::string Record(const std::vector<ScoreEntry>& results) override { return store_.Finish(code_, results, table_); }

private:
    const Store& store_;
    std::string code_;
    ScoreKeeper& table_;
};

}  // namespace quandril::server
