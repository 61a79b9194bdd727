#pragma once
// The replay of a finished game for one client: the game played again
// from its record (its seed, its keys and their times), drawn to that
// client as a trader's screen is, with the panel and a status line of its
// own. Its saves stay in memory; it enters no results and writes no file.
// The client's keys steer its speed; it never plays on: at the end of the
// record the screen stays until the client leaves.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/companion_panel.h"
#include "core/ports.h"
#include "platform/portable/key_recording.h"
#include "rules/game_state.h"
#include "server/room/room.h"
#include "server/room/table.h"
#include "server/room/thread_safety.h"

namespace quandril::server {

// Steering keys that may wait for the replay; more are dropped.
inline constexpr std::size_t kMostSteeringKeys = 16;
// The keys that end a replay, besides Ctrl-C and Ctrl-D.
inline constexpr int kLeaveReplayKey = 'q';

struct ReplaySettings {
    int serial = 0;       // the replay's own number in the log
    Recording recording;  // checked against the reference data already
    double speed = 1.0;   // the server's game speed (0: no waits), below the replay's own
    std::string again;    // the line that plays it again, for the farewell ("" for none)
    LogSink log;
};

// The most of a record a replay reads: a long game's record is far less.
inline constexpr std::size_t kMostRecordBytes = std::size_t{64} << 20;

enum class RecordFound { None, Unplayable, Ready };
// A finished game's record at path, for its replay: None where there is no
// such file; Unplayable where it cannot be read, is larger than
// kMostRecordBytes, is damaged, or was recorded with other reference data
// than the server's (problem says which, naming no path: a record's name
// holds its game's code).
RecordFound ReadRecord(const std::string& path, Recording& record, std::string& problem);

// The status line's words for a replay at this speed ("REPLAY x2 ...").
std::string ReplayStatus(double speed);

class ReplayRoom final : public Table {
public:
    ReplayRoom(ReplaySettings settings, std::shared_ptr<Member> member);
    ~ReplayRoom() override;
    ReplayRoom(const ReplayRoom&) = delete;
    ReplayRoom& operator=(const ReplayRoom&) = delete;

    // Starts the replay's thread: "" when it plays, else the line that
    // tells the client why not.
    std::string Start() EXCLUDES(m_);

    void Typed(const Member& member, const std::vector<int>& keys) override EXCLUDES(m_);
    void Resized(const Member& member, int rows, int cols) override EXCLUDES(m_);
    void Leave(const std::shared_ptr<Member>& member) override EXCLUDES(m_);
    int serial() const override { return s_.serial; }

    // Its client is gone, or was bid farewell: nothing more to play.
    bool Done() const EXCLUDES(m_);
    // Held at its end (or where its record ends) with no key from its
    // client for longer than idleMs: its place is for someone else.
    bool Idle(std::int64_t nowMs, std::int64_t idleMs) const EXCLUDES(m_);
    // Ends the replay's thread; the client, still here, reads the
    // farewell (none for "") and its door's log why.
    void Close(const std::string& farewell, const std::string& why) EXCLUDES(m_);

    // The game's side (its thread only).
    void Observe(const GameState& st, const Frame& frame) EXCLUDES(m_);
    void Present(const Frame& frame) EXCLUDES(m_);
    int Steering() EXCLUDES(m_);  // the next steering key, kNoKey for none
    void Steered(double speed) EXCLUDES(m_);
    void SleepUntil(std::int64_t steadyMs) EXCLUDES(m_);
    [[noreturn]] void Hold() EXCLUDES(m_);
    void Over(const GameState& st) EXCLUDES(m_);
    void Bell() EXCLUDES(m_);

private:
    enum class Stage { Playing, Over, Cut };  // Cut: the record ends before the game
    void Run();
    void ShowLocked() REQUIRES(m_);
    std::string StatusLocked() const REQUIRES(m_);
    void FarewellLocked(const std::string& line, const std::string& why) REQUIRES(m_);
    void Log(const std::string& line) const;

    const ReplaySettings s_;
    const std::shared_ptr<Member> member_;
    mutable Mutex m_;
    std::condition_variable cv_;  // the replay closes, or its client steered
    bool gone_ GUARDED_BY(m_) = false;     // the client left or was bid farewell
    bool closing_ GUARDED_BY(m_) = false;  // the replay's thread is to end
    Stage stage_ GUARDED_BY(m_) = Stage::Playing;
    std::int64_t quietSince_ GUARDED_BY(m_) = 0;  // its client's last key, or the hold (steady clock)
    double speed_ GUARDED_BY(m_) = 1.0;
    std::deque<int> steering_ GUARDED_BY(m_);
    Frame frame_ GUARDED_BY(m_){};
    bool haveFrame_ GUARDED_BY(m_) = false;
    CompanionPanel panel_ GUARDED_BY(m_);
    std::thread thread_ GUARDED_BY(m_);
};

}  // namespace quandril::server
