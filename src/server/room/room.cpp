#include "server/room/room.h"

#include <algorithm>
#include <chrono>

#include "app/computer_traders.h"
#include "app/driver.h"
#include "app/play.h"
#include "computer/computer_keys.h"
#include "console/sounds.h"
#include "core/visible_text.h"
#include "data/save_file_format.h"
#include "game/game.h"
#include "platform/portable/game_speed.h"
#include "platform/portable/seeded_random.h"
#include "platform/posix/program_files.h"
#include "platform/posix/posix_files.h"

namespace quandril::server {

namespace {

// The prompt of a quarter's continue/save point: the game is saved there.
constexpr std::string_view kSavePrompt = "PRESS -C- TO CONTINUE OR S TO SAVE GAME";
constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;

std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool AtSavePrompt(const Frame& frame) {
    for (std::size_t i = 0; i < kSavePrompt.size(); ++i)
        if (frame.at(24, static_cast<int>(i) + 1).ch != static_cast<unsigned char>(kSavePrompt[i])) return false;
    return true;
}

// The seat whose key the game reads now: a trader's own questions, turn
// and prompts are that trader's; everything else is the opener's.
int SeatFor(const GameState& st) {
    const int t = st.TurnOf;
    if (t >= 1 && t <= st.TraderCount) return IsComputerTrader(st, t) ? kNobody : t;
    return 1;
}

// The game's ports in a room: its clock is the steady clock, with waits
// that a closing room cuts short (the game's own speed is put on top).
class RoomPorts final : public Display, public Keys, public Clock, public Speaker {
public:
    RoomPorts(Room& room, const Game*& game) : room_(room), game_(game), startMs_(SteadyMs()) {}
    void present(const Frame& frame) override { room_.Present(frame, state()); }
    int read() override { return room_.ReadKey(state(), true); }
    int poll() override { return room_.ReadKey(state(), false); }
    void flush() override { room_.FlushKeys(); }
    std::int64_t nowMs() override { return SteadyMs() - startMs_; }
    void sleepUntilMs(std::int64_t when) override { room_.SleepUntil(startMs_ + when); }
    [[noreturn]] void holdForever() override { room_.HoldFinished(state()); }
    // A client has no sound; the error tone rings the terminals' bells.
    void tone(float hertz, float) override {
        if (hertz == kErrorToneHertz) room_.Bell();
    }
    void music(const std::string&) override {}

private:
    const GameState& state() const { return game_ ? game_->st : blank_; }
    Room& room_;
    const Game*& game_;
    std::int64_t startMs_;
    GameState blank_{};
};

}  // namespace

Room::Room(RoomSettings settings) : s_(std::move(settings)), quietSince_(SteadyMs()) {}

Room::Room(RoomSettings settings, const SeatRecord& seats) : s_(std::move(settings)), quietSince_(SteadyMs()) {
    phase_ = Phase::Playing;
    for (const std::string& key : seats.keys) seats_.push_back({key, nullptr});
    computers_ = seats.computers;
    // The continuation question and the load's key, answered for the opener.
    script_ = {'Y', 'c'};
}

Room::~Room() {
    Close("");
}

void Room::Log(const std::string& line) const {
    if (s_.log) s_.log("game " + std::to_string(s_.serial) + ": " + line);
}

std::string Room::Enter(const std::shared_ptr<Member>& member, bool watching) {
    std::lock_guard lock(m_);
    if (closing_ || ended_) return "That game has just closed.";
    quietSince_ = SteadyMs();
    return phase_ == Phase::Lobby ? EnterLobby(member, watching) : EnterGame(member, watching);
}

std::string Room::EnterLobby(const std::shared_ptr<Member>& member, bool watching) {
    if (watching) {
        watchers_.push_back(member);
        Log("a watcher joined");
    } else {
        if (static_cast<int>(seats_.size()) + computers_ >= kTraders) return "That game has no seat left.";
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
            seat->member->terminal.farewell("quandril: you joined this game again from another connection.");
            seat->member->link.hangUp();
        }
        seat->member = member;
        member->seat = static_cast<int>(seat - seats_.data()) + 1;
        Log("trader " + std::to_string(member->seat) + " rejoined");
    }
    if (!started_) {
        started_ = true;
        thread_ = std::thread([this] { RunGame(); });
    }
    ShowAllLocked();
    return "";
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
        for (auto& s : seats_)
            if (s.member && s.member != member) {
                s.member->terminal.farewell("quandril: the one who opened the game has left; it is called off.");
                s.member->link.hangUp();
            }
        for (auto& w : watchers_) {
            w->terminal.farewell("quandril: the one who opened the game has left; it is called off.");
            w->link.hangUp();
        }
        Log("called off in the lobby");
        ended_ = true;
        return;
    }
    seats_.erase(seats_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t k = 0; k < seats_.size(); ++k) seats_[k].member->seat = static_cast<int>(k) + 1;
    ShowLobbyLocked();
}

void Room::Typed(Member& member, std::string_view bytes) {
    std::lock_guard lock(m_);
    if (member.gone) return;
    for (const int key : member.terminal.keysIn(bytes)) {
        if (key == kCtrlC || key == kCtrlD) {
            member.terminal.farewell("quandril: you left the game; the same line takes you back to your seat.");
            member.link.hangUp();
            return;
        }
        if (phase_ == Phase::Lobby) {
            LobbyKey(member, key);
            continue;
        }
        // Only the seat the game waits for types; every other key is lost,
        // not kept for later.
        if (member.seat == 0 || member.seat != waiting_ || queue_.size() >= kMostQueuedKeys) continue;
        queue_.push_back(key);
        quietSince_ = SteadyMs();
        cv_.notify_all();
    }
}

void Room::TypingPaused(Member& member) {
    std::lock_guard lock(m_);
    if (member.gone || !member.terminal.holdingKeys()) return;
    for (const int key : member.terminal.expireKeys()) {
        if (phase_ == Phase::Lobby || member.seat == 0 || member.seat != waiting_ || queue_.size() >= kMostQueuedKeys)
            continue;
        queue_.push_back(key);
        cv_.notify_all();
    }
}

void Room::LobbyKey(Member& member, int key) {
    if (member.seat != 1) return;  // only the opener settles the game
    const int people = static_cast<int>(seats_.size());
    if (key == kMoreComputersKey && people + computers_ < kTraders) ++computers_;
    else if (key == kFewerComputersKey && computers_ > 0) --computers_;
    else if (key == kStartKey || key == 's') {
        // The start-up questions the lobby has answered: a new game, and
        // how many people play.
        StartLocked({'N', '0' + people, 13});
        return;
    }
    ShowLobbyLocked();
}

void Room::StartLocked(std::vector<int> script) {
    SeatRecord record;
    for (const Seat& s : seats_) record.keys.push_back(s.key);
    record.computers = computers_;
    record.number = s_.serial;
    try {
        s_.store->WriteSeats(s_.code, record);
    } catch (const FileFailure& e) {
        Log("its seats cannot be kept: " + VisibleText(e.what()));
    }
    phase_ = Phase::Playing;
    script_.assign(script.begin(), script.end());
    started_ = true;
    Log("started with " + std::to_string(seats_.size()) + " people and " + std::to_string(computers_) + " computers");
    thread_ = std::thread([this] { RunGame(); });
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

void Room::ShowAllLocked() {
    if (!haveFrame_) return;
    const std::string status = phase_ == Phase::Lobby ? "" : StatusLocked();
    auto show = [&](const std::shared_ptr<Member>& m) {
        if (!m || m->gone) return;
        m->terminal.show(frame_, status);
        m->link.outputReady();
    };
    for (const Seat& s : seats_) show(s.member);
    for (const auto& w : watchers_) show(w);
}

std::string Room::StatusLocked() const {
    auto name = [&](std::size_t i) {
        return i < names_.size() && !names_[i].empty() ? names_[i] : "TRADER " + std::to_string(i + 1);
    };
    std::string status;
    if (phase_ == Phase::Over) status = "THE GAME IS OVER";
    else if (waiting_ == kNobody) status = "A COMPUTER TRADER PLAYS";
    else status = "WAITING FOR " + name(static_cast<std::size_t>(waiting_ - 1));
    std::string away;
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].member) away += (away.empty() ? "" : ", ") + name(i);
    if (!away.empty()) status += "  AWAY: " + away;
    return status;
}

std::string Room::TakeOutput(Member& member) {
    std::lock_guard lock(m_);
    return member.terminal.takeOutput();
}

void Room::Resized(Member& member, int rows, int cols) {
    std::lock_guard lock(m_);
    member.terminal.resize(rows, cols);
    member.link.outputReady();
}

bool Room::Ended() const {
    std::lock_guard lock(m_);
    return ended_;
}

bool Room::Finished() const {
    std::lock_guard lock(m_);
    return phase_ == Phase::Over;
}

bool Room::Started() const {
    std::lock_guard lock(m_);
    return started_;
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
        auto bye = [&](const std::shared_ptr<Member>& m) {
            if (!m || m->gone) return;
            m->gone = true;
            if (!why.empty()) m->terminal.farewell("quandril: " + why);
            m->link.hangUp();
        };
        for (Seat& s : seats_) bye(s.member);
        for (auto& w : watchers_) bye(w);
        cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(m_);
    ended_ = true;
}

void Room::Present(const Frame& frame, const GameState& st) {
    std::lock_guard lock(m_);
    frame_ = frame;
    haveFrame_ = true;
    names_.resize(seats_.size());
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (static_cast<int>(i) < st.TraderCount) names_[i] = VisibleText(PlainName(st, static_cast<int>(i) + 1));
    SwitchSeatLocked(phase_ == Phase::Over ? 1 : SeatFor(st));
    ShowAllLocked();
}

int Room::ReadKey(const GameState& st, bool wait) {
    if (AtSavePrompt(frame_)) SaveAtPrompt(st);
    std::unique_lock lock(m_);
    if (closing_) throw GameClosed{};
    if (!script_.empty()) {
        const int key = script_.front();
        script_.pop_front();
        return key;
    }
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

void Room::SaveAtPrompt(const GameState& st) {
    // Once per quarter: the prompt is read again only after a failed save.
    if (st.Year == savedYear_ && st.Quarter == savedQuarter_) return;
    try {
        StoreFiles(*s_.store, s_.code).writeReplacing(kSaveFileName, WriteSaveFile(st));
        savedYear_ = st.Year;
        savedQuarter_ = st.Quarter;
        Log("saved at year " + std::to_string(static_cast<int>(st.Year)) + " quarter " +
            std::to_string(static_cast<int>(st.Quarter)));
    } catch (const FileFailure& e) {
        Log("cannot be saved: " + VisibleText(e.what()));
    }
}

[[noreturn]] void Room::HoldFinished(const GameState& st) {
    bool first = false;
    {
        std::lock_guard lock(m_);
        first = phase_ != Phase::Over;
        phase_ = Phase::Over;
        ShowAllLocked();
    }
    if (first && st.GameEnded) {
        if (s_.scores) {
            const std::string problem = s_.store->Finish(s_.code, FinalResults(st, LocalDate()), *s_.scores);
            if (!problem.empty()) Log(VisibleText(problem));
            else Log("finished; its results are in the hall of fame");
        } else {
            s_.store->Forget(s_.code);
        }
    }
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return closing_; });
    throw GameClosed{};
}

void Room::Bell() {
    std::lock_guard lock(m_);
    auto ring = [](const std::shared_ptr<Member>& m) {
        if (!m || m->gone) return;
        m->terminal.bell();
        m->link.outputReady();
    };
    for (const Seat& s : seats_) ring(s.member);
    for (const auto& w : watchers_) ring(w);
}

void Room::RunGame() {
    const Game* game = nullptr;
    RoomPorts ports(*this, game);
    // The game's speed as the terminal program has it: a clock that many
    // times faster, and the sounds as much shorter.
    FasterClock clock(ports, s_.speed);
    FasterSpeaker speaker(ports, clock, s_.speed);
    SeededRandom random = s_.seed ? SeededRandom(*s_.seed) : SeededRandom();
    StoreFiles files(*s_.store, s_.code);
    computer::ScreenWatcher screen(ports);
    computer::ComputerKeys keys(ports, clock, screen,
                                [&game] { return game ? AtKeyboard(game->st) : computer::kPersonAtKeyboard; },
                                [&game](int t) { return game ? ComputerLevelOf(game->st, t) : ComputerLevel::Normal; });
    Platform platform{screen, keys, speaker, random, clock, files};
    auto playing = std::make_unique<Game>(platform);
    playing->guidePath = LocateProgramFiles(ProgramDirectory()).guide;
    // Every client draws in colour as far as its terminal can.
    playing->colourAnswer = ColourAnswer::Colour;
    playing->st.ComputerTraders = std::vector<ComputerLevel>(static_cast<std::size_t>(computers_), ComputerLevel::Normal);
    game = playing.get();
    std::string why;
    try {
        RunFrom(*playing, Step::TitleScreen);
    } catch (const GameClosed&) {
    } catch (const std::exception& e) {
        why = VisibleText(e.what());
    }
    std::lock_guard lock(m_);
    if (!why.empty()) {
        Log("stopped: " + why);
        auto bye = [&](const std::shared_ptr<Member>& m) {
            if (!m || m->gone) return;
            m->gone = true;
            m->terminal.farewell("quandril: the game stopped: " + why);
            m->link.hangUp();
        };
        for (Seat& s : seats_) bye(s.member);
        for (auto& w : watchers_) bye(w);
    }
    closing_ = true;
    ended_ = true;
}

}  // namespace quandril::server
