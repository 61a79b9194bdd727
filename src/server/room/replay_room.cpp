/*
 * Checks a finished game's record and replays it for one client. ReadRecord gives a Recording only
 * after size, parse and checksum tests. ReplayRoom::Start then puts Run on a thread of its own,
 * where Play drives the game through ReplayPorts and its callbacks, which call back into the room.
 * The client's calls come from other threads and meet the replay's under m_: typed keys queue in
 * steering_ for the game's polls, while frames, speed and stage go out through ShowLocked. Two
 * flags end it: closing_ makes the replay's waits and polls throw GameClosed, and gone_ stops
 * output to the client.
 */
#include "server/room/replay_room.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include "app/game_account.h"
#include "app/play.h"
#include "app/recorded_play.h"
#include "console/sounds.h"
#include "core/visible_text.h"
#include "platform/portable/seeded_random.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/program_files.h"
#include "server/room/steady_clock.h"

namespace quandril::server {

namespace {

constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;
// The game's reference data, whose checksum a record carries.
constexpr const char* kReferenceDataName = "QUANDAT1.DAT";

// "x2", "x1/4".
std::string SpeedText(double speed) {
    // Built by append: GCC's inliner reads a false overlap into "x" + text.
    std::string text = speed >= 1.0 ? "x" : "x1/";
    // Rounded to a whole number: 0.25 gives 1.0 / 0.25 = 4, so "x1/4", and 2.5 gives "x3".
    text.append(std::to_string(std::lround(speed >= 1.0 ? speed : 1.0 / speed)));
    return text;
}

// A replay's files: nothing of the store is read, and the saves the game
// makes stay in memory (RecordedPlay keeps them there while it replays,
// which a watched replay does to its end); only the reference data and
// the guide come from beside the program.
class ShippedFiles final : public Files {
public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    std::optional<std::string> readShipped(const std::string& name, std::string& where) override {
        // The program's directory stands for both of the directories PosixFiles takes, so no store
        // path comes into play here.
        PosixFiles shipped(ProgramDirectory(), ProgramDirectory());
        return shipped.readShipped(name, where);
    }
    void writeReplacing(const std::string& name, const std::string&) override {
        throw FileFailure(name + ": a replay writes no file");
    }
};

// The game's ports in a replay: its clock is the steady clock, with waits
// that a closing replay cuts short; the keyboard gives only steering keys.
class ReplayPorts final : public Display, public Keys, public Clock, public Speaker {
public:
    explicit ReplayPorts(ReplayRoom& room) : room_(room), startMs_(SteadyMs()) {}
    void present(const Frame& frame) override { room_.Present(frame); }
    // Only watched, the replay never reads a key of its own: a read would
    // be the game playing on, which it never does.
    int read() override { room_.Hold(); }
    int poll() override { return room_.Steering(); }
    void flush() override {}
    std::int64_t nowMs() override { return SteadyMs() - startMs_; }
    // The game's times count from the ports' making, the room's waits from the steady clock's own
    // zero: with startMs_ at 5000, a wait until 200 becomes one until 5200. nowMs takes off the
    // same start, so the two must change together.
    void sleepUntilMs(std::int64_t when) override { room_.SleepUntil(startMs_ + when); }
    [[noreturn]] void holdForever() override { room_.Hold(); }
    void tone(float hertz, float) override {
        if (hertz == kErrorToneHertz) room_.Bell();
    }
    void music(const std::string&) override {}

private:
    ReplayRoom& room_;
    std::int64_t startMs_;
};

}  // namespace

// The caller's record is assigned on the last step only, so it keeps what it held unless the
// answer is Ready. None sets no problem, since a missing file is an ordinary answer.
RecordFound ReadRecord(const std::string& path, Recording& record, std::string& problem) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Any other failure, such as a directory that may not be searched, is told as Unplayable
        // rather than as a record that does not exist.
        if (errno == ENOENT) return RecordFound::None;
        problem = std::string("it cannot be read: ") + std::strerror(errno);
        return RecordFound::Unplayable;
    }
    // Asked before the file is read, so that an oversized one is never taken into memory. A file
    // of exactly kMostRecordBytes still passes.
    if (static_cast<std::uintmax_t>(st.st_size) > kMostRecordBytes) {
        problem = "it is larger than " + std::to_string(kMostRecordBytes >> 20) + " MiB";
        return RecordFound::Unplayable;
    }
    const auto text = ReadWholeFile(path);
    if (!text) {
        problem = "it cannot be read";
        return RecordFound::Unplayable;
    }
    auto parsed = ParseRecording(*text, problem);
    if (!parsed) {
        problem = "it is damaged (" + problem + ")";
        return RecordFound::Unplayable;
    }
    std::string where;
    const auto reference = ShippedFiles().readShipped(kReferenceDataName, where);
    // A replay carries only the seed and the keys, so the same keys on other reference data could
    // lead to another game.
    if (!reference || ReferenceChecksum(*reference) != parsed->reference) {
        problem = reference ? "it was recorded with other reference data than the server's"
                            : "the server's reference data cannot be read";
        return RecordFound::Unplayable;
    }
    record = std::move(*parsed);
    return RecordFound::Ready;
}

std::string ReplayStatus(double speed) {
    return std::string("REPLAY ").append(SpeedText(speed)).append("  +FASTER  -SLOWER  Q: LEAVE");
}

ReplayRoom::ReplayRoom(ReplaySettings settings, std::shared_ptr<Member> member)
    : s_(std::move(settings)), member_(std::move(member)) {
    MutexLock lock(m_);
    panel_.KeepEventsAtMost(kMostPanelEvents);
}

// Close joins the thread: a std::thread destroyed while still joinable would end the whole
// program.
ReplayRoom::~ReplayRoom() { Close("", "the replay is closed"); }

void ReplayRoom::Log(const std::string& line) const {
    if (s_.log) s_.log("replay " + std::to_string(s_.serial) + ": " + line);
}

std::string ReplayRoom::Start() {
    MutexLock lock(m_);
    try {
        // The new thread may run at once, but its first call that takes m_ waits until thread_ is
        // assigned and this lock is let go.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        Log("its thread cannot start: " + VisibleText(e.what()));
        // With no thread to play, Done answers true from here on; the reason goes back to the
        // caller, not through a farewell.
        gone_ = closing_ = true;
        return "The replay cannot start now: try again later.";
    }
    return "";
}

void ReplayRoom::Run() {
    ReplayPorts ports(*this);
    SeededRandom random(s_.recording.seed);
    ShippedFiles files;
    // One ports object serves as display, keys, speaker and clock. It lives on this thread's
    // stack, so Play must be done with it before Run returns.
    Platform platform{ports, ports, ports, random, ports, files};
    PlayOptions play;
    TakeRecordedGame(s_.recording, play);
    // The guide by its name: a client has no use for the server's paths.
    play.guidePath = LocateProgramFiles("").guide;
    play.speed = s_.speed;
    // At the pace it was played, until its client steers it.
    RecordedPlay replaying(&s_.recording, 1.0, nullptr, [this](double speed) { Steered(speed); });
    play.around = &replaying;
    // These callbacks take m_ themselves, so Play has to run without the lock held.
    play.watch = [this](const GameState& st, const Frame& frame) { Observe(st, frame); };
    play.atEnd = [this](const GameState& st, bool) { Over(st); };
    std::string why;
    try {
        Play(platform, play);
    } catch (const GameClosed&) {
    } catch (const std::exception& e) {
        why = VisibleText(e.what());
    }
    MutexLock lock(m_);
    if (!why.empty()) {
        Log("stopped: " + why);
        // Says nothing if the client has gone already, as FarewellLocked returns at once then.
        FarewellLocked("quandril: the replay stopped: " + why, "the replay stopped: " + why);
    }
    closing_ = true;
}

void ReplayRoom::Typed(const Member& member, const std::vector<int>& keys) {
    MutexLock lock(m_);
    if (&member != member_.get() || gone_) return;
    quietSince_ = SteadyMs();
    for (const int key : keys) {
        // The first leaving key ends the batch: keys typed after it in the same call are dropped.
        if (key == kCtrlC || key == kCtrlD || key == kLeaveReplayKey || key == 'Q') {
            const std::string again = s_.again.empty() ? "" : "; this line plays it again: " + s_.again;
            FarewellLocked("quandril: you left the replay" + (again.empty() ? "." : again),
                           key == kCtrlC ? "left with Ctrl-C" : key == kCtrlD ? "left with Ctrl-D" : "left with Q");
            return;
        }
        // Every other key steers, or is lost: the replay plays nothing typed.
        if (SteersReplay(key) && stage_ == Stage::Playing && steering_.size() < kMostSteeringKeys)
            steering_.push_back(key);
    }
}

void ReplayRoom::Resized(const Member& member, int rows, int cols) {
    MutexLock lock(m_);
    if (&member != member_.get() || gone_) return;
    member_->view->resize(rows, cols);
    ShowLocked();
}

void ReplayRoom::Leave(const std::shared_ptr<Member>& member) {
    MutexLock lock(m_);
    if (member != member_) return;
    // No farewell and no hang-up here; with gone_ set, a later Close sends none either.
    gone_ = closing_ = true;
    cv_.notify_all();
}

bool ReplayRoom::Done() const {
    MutexLock lock(m_);
    return gone_;
}

bool ReplayRoom::Idle(std::int64_t nowMs, std::int64_t idleMs) const {
    MutexLock lock(m_);
    // A replay still playing is not idle, however long its client types nothing. Over and Hold
    // start quietSince_ afresh, so the wait counts from the end of play or a later key.
    return stage_ != Stage::Playing && nowMs - quietSince_ > idleMs;
}

void ReplayRoom::Close(const std::string& farewell, const std::string& why) {
    std::thread replay;
    {
        MutexLock lock(m_);
        // Before gone_ is set, since FarewellLocked does nothing once it is.
        if (!farewell.empty()) FarewellLocked("quandril: " + farewell, why);
        gone_ = closing_ = true;
        cv_.notify_all();
        // Moved out under the lock, so that of two calls to Close only one gets the thread to
        // join.
        replay = std::move(thread_);
    }
    // Joined with m_ let go: the replay's thread needs the lock to see closing_ and finish. For
    // the same reason Close must not be called from that thread.
    if (replay.joinable()) replay.join();
}

void ReplayRoom::FarewellLocked(const std::string& line, const std::string& why) {
    // The first farewell wins; a client is hung up on once.
    if (gone_) return;
    gone_ = closing_ = true;
    cv_.notify_all();
    member_->view->farewell(line);
    member_->link.hangUp(why);
}

void ReplayRoom::Observe(const GameState& st, const Frame& frame) {
    MutexLock lock(m_);
    panel_.Observe(st, frame);
}

void ReplayRoom::Present(const Frame& frame) {
    MutexLock lock(m_);
    frame_ = frame;
    haveFrame_ = true;
    ShowLocked();
}

int ReplayRoom::Steering() {
    MutexLock lock(m_);
    // Looked at before the queue, so a closing replay ends at its next poll even with steering
    // keys waiting.
    if (closing_) throw GameClosed{};
    if (steering_.empty()) return kNoKey;
    const int key = steering_.front();
    steering_.pop_front();
    return key;
}

void ReplayRoom::Steered(double speed) {
    MutexLock lock(m_);
    speed_ = speed;
    ShowLocked();
}

void ReplayRoom::SleepUntil(std::int64_t steadyMs) {
    MutexLock lock(m_);
    // Holds only while SteadyMs counts milliseconds from steady_clock's own epoch. The loop tests
    // the time again after each wake, as a condition variable may wake early.
    const auto when = std::chrono::steady_clock::time_point(std::chrono::milliseconds(steadyMs));
    while (!closing_ && SteadyMs() < steadyMs) lock.waitUntil(cv_, when);
    if (closing_) throw GameClosed{};
}

void ReplayRoom::Hold() {
    MutexLock lock(m_);
    // Held before the game's end: the record goes no further.
    if (stage_ == Stage::Playing) {
        // Reached from a read or a hold before Over was called. After Over the stage stays as it
        // is, and so does its status line.
        stage_ = Stage::Cut;
        quietSince_ = SteadyMs();
        steering_.clear();
        ShowLocked();
    }
    while (!closing_) lock.wait(cv_);
    throw GameClosed{};
}

void ReplayRoom::Over(const GameState& st) {
    MutexLock lock(m_);
    FamePlaces fame;
    fame.notEntered = "a replay enters no results";
    panel_.SetAccount(GameAccount(st, panel_.Journal().YearEnds(), fame));
    // From here Typed queues no more steering keys, and those still waiting are cleared below.
    stage_ = Stage::Over;
    quietSince_ = SteadyMs();
    steering_.clear();
    ShowLocked();
}

void ReplayRoom::Bell() {
    MutexLock lock(m_);
    if (gone_) return;
    member_->view->bell();
    member_->link.outputReady();
}

std::string ReplayRoom::StatusLocked() const {
    switch (stage_) {
        case Stage::Playing:
            return ReplayStatus(speed_);
        case Stage::Over:
            return "END OF THE REPLAY  Q: LEAVE";
        case Stage::Cut:
            return "THE RECORD ENDS HERE  Q: LEAVE";
    }
    return "";
}

void ReplayRoom::ShowLocked() {
    // A resize can come before the game's first frame, when there is nothing to draw yet.
    if (gone_ || !haveFrame_) return;
    member_->view->show(frame_, StatusLocked(), &panel_);
    member_->link.outputReady();
}

}  // namespace quandril::server
