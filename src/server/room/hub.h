#pragma once
// Every game of the server by its code: the live ones, and the unfinished
// ones of the store that wait for their traders. It opens games, lets
// clients in or tells them why not, and closes games left idle.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "server/room/game_code.h"
#include "server/room/guess_limit.h"
#include "server/room/replay_room.h"
#include "server/room/room.h"
#include "server/room/store.h"
#include "server/room/thread_safety.h"

namespace quandril::server {

struct HubSettings {
    int maxGames = 32;  // and as many replays of finished games at once, apart from the games
    std::int64_t idleMs = 30 * 60 * 1000;  // a game nobody types in or is at is saved and closed after this
    std::int64_t lobbyMs = 10 * 60 * 1000; // a lobby not started by then is closed
    std::int64_t emptyMs = 5 * 60 * 1000;  // a started game nobody is connected to is saved and closed after this
    JoinLinesFor joinLines;                // none: the lobby shows no lines
    std::optional<std::uint64_t> seed;     // the i-th game opened plays seed + i
    double speed = 1.0;
    int keepDays = 30;                     // an unfinished game untouched this long leaves the store
    std::function<FamePlaces(const std::vector<ScoreEntry>&)> places;  // where results stand in the hall of fame
    std::int64_t standInMs = 2 * 60 * 1000;  // a computer plays for a trader away this long (on the game's clock)
    LogSink log;
};

struct Entry {
    std::shared_ptr<Room> room;   // null when refused
    std::string refusal;          // the one line a refused client reads
    int seat = 0;                 // the seat it took, 0 watching
};

struct ReplayEntry {
    std::shared_ptr<ReplayRoom> replay;  // null when refused
    std::string refusal;
};

class Hub {
public:
    Hub(HubSettings settings, const Store& store, ScoreKeeper* scores);
    ~Hub();

    // The client asking what its login asks; when it is in, member is in
    // the room and the room draws for it.
    // address is the client's, which the limits on wrong codes count by.
    Entry Enter(Login login, const std::shared_ptr<Member>& member, std::string_view address = {}) EXCLUDES(m_);
    // The replay of the finished game of this code (a login's, checked
    // against the alphabet), played for member alone. A code with no
    // record is a wrong guess, refused as any unknown code is.
    ReplayEntry Replay(const std::string& code, const std::shared_ptr<Member>& member, std::string_view address = {})
        EXCLUDES(m_);
    // Drops ended games and closes idle ones; now is the steady clock in ms.
    void Housekeeping(std::int64_t nowMs) EXCLUDES(m_);
    // Closes every game as the server stops. Returns the log's last line,
    // true to the games: which wait in the store and which, never saved,
    // are lost.
    std::string CloseAll() EXCLUDES(m_);
    int LiveGames() const EXCLUDES(m_);
    int LiveReplays() const EXCLUDES(m_);
    // For the operator's door: the live games by number, and one ended
    // (its people told; it waits in the store at its last save). False
    // when no live game has that number.
    std::vector<GameSummary> Summaries(std::int64_t nowMs) const EXCLUDES(m_);
    bool EndGame(int number) EXCLUDES(m_);

private:
    // number 0: a new number from the store; watchCode "": a new one.
    RoomSettings SettingsFor(const std::string& code, int number, const std::string& watchCode) REQUIRES(m_);
    // A new game's lobby; null when the server runs as many as it may.
    std::shared_ptr<Room> OpenLocked() REQUIRES(m_);
    std::shared_ptr<Room> OpenRematch() EXCLUDES(m_);

    const HubSettings s_;
    const Store& store_;
    ScoreKeeper* const scores_;
    mutable Mutex m_;
    std::map<std::string, std::shared_ptr<Room>> live_ GUARDED_BY(m_);
    std::map<std::string, SeatRecord> waiting_ GUARDED_BY(m_);  // unfinished games of the store
    std::vector<std::shared_ptr<ReplayRoom>> replays_ GUARDED_BY(m_);
    int replaysOpened_ GUARDED_BY(m_) = 0;  // the replays' own numbers in the log
    std::uint64_t created_ GUARDED_BY(m_) = 0;  // new games opened: the i-th plays seed + i
    std::int64_t lastExpiryMs_ GUARDED_BY(m_) = 0;
    GuessLimit guesses_;  // its own lock
};

}  // namespace quandril::server
