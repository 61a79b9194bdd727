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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/companion_panel.h"
#include "core/computer_level.h"
#include "core/ports.h"
#include "platform/portable/score_table.h"
#include "rules/game_state.h"
#include "server/room/lobby_screen.h"
#include "server/room/store.h"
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
    // End the connection once what waits has been sent.
    virtual void hangUp() = 0;
};

struct Member {
    Member(std::shared_ptr<View> v, ClientLink& l, std::string k) : view(std::move(v)), link(l), key(std::move(k)) {}
    const std::shared_ptr<View> view;
    ClientLink& link;
    const std::string key;  // the public key's fingerprint, "" without one
    // The room's, under its lock.
    int seat = 0;     // the trader's seat (1-4); 0 watching
    bool gone = false;
};

// Keys of the waiting seat that may wait for the game; more are dropped.
inline constexpr std::size_t kMostQueuedKeys = 64;
// A seat the game waits for: a person's (1-4), or nobody's (a computer's turn).
inline constexpr int kNobody = -1;

// Thrown on the game's thread when its room closes: it unwinds the game.
struct GameClosed {};

struct RoomSettings {
    std::string code;
    int serial = 0;                   // the game's number in the log, never its code
    std::string joinLine, watchLine;  // what friends type, as the door words it
    std::optional<std::uint64_t> seed;
    double speed = 1.0;               // how many times faster the game's clock runs; 0: no waits
    const Store* store = nullptr;
    ScoreKeeper* scores = nullptr;
    LogSink log;
};

class Room {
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
    std::string Enter(const std::shared_ptr<Member>& member, bool watching, int* seat = nullptr);
    void Leave(const std::shared_ptr<Member>& member);
    // Keys a client typed, as its door decoded them.
    void Typed(Member& member, const std::vector<int>& keys);
    void Resized(Member& member, int rows, int cols);

    // Housekeeping, from the server's main thread.
    bool Ended() const;        // the game's thread is over, or the lobby was given up
    bool Finished() const;     // the game reached its end
    bool Started() const;
    bool Saved() const;        // the store holds a save of this game
    bool Empty() const;        // nobody connected
    std::int64_t QuietSinceMs() const;  // the last key or arrival (steady clock)
    // Ends the game's thread and every connection; the store keeps the
    // game at its last save.
    void Close(const std::string& why);
    // A seat of this game is bound to this key (never "").
    bool SeatBoundTo(const std::string& key) const;
    const std::string& code() const { return s_.code; }
    int serial() const { return s_.serial; }

    // The game's side (its thread only).
    void Observe(const GameState& st, const Frame& frame);
    void Present(const Frame& frame, const GameState& st);
    int ReadKey(const GameState& st, bool wait);
    void FlushKeys();
    // Waits until the game clock's deadline (steady ms); throws GameClosed.
    void SleepUntil(std::int64_t steadyMs);
    [[noreturn]] void HoldFinished();
    void Bell();

private:
    enum class Phase { Lobby, Playing, Over };
    struct Seat {
        std::string key;
        std::shared_ptr<Member> member;
    };
    // What the lobby settled, for the game's thread.
    struct Start {
        bool saved = false;  // the store's game, else a new one
        int people = 0;
        std::vector<ComputerLevel> computers;
    };

    std::string EnterLobby(const std::shared_ptr<Member>& member, bool watching);
    std::string EnterGame(const std::shared_ptr<Member>& member, bool watching);
    void LobbyKey(Member& member, int key);
    void GameKeyLocked(Member& member, int key);
    void StartLocked(Start start);
    void ShowLobbyLocked();
    void ShowAllLocked();
    void ShowLocked(Member& member);
    std::string StatusLocked() const;
    // Every client still here: the line, marked gone, hung up.
    void SayFarewellLocked(const std::string& line);
    void SavePoint(const std::string& bytes, const GameState& st);
    void GameOver(bool recorded);
    bool SwitchSeatLocked(int seat);
    void RunGame(const Start& start);
    void Log(const std::string& line) const;

    const RoomSettings s_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    Phase phase_ = Phase::Lobby;
    bool closing_ = false;
    bool ended_ = false;
    bool started_ = false;
    bool saved_ = false;       // the store has its save, from before this run or of it
    std::vector<Seat> seats_;  // index 0 is trader 1, the opener
    std::vector<ComputerLevel> computers_;  // the lobby's computer traders, by level
    std::vector<std::shared_ptr<Member>> watchers_;
    std::deque<int> queue_;    // keys of the waiting seat
    int waiting_ = 1;
    std::vector<std::string> names_;  // the traders' names as the game knows them
    std::string computerTurn_;        // the computer trader whose turn it is, "" between turns
    Frame frame_{};
    bool haveFrame_ = false;
    CompanionPanel panel_;
    std::int64_t quietSince_;
    std::thread thread_;
};

}  // namespace quandril::server
