#pragma once
// One game and the people at it: its lobby, its seats and watchers, the
// thread that plays it, and the two ways between them, frames out to every
// client and keys in from the seat the game waits for. Nothing here knows
// how a client is connected.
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

#include "core/ports.h"
#include "platform/portable/score_table.h"
#include "rules/game_state.h"
#include "server/room/client_terminal.h"
#include "server/room/lobby_screen.h"
#include "server/room/store.h"

namespace quandril::server {

// The log: one line at a time, from any thread.
using LogSink = std::function<void(const std::string&)>;

// The connection's side of a client, called from any thread and never
// blocking.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    // Bytes wait in the client's terminal.
    virtual void outputReady() = 0;
    // End the connection once what waits has been sent.
    virtual void hangUp() = 0;
};

struct Member {
    Member(const TerminalSpec& spec, ClientLink& l, std::string k) : terminal(spec), link(l), key(std::move(k)) {}
    ClientTerminal terminal;
    ClientLink& link;
    std::string key;  // the public key's fingerprint, "" without one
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
    std::string joinLine, watchLine;  // what friends type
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
    // "" when it is in, else the one line that tells it why not.
    std::string Enter(const std::shared_ptr<Member>& member, bool watching);
    void Leave(const std::shared_ptr<Member>& member);
    void Typed(Member& member, std::string_view bytes);
    void TypingPaused(Member& member);  // a lone ESC waited long enough
    void Resized(Member& member, int rows, int cols);
    std::string TakeOutput(Member& member);

    // Housekeeping, from the server's main thread.
    bool Ended() const;        // the game's thread is over, or the lobby was given up
    bool Finished() const;     // the game reached its end
    bool Started() const;
    bool Empty() const;        // nobody connected
    std::int64_t QuietSinceMs() const;  // the last key or arrival (steady clock)
    // Ends the game's thread and every connection; the store keeps the
    // game at its last save.
    void Close(const std::string& why);
    const std::string& code() const { return s_.code; }
    int serial() const { return s_.serial; }

    // The game's side (its thread only).
    void Present(const Frame& frame, const GameState& st);
    int ReadKey(const GameState& st, bool wait);
    void FlushKeys();
    // Waits until the game clock's deadline (steady ms); throws GameClosed.
    void SleepUntil(std::int64_t steadyMs);
    [[noreturn]] void HoldFinished(const GameState& st);
    void Bell();

private:
    enum class Phase { Lobby, Playing, Over };
    struct Seat {
        std::string key;
        std::shared_ptr<Member> member;
    };

    std::string EnterLobby(const std::shared_ptr<Member>& member, bool watching);
    std::string EnterGame(const std::shared_ptr<Member>& member, bool watching);
    void LobbyKey(Member& member, int key);
    void StartLocked(std::vector<int> script);
    void ShowLobbyLocked();
    void ShowAllLocked();
    std::string StatusLocked() const;
    void SaveAtPrompt(const GameState& st);
    bool SwitchSeatLocked(int seat);
    void RunGame();
    void Log(const std::string& line) const;

    RoomSettings s_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    Phase phase_ = Phase::Lobby;
    bool closing_ = false;
    bool ended_ = false;
    bool started_ = false;
    std::vector<Seat> seats_;  // index 0 is trader 1, the opener
    int computers_ = 0;
    std::vector<std::shared_ptr<Member>> watchers_;
    std::deque<int> script_;   // keys the server types: the start-up answers the lobby settled
    std::deque<int> queue_;    // keys of the waiting seat
    int waiting_ = 1;
    std::vector<std::string> names_;  // the traders' names as the game knows them
    Frame frame_{};
    bool haveFrame_ = false;
    std::int64_t quietSince_;
    float savedYear_ = 0, savedQuarter_ = 0;
    std::thread thread_;
};

}  // namespace quandril::server
