#include "server/room/room.h"

#include <algorithm>

#include "app/play.h"
#include "console/sounds.h"
#include "core/visible_text.h"
#include "data/save_file_format.h"
#include "platform/portable/seeded_random.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/program_files.h"
#include "rules/computer_traders.h"
#include "server/room/steady_clock.h"

namespace quandril::server {

namespace {

constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;

// The seat whose key the game reads now: a trader's own questions, turn
// and prompts are that trader's; everything else is the opener's.
int SeatFor(const GameState& st) {
    const int t = st.TurnOf;
    if (t >= 1 && t <= st.TraderCount) return IsComputerTrader(st, t) ? kNobody : t;
    return 1;
}

// The game's ports in a room: its clock is the steady clock, with waits
// that a closing room cuts short (Play puts the game's own speed on top).
// The state is the game's, as the last frame presented it.
class RoomPorts final : public Display, public Keys, public Clock, public Speaker {
public:
    explicit RoomPorts(Room& room) : room_(room), startMs_(SteadyMs()) {}
    void watch(const GameState& st, const Frame& frame) {
        state_ = &st;
        room_.Observe(st, frame);
    }
    void present(const Frame& frame) override { room_.Present(frame, state()); }
    int read() override { return room_.ReadKey(state(), true); }
    int poll() override { return room_.ReadKey(state(), false); }
    void flush() override { room_.FlushKeys(); }
    std::int64_t nowMs() override { return SteadyMs() - startMs_; }
    void sleepUntilMs(std::int64_t when) override { room_.SleepUntil(startMs_ + when); }
    [[noreturn]] void holdForever() override { room_.HoldFinished(); }
    // A client has no sound; the error tone rings the clients' bells.
    void tone(float hertz, float) override {
        if (hertz == kErrorToneHertz) room_.Bell();
    }
    void music(const std::string&) override {}
    const GameState& state() const { return state_ ? *state_ : blank_; }

private:
    Room& room_;
    const GameState* state_ = nullptr;
    std::int64_t startMs_;
    GameState blank_{};
};

}  // namespace

Room::Room(RoomSettings settings) : s_(std::move(settings)), quietSince_(SteadyMs()) {}

Room::Room(RoomSettings settings, const SeatRecord& seats) : s_(std::move(settings)), quietSince_(SteadyMs()) {
    phase_ = Phase::Playing;
    saved_ = true;
    for (const std::string& key : seats.keys) seats_.push_back({key, nullptr});
    // The save knows their levels; the room needs only their number.
    computers_.assign(static_cast<std::size_t>(seats.computers), ComputerLevel::Normal);
}

Room::~Room() {
    Close("");
}

void Room::Log(const std::string& line) const {
    if (s_.log) s_.log("game " + std::to_string(s_.serial) + ": " + line);
}

std::string Room::Enter(const std::shared_ptr<Member>& member, bool watching, int* seat) {
    std::lock_guard lock(m_);
    if (closing_ || ended_) return "That game has just closed.";
    quietSince_ = SteadyMs();
    std::string refusal = phase_ == Phase::Lobby ? EnterLobby(member, watching) : EnterGame(member, watching);
    if (seat) *seat = member->seat;
    return refusal;
}

std::string Room::EnterLobby(const std::shared_ptr<Member>& member, bool watching) {
    if (watching) {
        watchers_.push_back(member);
        Log("a watcher joined");
    } else {
        if (seats_.size() + computers_.size() >= static_cast<std::size_t>(kTraders)) return "That game has no seat left.";
        seats_.push_back({member->key, member});
        member->seat = static_cast<int>(seats_.size());
        Log("trader " + std::to_string(member->seat) + (member->key.empty() ? " joined (bound by the code)" : " joined"));
    }
    ShowLobbyLocked();
    return "";
}

std::string Room::EnterGame(const std::shared_ptr<Member>& member, bool watching) {
    if (watching) {
        if (!started_) return "That game waits for its traders to come back first.";
        watchers_.push_back(member);
        Log("a watcher joined");
    } else {
        // The seat bound to this client's key, else one bound by the code alone.
        Seat* seat = nullptr;
        if (!member->key.empty())
            for (Seat& s : seats_)
                if (s.key == member->key) seat = &s;
        if (!seat)
            for (Seat& s : seats_)
                if (s.key.empty() && !s.member) {
                    seat = &s;
                    break;
                }
        if (!seat) return "Every seat of that game is taken.";
        if (seat->member) {
            // The same trader again: the old line has dropped, or is left behind.
            seat->member->gone = true;
            seat->member->view->farewell("quandril: you joined this game again from another connection.");
            seat->member->link.hangUp();
        }
        seat->member = member;
        member->seat = static_cast<int>(seat - seats_.data()) + 1;
        Log("trader " + std::to_string(member->seat) + " rejoined");
    }
    if (!started_) {
        started_ = true;
        Start start;
        start.saved = true;
        thread_ = std::thread([this, start] { RunGame(start); });
    }
    ShowAllLocked();
    return "";
}

void Room::SayFarewellLocked(const std::string& line) {
    auto bye = [&](const std::shared_ptr<Member>& m) {
        if (!m || m->gone) return;
        m->gone = true;
        if (!line.empty()) m->view->farewell(line);
        m->link.hangUp();
    };
    for (Seat& s : seats_) bye(s.member);
    for (auto& w : watchers_) bye(w);
}

void Room::Leave(const std::shared_ptr<Member>& member) {
    std::lock_guard lock(m_);
    member->gone = true;
    if (member->seat == 0) {
        std::erase(watchers_, member);
        Log("a watcher left");
        if (phase_ == Phase::Lobby) ShowLobbyLocked();
        return;
    }
    const std::size_t i = static_cast<std::size_t>(member->seat - 1);
    if (i >= seats_.size() || seats_[i].member != member) return;  // its seat was taken again meanwhile
    quietSince_ = SteadyMs();
    Log("trader " + std::to_string(member->seat) + " left");
    if (phase_ != Phase::Lobby) {
        seats_[i].member = nullptr;  // the seat waits for its trader
        ShowAllLocked();
        return;
    }
    if (i == 0) {
        // Without its opener a lobby cannot start: it is given up.
        SayFarewellLocked("quandril: the one who opened the game has left; it is called off.");
        Log("called off in the lobby");
        ended_ = true;
        return;
    }
    seats_.erase(seats_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t k = 0; k < seats_.size(); ++k) seats_[k].member->seat = static_cast<int>(k) + 1;
    ShowLobbyLocked();
}

void Room::Typed(Member& member, const std::vector<int>& keys) {
    std::lock_guard lock(m_);
    for (const int key : keys) {
        if (member.gone) return;
        if (key == kCtrlC || key == kCtrlD) {
            member.view->farewell("quandril: you left the game; the same line takes you back to your seat.");
            member.link.hangUp();
            return;
        }
        if (phase_ == Phase::Lobby) LobbyKey(member, key);
        else GameKeyLocked(member, key);
    }
}

void Room::GameKeyLocked(Member& member, int key) {
    // Only the seat the game waits for types; every other key is lost,
    // not kept for later.
    if (member.seat == 0 || member.seat != waiting_ || queue_.size() >= kMostQueuedKeys) return;
    queue_.push_back(key);
    quietSince_ = SteadyMs();
    cv_.notify_all();
}

void Room::LobbyKey(Member& member, int key) {
    if (member.seat != 1) return;  // only the opener settles the game
    const bool room = seats_.size() + computers_.size() < static_cast<std::size_t>(kTraders);
    const std::optional<ComputerLevel> added = LobbyComputerKey(key);
    if (added && room) computers_.push_back(*added);
    else if (key == kFewerComputersKey && !computers_.empty()) computers_.pop_back();
    else if (key == kStartKey || key == 's') {
        Start start;
        start.people = static_cast<int>(seats_.size());
        start.computers = computers_;
        StartLocked(std::move(start));
        return;
    }
    ShowLobbyLocked();
}

void Room::StartLocked(Start start) {
    SeatRecord record;
    for (const Seat& s : seats_) record.keys.push_back(s.key);
    record.computers = static_cast<int>(computers_.size());
    record.number = s_.serial;
    try {
        s_.store->WriteSeats(s_.code, record);
    } catch (const FileFailure& e) {
        Log("its seats cannot be kept: " + VisibleText(e.what()));
    }
    phase_ = Phase::Playing;
    started_ = true;
    std::string levels;
    for (const ComputerLevel level : computers_) levels += (levels.empty() ? " (" : ", ") + std::string(LevelWord(level));
    if (!levels.empty()) levels += ")";
    Log("started with " + std::to_string(seats_.size()) + " people and " + std::to_string(computers_.size()) +
        " computers" + levels);
    thread_ = std::thread([this, start = std::move(start)] { RunGame(start); });
}

void Room::ShowLobbyLocked() {
    LobbyView view;
    view.code = s_.code;
    view.joinLine = s_.joinLine;
    view.watchLine = s_.watchLine;
    view.people = static_cast<int>(seats_.size());
    view.computers = computers_;
    view.watchers = static_cast<int>(watchers_.size());
    frame_ = DrawLobby(view);
    haveFrame_ = true;
    ShowAllLocked();
}

void Room::ShowLocked(Member& member) {
    if (member.gone || !haveFrame_) return;
    if (phase_ == Phase::Lobby) member.view->show(frame_, "", nullptr);
    else member.view->show(frame_, StatusLocked(), &panel_);
    member.link.outputReady();
}

void Room::ShowAllLocked() {
    for (const Seat& s : seats_)
        if (s.member) ShowLocked(*s.member);
    for (const auto& w : watchers_) ShowLocked(*w);
}

std::string Room::StatusLocked() const {
    auto name = [&](std::size_t i) {
        return i < names_.size() && !names_[i].empty() ? names_[i] : "TRADER " + std::to_string(i + 1);
    };
    std::string status;
    if (phase_ == Phase::Over) status = "THE GAME IS OVER";
    else if (waiting_ == kNobody) status = computerTurn_.empty() ? "A COMPUTER TRADER PLAYS" : computerTurn_ + " PLAYS";
    else status = "WAITING FOR " + name(static_cast<std::size_t>(waiting_ - 1));
    std::string away;
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].member) away += (away.empty() ? "" : ", ") + name(i);
    if (!away.empty()) status += "  AWAY: " + away;
    return status;
}

void Room::Resized(Member& member, int rows, int cols) {
    std::lock_guard lock(m_);
    if (member.gone) return;
    member.view->resize(rows, cols);
    ShowLocked(member);
}

bool Room::Ended() const {
    std::lock_guard lock(m_);
    return ended_;
}

bool Room::SeatBoundTo(const std::string& key) const {
    std::lock_guard lock(m_);
    for (const Seat& s : seats_)
        if (!key.empty() && s.key == key) return true;
    return false;
}

bool Room::Finished() const {
    std::lock_guard lock(m_);
    return phase_ == Phase::Over;
}

bool Room::Started() const {
    std::lock_guard lock(m_);
    return started_;
}

bool Room::Saved() const {
    std::lock_guard lock(m_);
    return saved_;
}

bool Room::Empty() const {
    std::lock_guard lock(m_);
    for (const Seat& s : seats_)
        if (s.member) return false;
    return watchers_.empty();
}

std::int64_t Room::QuietSinceMs() const {
    std::lock_guard lock(m_);
    return quietSince_;
}

void Room::Close(const std::string& why) {
    {
        std::lock_guard lock(m_);
        closing_ = true;
        SayFarewellLocked(why.empty() ? "" : "quandril: " + why);
        cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(m_);
    ended_ = true;
}

void Room::Observe(const GameState& st, const Frame& frame) {
    std::lock_guard lock(m_);
    panel_.Observe(st, frame);
    names_.resize(seats_.size());
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (static_cast<int>(i) < st.TraderCount) names_[i] = VisibleText(PlainName(st, static_cast<int>(i) + 1));
    const int t = st.TurnOf;
    computerTurn_ = t >= 1 && t <= st.TraderCount && IsComputerTrader(st, t) ? VisibleText(PlainName(st, t)) : "";
}

void Room::Present(const Frame& frame, const GameState& st) {
    std::lock_guard lock(m_);
    frame_ = frame;
    haveFrame_ = true;
    SwitchSeatLocked(phase_ == Phase::Over ? 1 : SeatFor(st));
    ShowAllLocked();
}

int Room::ReadKey(const GameState& st, bool wait) {
    std::unique_lock lock(m_);
    if (closing_) throw GameClosed{};
    if (SwitchSeatLocked(SeatFor(st))) ShowAllLocked();
    if (wait) cv_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (closing_) throw GameClosed{};
    if (queue_.empty()) return kNoKey;
    const int key = queue_.front();
    queue_.pop_front();
    return key;
}

bool Room::SwitchSeatLocked(int seat) {
    if (seat == waiting_) return false;
    // The keyboard passes to another seat: the last one's type-ahead is lost.
    waiting_ = seat;
    queue_.clear();
    return true;
}

void Room::FlushKeys() {
    std::lock_guard lock(m_);
    queue_.clear();
}

void Room::SleepUntil(std::int64_t steadyMs) {
    std::unique_lock lock(m_);
    while (!closing_ && SteadyMs() < steadyMs)
        cv_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(steadyMs)));
    if (closing_) throw GameClosed{};
}

void Room::SavePoint(const std::string& bytes, const GameState& st) {
    // The last year's prompt leads to the final evaluation: the store
    // keeps the save before it.
    if (bytes.empty()) return;
    try {
        StoreFiles(*s_.store, s_.code).writeReplacing(kSaveFileName, bytes);
        {
            std::lock_guard lock(m_);
            saved_ = true;
        }
        Log("saved at year " + std::to_string(static_cast<int>(st.Year)) + " quarter " +
            std::to_string(static_cast<int>(st.Quarter)));
    } catch (const FileFailure& e) {
        Log("cannot be saved: " + VisibleText(e.what()));
    }
}

void Room::GameOver(bool recorded) {
    {
        std::lock_guard lock(m_);
        phase_ = Phase::Over;
        ShowAllLocked();
    }
    if (recorded) Log("finished; its results are in the hall of fame");
    // Without a table the game leaves the store here; with one, the
    // store's Finish did that as it recorded the results.
    if (!s_.scores) s_.store->Forget(s_.code);
}

[[noreturn]] void Room::HoldFinished() {
    std::unique_lock lock(m_);
    if (phase_ != Phase::Over) {
        phase_ = Phase::Over;
        ShowAllLocked();
    }
    cv_.wait(lock, [&] { return closing_; });
    throw GameClosed{};
}

void Room::Bell() {
    std::lock_guard lock(m_);
    auto ring = [](const std::shared_ptr<Member>& m) {
        if (!m || m->gone) return;
        m->view->bell();
        m->link.outputReady();
    };
    for (const Seat& s : seats_) ring(s.member);
    for (const auto& w : watchers_) ring(w);
}

void Room::RunGame(const Start& start) {
    RoomPorts ports(*this);
    SeededRandom random = s_.seed ? SeededRandom(*s_.seed) : SeededRandom();
    StoreFiles files(*s_.store, s_.code);
    Platform platform{ports, ports, ports, random, ports, files};
    PlayOptions play;
    play.guidePath = LocateProgramFiles(ProgramDirectory()).guide;
    // Every client draws in colour as far as its terminal can.
    play.colour = ColourAnswer::Colour;
    // What the lobby settled, or the store's game, answered as the game asks.
    play.continuation = start.saved ? ContinuationAnswer::SavedGame : ContinuationAnswer::NewGame;
    if (!start.saved) play.people = start.people;
    play.computers = start.computers;
    play.speed = s_.speed;
    // The results go to the table through the store, which marks the game
    // finished first: a kill at any moment enters them once.
    std::optional<StoreScores> scores;
    if (s_.scores) scores.emplace(*s_.store, s_.code, *s_.scores);
    play.scores = scores ? &*scores : nullptr;
    play.today = LocalDate;
    play.scoresProblem = [this](const std::string& problem) { Log(VisibleText(problem)); };
    play.watch = [&ports](const GameState& st, const Frame& frame) { ports.watch(st, frame); };
    play.atEnd = [this](const GameState&, bool recorded) { GameOver(recorded); };
    play.savePoint = [this, &ports](const std::string& bytes) { SavePoint(bytes, ports.state()); };
    std::string why;
    try {
        Play(platform, play);
    } catch (const GameClosed&) {
    } catch (const std::exception& e) {
        why = VisibleText(e.what());
    }
    std::lock_guard lock(m_);
    if (!why.empty()) {
        Log("stopped: " + why);
        SayFarewellLocked("quandril: the game stopped: " + why);
    }
    closing_ = true;
    ended_ = true;
}

}  // namespace quandril::server
