#pragma once
// One game and the people at it: its lobby, its seats and watchers, the
// thread that plays it (through Play, as every front end does), and the
// two ways between them, frames out to every client's view and keys in
// from the seat the game waits for. Nothing here knows how a client is
// connected.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/companion_panel.h"
#include "app/game_account.h"
#include "core/computer_level.h"
#include "core/ports.h"
#include "platform/portable/score_table.h"
#include "rules/game_state.h"
#include "server/room/chat.h"
#include "server/room/game_summary.h"
#include "server/room/lobby_screen.h"
#include "server/room/steady_clock.h"
#include "server/room/store.h"
#include "server/room/table.h"
#include "server/room/thread_safety.h"
#include "server/room/view.h"

namespace quandril::server {

// The log: one line at a time, from any thread.
using LogSink = std::function<void(const std::string&)>;

// The connection's side of a client, called from any thread and never
// blocking.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    // Something waits in the client's view to be sent.
    virtual void outputReady() = 0;
    // End the connection once what waits has been sent; why is the end's
    // reason, for the door's log ("left with Ctrl-C", "the server stops").
    virtual void hangUp(const std::string& why) = 0;
};

// What a friend types to join a game and to watch it, as the doors that
// serve them word it (an ssh command line, say; a line per door, "\n"
// between them), for a user name: a game's code (or CODE-SEAT) for join,
// a watch code for watch.
struct JoinLines {
    std::string join, watch;
    std::string replay;  // the replay of a finished game, where a door plays one ("" where none does)
};
using JoinLinesFor = std::function<JoinLines(const std::string& code)>;

// A client in a room, as its door made it. Nothing of it changes once it
// is shared: where it sits, and whether it is gone, the room keeps.
struct Member {
    Member(std::shared_ptr<View> v, ClientLink& l, std::string k, std::string a = "")
        : view(std::move(v)), link(l), key(std::move(k)), address(std::move(a)) {}
    const std::shared_ptr<View> view;
    ClientLink& link;
    const std::string key;  // who it is to its door (a public key's fingerprint, a browser's token's), "" without one
    const std::string address;  // its client's, for the operator's door ("" when its door does not say)
};

// Watchers a game takes at most: a crowd of them is no one's game.
inline constexpr std::size_t kMostWatchers = 8;
// Keys of the waiting seat that may wait for the game; more are dropped.
inline constexpr std::size_t kMostQueuedKeys = 64;
// A seat the game waits for: a person's (1-4), or nobody's (a computer's turn).
inline constexpr int kNobody = -1;

// What the hall of fame adds to the name of a person whose result a
// stand-in helped to make.
inline constexpr const char* kStandInMark = " (A STAND-IN HELPED)";

// The results as the hall of fame keeps them, a person's result that a
// stand-in helped to make marked in its name (the people's seats come first).
class HelpedScores final : public ScoreKeeper {
public:
    HelpedScores(ScoreKeeper& inner, std::function<std::vector<bool>()> helped)
        : inner_(inner), helped_(std::move(helped)) {}
    std::string Record(const std::vector<ScoreEntry>& results) override;
    // The results as last given to the table, marks and all.
    const std::vector<ScoreEntry>& Recorded() const { return recorded_; }

private:
    ScoreKeeper& inner_;
    std::function<std::vector<bool>()> helped_;
    std::vector<ScoreEntry> recorded_;
};

// The events a room's companion panel keeps, the newest: a client's panel
// shows the last this many (one a row at least), and a game's memory stays
// bounded by them.
inline constexpr std::size_t kMostPanelEvents = 64;

// Thrown on the game's thread when its room closes: it unwinds the game.
struct GameClosed {};

struct RoomSettings {
    std::string code;
    int serial = 0;                   // the game's number in the log, never its code
    std::string watchCode;            // watchers' own code: it takes no seat
    JoinLinesFor lines;               // none: the user names stand for the lines
    std::optional<std::uint64_t> seed;
    double speed = 1.0;               // how many times faster the game's clock runs; 0: no waits
    std::int64_t standInMs = 2 * 60 * 1000;  // a computer plays for a trader away this long (the game's clock)
    const Store* store = nullptr;
    ScoreKeeper* scores = nullptr;
    // Where results recorded in scores stand in its table (none: not said).
    std::function<FamePlaces(const std::vector<ScoreEntry>&)> places;
    // A new lobby for the same people once the game is over (null when the
    // server may open no more games; none: no rematch).
    std::function<std::shared_ptr<class Room>()> rematch;
    LogSink log;
};

// The opener's key at the final screen: a new lobby, the same people.
inline constexpr int kRematchKey = 'R';

// Every field below the settings is guarded by the room's one mutex; the
// game's thread alone holds the game (in RunGame). The room calls views
// and links with its mutex held: they never call back.
class Room final : public Table {
public:
    // A new game in its lobby.
    explicit Room(RoomSettings settings);
    // An unfinished game of the store, waiting for its traders.
    Room(RoomSettings settings, const SeatRecord& seats);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // A client comes in: as a trader (the opener is the first) or watching.
    // "" when it is in, else the one line that tells it why not; seat, when
    // given, is the seat it took (0 watching).
    // seatCode is the seat's own code a client without a key comes back
    // with (CODE-SEAT), "" for none.
    std::string Enter(const std::shared_ptr<Member>& member, bool watching, int* seat = nullptr,
                      const std::string& seatCode = "") EXCLUDES(m_);
    void Leave(const std::shared_ptr<Member>& member) override EXCLUDES(m_);
    // Keys a client typed, as its door decoded them.
    void Typed(const Member& member, const std::vector<int>& keys) override EXCLUDES(m_);
    void Resized(const Member& member, int rows, int cols) override EXCLUDES(m_);
    // The lobby's computer traders, as far as seats are left (a rematch's).
    void AddComputers(const std::vector<ComputerLevel>& levels) EXCLUDES(m_);
    // A chat line from a client, for a door whose client types it whole
    // (the Tab entry sends its lines the same way): at most
    // kLongestChatLine cells, control codes shown as ^X, at most
    // kChatLinesAMinute a minute a client; every client of the game reads
    // it. Never logged nor saved. A game not yet started takes none.
    void Say(const Member& member, std::string_view line) EXCLUDES(m_);
    // From the server's main thread, now and then: a status line that
    // changes by itself (a chat line's time is up) is drawn again.
    void Tick(std::int64_t nowMs) EXCLUDES(m_);

    // Housekeeping, from the server's main thread.
    bool Ended() const EXCLUDES(m_);     // the game's thread is over, or the lobby was given up
    bool Finished() const EXCLUDES(m_);  // the game reached its end
    bool Started() const EXCLUDES(m_);
    bool Saved() const EXCLUDES(m_);     // the store holds a save of this game
    bool AwaitsKey() const EXCLUDES(m_);  // the game's thread waits in a read for a key
    bool Empty() const EXCLUDES(m_);     // nobody connected
    std::int64_t QuietSinceMs() const EXCLUDES(m_);  // the last key or arrival (steady clock)
    // Quiet for longer than idleMs with nobody to wait for: no one here, a
    // started game, or a lobby whose opener is away.
    bool Idle(std::int64_t nowMs, std::int64_t idleMs) const EXCLUDES(m_);
    // Past a fair share of the server's places: a lobby open longer than
    // lobbyMs, or a game past its lobby that nobody has been connected to
    // for emptyMs.
    enum class Overstay { No, Lobby, Empty };
    Overstay Overstayed(std::int64_t nowMs, std::int64_t lobbyMs, std::int64_t emptyMs) const EXCLUDES(m_);
    // Ends the game's thread and every connection, each told the farewell
    // line (none for ""), each door's log given why; the store keeps the
    // game at its last save.
    void Close(const std::string& farewell, const std::string& why) EXCLUDES(m_);
    // A seat of this game is bound to this identity (never "").
    bool SeatBoundTo(const std::string& who) const EXCLUDES(m_);
    // What the operator's door shows of it at nowMs (steady clock).
    GameSummary Summary(std::int64_t nowMs) const EXCLUDES(m_);
    const std::string& code() const { return s_.code; }
    const std::string& watchCode() const { return s_.watchCode; }
    int serial() const override { return s_.serial; }

    // The game's side (its thread only).
    void Observe(const GameState& st, const Frame& frame) EXCLUDES(m_);
    void Present(const Frame& frame, const GameState& st) EXCLUDES(m_);
    int ReadKey(const GameState& st, bool wait) EXCLUDES(m_);
    void FlushKeys() EXCLUDES(m_);
    // Waits until the game clock's deadline (steady ms); throws GameClosed.
    void SleepUntil(std::int64_t steadyMs) EXCLUDES(m_);
    [[noreturn]] void HoldFinished() EXCLUDES(m_);
    void Bell() EXCLUDES(m_);

private:
    enum class Phase { Lobby, Playing, Over };
    // A member where it is in the room; gone once it was bid farewell or
    // hung up, until its door says it has left.
    struct Place {
        Place() = default;
        Place(std::shared_ptr<Member> m) : member(std::move(m)), lastKeyMs(SteadyMs()) {}  // NOLINT: {member} makes one
        std::shared_ptr<Member> member;
        std::int64_t lastKeyMs = 0;         // its last key, or its arrival (steady clock)
        bool gone = false;
        std::string toldTitle;              // the turn's title its view has
        std::optional<std::string> chat;    // its chat entry, while open
        ChatPace pace;
        std::string notice;                 // a word for it alone on its status line, until
        std::int64_t noticeUntil = 0;
    };
    struct Seat {
        std::string key;
        Place at;  // no member: the seat waits for its trader
        std::int64_t awaySinceMs = 0;  // steady clock, while no member is at it
        bool stoodIn = false;          // a computer plays its turns, until its trader's next key
        bool helped = false;           // a computer has played for it in this run
    };
    // What the lobby settled, for the game's thread.
    struct Start {
        bool saved = false;  // the store's game, else a new one
        int people = 0;
        std::vector<ComputerLevel> computers;
        // A new game's seats, for the store with its first save: a game
        // that never saves leaves none behind.
        std::optional<SeatRecord> seats;
    };

    // The member's place and its seat (0 watching); null when it is not here.
    Place* PlaceLocked(const Member& member, int& seat) REQUIRES(m_);
    std::string EnterLobby(const std::shared_ptr<Member>& member, bool watching, const std::string& seatCode, int& seat)
        REQUIRES(m_);
    std::string EnterGame(const std::shared_ptr<Member>& member, bool watching, const std::string& seatCode, int& seat)
        REQUIRES(m_);
    // A seat bound to who whose trader is still here: told to come another way.
    static std::string HeldRefusal(const std::string& who);
    // The line of the door the place's client came in by for this user
    // name (its view's; else the first door's), or the name without doors.
    std::string LineFor(const Place& place, const std::string& user, bool watching) const;
    // The line that brings this seat (0: a watcher) back by the place's door.
    std::string LineBackLocked(const Place& place, int seat) const REQUIRES(m_);
    // What a farewell adds: the line back while the game can come back, else that none does.
    std::string WayBackLocked(const Place& place, int seat) const REQUIRES(m_);
    bool ComesBackLocked() const REQUIRES(m_);
    void CtrlCLocked(Place& place, int seat, int key) REQUIRES(m_);
    void LobbyKeyLocked(int seat, int key) REQUIRES(m_);
    void GameKeyLocked(int seat, int key) REQUIRES(m_);
    void StartLocked(Start start) REQUIRES(m_);
    // The game's thread; false (the room ended, everyone told) when it cannot start.
    bool StartThreadLocked(Start start) REQUIRES(m_);
    LobbyView LobbyViewLocked() const REQUIRES(m_);
    void ShowLobbyLocked() REQUIRES(m_);
    // nowMs: the moment the status lines are for (-1: now).
    void ShowAllLocked(std::int64_t nowMs = -1) REQUIRES(m_);
    void ShowLocked(Place& place, int seat, std::int64_t nowMs = -1) REQUIRES(m_);
    void RingLocked(const Place& place) REQUIRES(m_);
    std::string StatusLocked(const Place& place, int seat, std::int64_t nowMs) const REQUIRES(m_);
    std::string TurnStatusLocked(int seat) const REQUIRES(m_);
    std::string TitleLocked(int seat) const REQUIRES(m_);
    // Its view told whose turn it is; yours: the turn has just come to it.
    void TellTurnLocked(Place& place, int seat, bool yours) REQUIRES(m_);
    // A key of an open chat entry, or Tab opening one: true when the chat took it.
    bool ChatKeyLocked(Place& place, int seat, int key) REQUIRES(m_);
    void SayLocked(Place& place, int seat, const std::string& text) REQUIRES(m_);
    void RedrawAtLocked(std::int64_t ms) REQUIRES(m_);
    std::string NameLocked(std::size_t seat) const REQUIRES(m_);
    // The line, then the hang-up, for one member or every one still here
    // (each told its way back, when line is not "").
    void FarewellLocked(Place& place, const std::string& line, const std::string& why) REQUIRES(m_);
    void SayFarewellLocked(const std::string& line, const std::string& why) REQUIRES(m_);
    bool SwitchSeatLocked(int seat) REQUIRES(m_);
    // A computer plays this seat's turns (the game's question, each read).
    bool StandingIn(int seat) EXCLUDES(m_);
    void StandInLocked(std::size_t i, const std::string& why) REQUIRES(m_);
    std::vector<bool> HelpedSeats() const EXCLUDES(m_);
    // When the trader away at seat i gets a stand-in (steady ms).
    std::int64_t StandInDueLocked(std::size_t i) const REQUIRES(m_);
    // The game comes to its quarter's save: the bytes are written when it
    // next reads a key, once the screen before the read has gone out, so a
    // trader's frame never waits on the disk.
    void SavePoint(const std::string& bytes, const GameState& st) EXCLUDES(m_);
    void WritePendingSave() EXCLUDES(m_);
    // recordKept: the store keeps the game's record, which its replay line plays back.
    void GameOver(const GameState& st, bool recorded, const std::vector<ScoreEntry>& results, bool recordKept = false)
        EXCLUDES(m_);
    // Everyone still here moves to a new lobby, the computers too.
    void Rematch() EXCLUDES(m_);
    // The room the members moved to, for what their doors still send here.
    std::shared_ptr<Room> NextFor(const Member& member) EXCLUDES(m_);
    void RunGame(const Start& start) EXCLUDES(m_);
    void Log(const std::string& line) const;

    const RoomSettings s_;
    mutable Mutex m_;
    std::condition_variable cv_;  // keys came, or the room closes
    Phase phase_ GUARDED_BY(m_) = Phase::Lobby;
    bool closing_ GUARDED_BY(m_) = false;
    bool ended_ GUARDED_BY(m_) = false;
    bool started_ GUARDED_BY(m_) = false;
    bool saved_ GUARDED_BY(m_) = false;  // the store has its save, from before this run or of it
    bool saveFailed_ GUARDED_BY(m_) = false;  // the last save could not be kept: the traders' status lines say so
    struct PendingSave {
        std::string bytes;
        int year = 0;
        int quarter = 0;
    };
    std::optional<PendingSave> pendingSave_;  // the game's thread only
    std::optional<SeatRecord> unwrittenSeats_;  // the game's thread only: kept just before the first save
    std::vector<Seat> seats_ GUARDED_BY(m_);  // index 0 is trader 1, the opener
    std::vector<ComputerLevel> computers_ GUARDED_BY(m_);  // the lobby's computer traders, by level
    std::vector<Place> watchers_ GUARDED_BY(m_);
    std::deque<int> queue_ GUARDED_BY(m_);  // keys of the waiting seat
    int keyedSeat_ GUARDED_BY(m_) = 0;      // the seat that typed the last key queued for the game
    // The game thread waits in ReadKey for a key; the first keptKeys_ of
    // queue_ came meanwhile (a wait starts with it empty) and stay at a flush.
    bool readWaits_ GUARDED_BY(m_) = false;
    std::size_t keptKeys_ GUARDED_BY(m_) = 0;
    bool readingPaste_ GUARDED_BY(m_) = false;  // the game read a paste's start, not its end
    int waiting_ GUARDED_BY(m_) = 1;
    int asked_ GUARDED_BY(m_) = 1;  // the seat the game last waited on, kNobody after a computer's turn
    bool chair_ GUARDED_BY(m_) = true;  // the waiting key is the opener's as the game's chair, no turn of a trader
    int passedTo_ GUARDED_BY(m_) = 0;   // a stand-in began at this seat: a read waiting for its trader ends
    int year_ GUARDED_BY(m_) = 0, quarter_ GUARDED_BY(m_) = 0;  // the game's, as last observed
    std::vector<std::string> names_ GUARDED_BY(m_);  // the traders' names as the game knows them
    std::string computerTurn_ GUARDED_BY(m_);        // the computer trader whose turn it is, "" between turns
    Frame frame_ GUARDED_BY(m_){};
    bool haveFrame_ GUARDED_BY(m_) = false;
    CompanionPanel panel_ GUARDED_BY(m_);
    std::string account_ GUARDED_BY(m_);  // the finished game's, for the panel and every farewell
    bool rematching_ GUARDED_BY(m_) = false;
    std::shared_ptr<Room> next_ GUARDED_BY(m_);  // the rematch's lobby, once everyone moved to it
    std::deque<std::string> chat_ GUARDED_BY(m_);  // the game's chat lines, newest first, kChatLinesKept at most
    std::int64_t chatUntil_ GUARDED_BY(m_) = 0;    // the newest is on the status lines until
    std::int64_t redrawAt_ GUARDED_BY(m_) = std::numeric_limits<std::int64_t>::max();  // when a status line next changes by itself
    std::int64_t quietSince_ GUARDED_BY(m_);
    const std::int64_t openedMs_;                   // the room's making (steady clock)
    std::int64_t lastLeftMs_ GUARDED_BY(m_);        // someone last left
    std::thread thread_ GUARDED_BY(m_);  // the game's; taken out to be joined
};

}  // namespace quandril::server
