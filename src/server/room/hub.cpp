/*
 * Keeps the server's games in three containers under one mutex: live rooms, unfinished games
 * waiting in the store, and running replays. Enter turns a login into a room, either newly opened,
 * already live or rebuilt from its waiting record, and seats the client there once the mutex is
 * released. Housekeeping has to be called again and again: it takes ended and overstayed rooms out
 * under the lock, closes them outside it, and puts the unfinished ones back among the waiting.
 * CloseAll empties the live games and replays for good, and the destructor relies on it.
 */
#include "server/room/hub.h"

#include "server/room/steady_clock.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace quandril::server {

namespace {
// 3,600,000 ms, one hour: the least time between two sweeps for stored games past their keep days,
// however often housekeeping runs.
constexpr std::int64_t kExpiryCheckMs = 60 * 60 * 1000;
}  // namespace

// The settings argument is moved from here, so the body must read s_. The store's unfinished games
// are loaded once; from then on Enter takes entries out of waiting_ and Housekeeping adds and
// expires them.
Hub::Hub(HubSettings settings, const Store& store, ScoreKeeper* scores)
    : s_(std::move(settings)), store_(store), scores_(scores), waiting_(store.Unfinished()) {
    if (s_.log && !waiting_.empty()) s_.log(std::to_string(waiting_.size()) + " unfinished games wait for their traders");
}

// Rooms hold a rematch callback that captures this hub, so they are closed before its members go.
// After an earlier CloseAll the containers are empty and this does nothing.
Hub::~Hub() { CloseAll(); }

namespace {

// "game 3", "games 3, 5 and 8".
std::string Games(const std::vector<int>& serials) {
    std::string text = serials.size() == 1 ? "game " : "games ";
    // For 3, 5 and 8 the separators are nothing, ", " and " and ". An empty list would come out as
    // a bare "games ", so CloseAll asks only for lists that hold something.
    for (std::size_t i = 0; i < serials.size(); ++i)
        text += (i == 0 ? "" : i + 1 == serials.size() ? " and " : ", ") + std::to_string(serials[i]);
    return text;
}

// "10 minutes", "1 minute", "90 seconds": the limits as the host set them.
std::string Span(std::int64_t ms) {
    // Whole minutes come first: 600000 gives "10 minutes", while 90000 leaves a remainder and
    // falls through to seconds.
    if (ms % 60000 == 0) return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    // Rounds to the nearest second: 1499 gives 1 and 1500 gives 2. Anything under half a second
    // would round to 0 and is raised to 1.
    const std::int64_t seconds = std::max<std::int64_t>(1, (ms + 500) / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

// Serves both new games and those taken from the store; a stored game passes its own number and
// watch code so that both survive the resumption. The lock must be held because candidate watch
// codes are compared with the keys of live_ and waiting_.
RoomSettings Hub::SettingsFor(const std::string& code, int number, const std::string& watchCode) {
    RoomSettings r;
    r.code = code;
    r.watchCode = watchCode;
    // A watch code of its own, never one of a game: it cannot take a seat.
    while (r.watchCode.empty() || r.watchCode == code || live_.count(r.watchCode) || waiting_.count(r.watchCode))
        r.watchCode = NewGameCode();
    // A problem in drawing a number does not stop the game: it is logged, and the number returned
    // is used all the same.
    if (number <= 0) {
        StoreProblem problem;
        number = store_.NewNumber(problem);
        if (!problem.empty() && s_.log) s_.log("game " + std::to_string(number) + ": " + problem);
    }
    r.serial = number;
    r.lines = s_.joinLines;
    r.speed = s_.speed;
    r.standInMs = s_.standInMs;
    r.store = &store_;
    r.scores = scores_;
    r.places = s_.places;
    // Rooms live no longer than their hub: it closes them all as it goes.
    r.rematch = [this] { return OpenRematch(); };
    r.log = s_.log;
    return r;
}

// The caller holds the lock from the limit check to the insertion, so two clients cannot both take
// the last place. Waiting games do not count towards the limit.
std::shared_ptr<Room> Hub::OpenLocked() {
    if (static_cast<int>(live_.size()) >= s_.maxGames) return nullptr;
    std::string code;
    // Waiting codes are avoided too, or a new game would shadow a stored one: Enter looks in live_
    // first, and its traders could not get back.
    do code = NewGameCode();
    while (live_.count(code) || waiting_.count(code));
    RoomSettings settings = SettingsFor(code, 0, "");
    // created_ is read before it goes up, so with seed 100 the first games get 100, 101 and 102.
    // Games resumed from the store do not pass here and leave the count alone.
    if (s_.seed) settings.seed = *s_.seed + created_;
    ++created_;
    auto room = std::make_shared<Room>(std::move(settings));
    live_.emplace(code, room);
    if (s_.log) s_.log("game " + std::to_string(room->serial()) + ": opened");
    return room;
}

// Rooms reach this through their rematch callback, and it takes the lock itself, so it must not be
// called with m_ held. The old game keeps its place in live_ until housekeeping or CloseAll
// removes it: with maxGames 1, a rematch asked before then gets null.
std::shared_ptr<Room> Hub::OpenRematch() {
    MutexLock lock(m_);
    return OpenLocked();
}

// The login is taken by value because its code may be rewritten below. A refusal comes back as a
// null room with one line of text.
Entry Hub::Enter(Login login, const std::shared_ptr<Member>& member, std::string_view address) {
    // A replay is no game to enter: a door that plays them asks Replay.
    if (login.ask == Ask::Replay) return {nullptr, "This door plays no replays of finished games."};
    std::shared_ptr<Room> room;
    {
        // One lock spans the lookup and the move from waiting_ to live_. Two traders returning to
        // a stored game at once therefore share one Room: the second finds it live.
        MutexLock lock(m_);
        const std::string busy = "The server runs as many games as it may (" + std::to_string(s_.maxGames) + "): try again later.";
        if (login.ask == Ask::Open) {
            room = OpenLocked();
            if (!room) return {nullptr, busy};
        } else if (login.ask == Ask::Join || login.ask == Ask::Watch) {
            // A watcher may come by the game's watch code (or its code).
            if (login.ask == Ask::Watch) {
                // A match by watch code is replaced with the game's own code, since both maps are
                // keyed by that and the lookups below use it.
                for (const auto& [code, game] : live_)
                    if (game->watchCode() == login.code) login.code = code;
                for (const auto& [code, seats] : waiting_)
                    if (seats.watchCode == login.code) login.code = code;
            }
            // Every code looked up is a guess, unless this client's key (or
            // seat line) is bound to a seat of that very game: a trader
            // coming back is never held up by someone else's guessing.
            const auto liveIt = live_.find(login.code);
            const auto waitingIt = waiting_.find(login.code);
            // A seat line takes precedence over the key: when one is given, only its binding is
            // compared. A client with neither is never bound and always passes through the guess
            // limit.
            const std::string who = login.seat.empty() ? member->key : SeatLineBinding(login.seat);
            const bool bound = login.ask == Ask::Join && !who.empty() &&
                               ((liveIt != live_.end() && liveIt->second->SeatBoundTo(who)) ||
                                (waitingIt != waiting_.end() && std::find(waitingIt->second.keys.begin(), waitingIt->second.keys.end(),
                                                                          who) != waitingIt->second.keys.end()));
            if (!bound) {
                const std::int64_t now = SteadyMs();
                // Checked before anything is said about the code, so an address over its limit
                // gets the same refusal for right and wrong codes.
                std::string refusal = guesses_.Check(address, now);
                if (!refusal.empty()) return {nullptr, refusal};
                // A wrong seat code of a right game is a guess of that seat.
                if ((liveIt == live_.end() && waitingIt == waiting_.end() && !store_.SetAside(login.code)) ||
                    !login.seat.empty())
                    guesses_.Wrong(address, now);
            }
            if (auto it = live_.find(login.code); it != live_.end()) {
                room = it->second;
            } else if (auto w = waiting_.find(login.code); w != waiting_.end() && login.ask == Ask::Join) {
                // A resumed game needs a free place like a new one. When there is none it stays in
                // waiting_ and can be tried again.
                if (static_cast<int>(live_.size()) >= s_.maxGames) return {nullptr, busy};
                room = std::make_shared<Room>(SettingsFor(login.code, w->second.number, w->second.watchCode), w->second);
                live_.emplace(login.code, room);
                // Erased last, because the Room is built from this entry; if building it throws,
                // the game is still waiting. A watcher never gets here, so only a joiner brings a
                // game back from the store.
                waiting_.erase(w);
                if (s_.log) s_.log("game " + std::to_string(room->serial()) + ": taken from the store");
            }
        }
    }
    // Only a joiner is told that the game is set aside; a watcher gets the same answer as for an
    // unknown code.
    if (!room && login.ask == Ask::Join && store_.SetAside(login.code)) return {nullptr, kSetAsideLine};
    if (!room) return {nullptr, "No game has that code."};
    int seat = 0;
    // Called without the lock, so seating a member does not hold up the rest of the hub. The
    // shared pointer keeps the room in being even if housekeeping drops it from live_ meanwhile.
    std::string refusal = room->Enter(member, login.ask == Ask::Watch, &seat, login.seat);
    if (!refusal.empty()) return {nullptr, refusal};
    return {room, "", seat};
}

// The record is read before the lock is taken, so a slow disk does not stall the live games. The
// lock covers just the limit check and the listing, and the start comes after it.
ReplayEntry Hub::Replay(const std::string& code, const std::shared_ptr<Member>& member, std::string_view address) {
    const std::int64_t now = SteadyMs();
    if (std::string refusal = guesses_.Check(address, now); !refusal.empty()) return {nullptr, refusal};
    // Only a finished game has a record by this name: a live game's code
    // is as unknown here as any other, and says nothing of that game.
    Recording record;
    std::string problem;
    const RecordFound found = ReadRecord(store_.dir() + '/' + store_.RecordName(code), record, problem);
    // Only a missing record counts as a wrong guess; an unplayable one proves the code was right.
    if (found == RecordFound::None) {
        guesses_.Wrong(address, now);
        return {nullptr, "No game has that code."};
    }
    if (found == RecordFound::Unplayable) {
        if (s_.log) s_.log("a finished game's record cannot be played back: " + problem);
        return {nullptr, "That game's record cannot be played back."};
    }
    std::shared_ptr<ReplayRoom> replay;
    {
        MutexLock lock(m_);
        if (static_cast<int>(replays_.size()) >= s_.maxGames)
            return {nullptr, "The server plays as many replays at once as it may (" + std::to_string(s_.maxGames) +
                                 "): try again later."};
        ReplaySettings settings;
        settings.serial = ++replaysOpened_;
        settings.recording = std::move(record);
        settings.speed = s_.speed;
        // joinLines may be unset, and calling an empty std::function throws.
        if (s_.joinLines) settings.again = s_.joinLines(code).replay;
        settings.log = s_.log;
        replay = std::make_shared<ReplayRoom>(std::move(settings), member);
        replays_.push_back(replay);
    }
    if (s_.log) s_.log("replay " + std::to_string(replay->serial()) + ": a finished game is played back");
    // One that cannot start is done: the next housekeeping drops it.
    if (std::string refusal = replay->Start(); !refusal.empty()) return {nullptr, refusal};
    return {replay, ""};
}

// Works in two phases: everything due is collected and unlisted under the lock, then closed
// without it. Nobody can enter a room by its code once it is unlisted.
void Hub::Housekeeping(std::int64_t nowMs) {
    std::vector<std::pair<std::shared_ptr<Room>, Room::Overstay>> toClose;
    std::vector<std::pair<std::shared_ptr<ReplayRoom>, bool>> replaysDone;  // and whether idle
    {
        MutexLock lock(m_);
        for (auto it = replays_.begin(); it != replays_.end();) {
            const bool done = (*it)->Done();
            if (!done && !(*it)->Idle(nowMs, s_.idleMs)) {
                ++it;
                continue;
            }
            // The copy keeps the replay alive past the erase, until it is closed below. The flag
            // is true for one that was idle rather than done.
            replaysDone.emplace_back(*it, !done);
            it = replays_.erase(it);
        }
        // Stored games expire as they age, not only at a start.
        if (nowMs - lastExpiryMs_ >= kExpiryCheckMs) {
            lastExpiryMs_ = nowMs;
            for (auto it = waiting_.begin(); it != waiting_.end();) {
                std::string line;
                // Age is judged by calendar time, as steady clock readings mean nothing after a
                // restart; the steady clock only spaces the sweeps. An expired game leaves
                // waiting_ as well, so its code stops working at once.
                if (!store_.ExpireIfOld(it->first, std::time(nullptr), s_.keepDays, line)) {
                    ++it;
                    continue;
                }
                if (s_.log) s_.log(line);
                it = waiting_.erase(it);
            }
            if (std::string line = store_.ExpireRecords(std::time(nullptr), s_.keepDays); !line.empty() && s_.log)
                s_.log(line);
        }
        for (auto it = live_.begin(); it != live_.end();) {
            const auto& room = it->second;
            room->Tick(nowMs);  // a chat line's time on the status lines
            const bool idle = room->Idle(nowMs, s_.idleMs);
            const Room::Overstay over = room->Overstayed(nowMs, s_.lobbyMs, s_.emptyMs);
            if (room->Ended() || idle || over != Room::Overstay::No) {
                // room is a reference into the map, so it must be copied before the erase destroys
                // it. Idleness wins over the other limits: a room both idle and overstayed is
                // stored as No and closed as idle.
                toClose.push_back({room, idle ? Room::Overstay::No : over});
                it = live_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Closed outside the lock: a game's thread may take a moment to unwind.
    for (const auto& [replay, idle] : replaysDone) {
        replay->Close(idle ? "the replay was idle and is closed." : "", "the replay was idle");
        if (s_.log) s_.log("replay " + std::to_string(replay->serial()) + (idle ? ": closed, idle" : ": closed"));
    }
    for (const auto& [room, over] : toClose) {
        // Read before Close, so the log gives a reason only for a game that had not already ended.
        const bool ended = room->Ended();
        if (over == Room::Overstay::Lobby)
            room->Close("the game was not started within " + Span(s_.lobbyMs) + " and is closed.", "the lobby's time was up");
        else if (over == Room::Overstay::Empty)
            room->Close("", "nobody was connected");
        else
            room->Close("the game was idle and is closed.", "the game was idle");
        // Asked after Close, unlike in CloseAll, so the log line and the return to the store go by
        // the state the room was left in.
        const bool finished = room->Finished();
        if (s_.log) {
            std::string line = "game " + std::to_string(room->serial()) + ": closed";
            if (!ended && over == Room::Overstay::Lobby) line += ", not started within " + Span(s_.lobbyMs);
            else if (!ended && over == Room::Overstay::Empty) line += ", nobody connected for " + Span(s_.emptyMs);
            else if (!ended) line += ", idle";
            if (!finished && room->Saved()) line += "; it waits in the store at its last save";
            else if (!finished && room->Started()) line += "; it was never saved and is lost";
            s_.log(line);
        }
        if (finished) continue;
        MutexLock lock(m_);
        // The store is read afresh, since seats and saves may have changed while the game was
        // live. The lock is taken anew for each room, and emplace leaves an entry that is already
        // there untouched.
        for (auto& [code, seats] : store_.Unfinished())
            if (code == room->code()) waiting_.emplace(code, seats);
        // Closed before its first save: nothing to come back to.
        if (!waiting_.count(room->code())) store_.ForgetNeverSaved(room->code());
    }
}

std::string Hub::CloseAll() {
    std::map<std::string, std::shared_ptr<Room>> rooms;
    std::vector<std::shared_ptr<ReplayRoom>> replays;
    {
        MutexLock lock(m_);
        // Swapping empties the hub under the lock and leaves the closing to be done outside it. A
        // second call finds nothing and reports that no game was running.
        rooms.swap(live_);
        replays.swap(replays_);
    }
    for (const auto& replay : replays) replay->Close("the server stops.", "the server stops");
    std::vector<int> kept, lost;
    int lobbies = 0;
    for (auto& [code, room] : rooms) {
        // The state is asked before Close because the farewell depends on it. A finished game gets
        // the plain farewell, as does a lobby.
        const bool finished = room->Finished();
        const bool saved = room->Saved();
        const bool started = room->Started();
        std::string farewell = "the server stops.";
        if (!finished && saved) {
            farewell = "the server stops; your game waits at its last save.";
            kept.push_back(room->serial());
        } else if (!finished && started) {
            farewell = "the server stops; this game was never saved and is lost.";
            lost.push_back(room->serial());
        } else if (!started) {
            ++lobbies;
        }
        room->Close(farewell, "the server stops");
    }
    // With game 3 saved and two lobbies open, the result is "stopping: game 3 waits in the store
    // at its last save; 2 lobbies are called off".
    std::vector<std::string> parts;
    if (!kept.empty()) parts.push_back(Games(kept) + (kept.size() == 1 ? " waits" : " wait") + " in the store at its last save");
    if (!lost.empty()) parts.push_back(Games(lost) + (lost.size() == 1 ? " was" : " were") + " never saved and " + (lost.size() == 1 ? "is" : "are") + " lost");
    if (lobbies > 0) parts.push_back(std::to_string(lobbies) + (lobbies == 1 ? " lobby is" : " lobbies are") + " called off");
    std::string line = "stopping: ";
    if (parts.empty()) return line + "no game was running";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : "; ") + parts[i];
    return line;
}

// The rooms are copied under the lock and asked for their summaries outside it, so a room may
// close in between. The map runs in order of code, hence the sort by number.
std::vector<GameSummary> Hub::Summaries(std::int64_t nowMs) const {
    std::vector<std::shared_ptr<Room>> rooms;
    {
        MutexLock lock(m_);
        for (const auto& [code, room] : live_) rooms.push_back(room);
    }
    std::vector<GameSummary> games;
    for (const auto& room : rooms) games.push_back(room->Summary(nowMs));
    std::sort(games.begin(), games.end(), [](const GameSummary& a, const GameSummary& b) { return a.number < b.number; });
    return games;
}

// The room stays in live_ until housekeeping, so until then it still counts as live and a second
// call with its number also returns true.
bool Hub::EndGame(int number) {
    std::shared_ptr<Room> room;
    {
        MutexLock lock(m_);
        for (const auto& [code, live] : live_)
            if (live->serial() == number) room = live;
    }
    if (!room) return false;
    // Closed here, outside the lock; the next housekeeping finds it ended
    // and gives it back to the store as it does every closed game.
    room->Close("the server's operator ended the game.", "ended by the operator");
    if (s_.log) s_.log("game " + std::to_string(number) + ": ended by the operator");
    return true;
}

// Includes games that have ended but that housekeeping has not yet dropped.
int Hub::LiveGames() const {
    MutexLock lock(m_);
    return static_cast<int>(live_.size());
}

int Hub::LiveReplays() const {
    MutexLock lock(m_);
    return static_cast<int>(replays_.size());
}

}  // namespace quandril::server
