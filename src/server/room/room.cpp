#include "server/room/room.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "app/play.h"
#include "app/recorded_play.h"
#include "console/sounds.h"
#include "core/visible_text.h"
#include "data/save_file_format.h"
#include "platform/portable/seeded_random.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/program_files.h"
#include "rules/computer_traders.h"
#include "server/room/game_code.h"
#include "server/room/record_catch_up.h"
#include "server/room/steady_clock.h"

namespace quandril::server {

namespace {

constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;
constexpr std::int64_t kNoRedraw = std::numeric_limits<std::int64_t>::max();

// A status line's text with the game's code at its right end.
std::string WithCode(std::string text, const std::string& code) {
    const std::size_t left = static_cast<std::size_t>(kCols) - code.size() - 2;
    text.resize(left, ' ');
    return text + "  " + code;
}

// A key the game never reads: a trader asks a computer to play for every
// trader who is away, at once.
constexpr int kStandInKey = 16;  // Ctrl-P

// The seat's own turn (or set-up question), not the chair's.
bool TurnOf(const GameState& st, int seat) {
    return seat >= 1 && st.TurnOf == seat && seat <= st.TraderCount && !IsComputerTrader(st, seat);
}

// The seat whose key the game reads now: a trader's own questions, turn
// and prompts are that trader's; everything else is the opener's.
int SeatFor(const GameState& st) {
    // With three traders, a TurnOf of 0 or 4 is nobody's turn and falls to seat 1.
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

std::string HelpedScores::Record(const std::vector<ScoreEntry>& results) {
    std::vector<ScoreEntry> marked = results;
    const std::vector<bool> helped = helped_();
    for (std::size_t i = 0; i < marked.size() && i < helped.size(); ++i)
        if (helped[i] && !marked[i].computer) marked[i].name += kStandInMark;
    recorded_ = marked;
    return inner_.Record(marked);
}

Room::Room(RoomSettings settings)
    : s_(std::move(settings)), quietSince_(SteadyMs()), openedMs_(SteadyMs()), lastLeftMs_(openedMs_) {
    panel_.KeepEventsAtMost(kMostPanelEvents);
}

Room::Room(RoomSettings settings, const SeatRecord& seats)
    : s_(std::move(settings)), quietSince_(SteadyMs()), openedMs_(SteadyMs()), lastLeftMs_(openedMs_) {
    panel_.KeepEventsAtMost(kMostPanelEvents);
    phase_ = Phase::Playing;
    saved_ = true;
    for (const std::string& key : seats.keys) seats_.push_back({key, {}, SteadyMs(), false});
    // The save knows their levels; the room needs only their number.
    computers_.assign(static_cast<std::size_t>(seats.computers), ComputerLevel::Normal);
}

Room::~Room() {
    Close("", "the game is closed");
}

void Room::Log(const std::string& line) const {
    if (s_.log) s_.log("game " + std::to_string(s_.serial) + ": " + line);
}

Room::Place* Room::PlaceLocked(const Member& member, int& seat) {
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].at.member.get() == &member) {
            seat = static_cast<int>(i) + 1;
            return &seats_[i].at;
        }
    seat = 0;
    for (Place& w : watchers_)
        if (w.member.get() == &member) return &w;
    return nullptr;
}

std::string Room::Enter(const std::shared_ptr<Member>& member, bool watching, int* seat, const std::string& seatCode) {
    MutexLock lock(m_);
    if (closing_ || ended_) return "That game has just closed.";
    quietSince_ = SteadyMs();
    int taken = 0;
    std::string refusal = phase_ == Phase::Lobby ? EnterLobby(member, watching, seatCode, taken)
                                                 : EnterGame(member, watching, seatCode, taken);
    if (seat) *seat = taken;
    return refusal;
}

namespace {

// Who a trader is to the room: the seat line it came back with, else its
// door's identity ("" for a keyless client with no line).
std::string WhoOf(const Member& member, const std::string& seatCode) {
    return seatCode.empty() ? member.key : SeatLineBinding(seatCode);
}

std::string WatchersFull() {
    return "That game has as many watchers as it may (" + std::to_string(kMostWatchers) + "): try again later.";
}

}  // namespace

std::string Room::HeldRefusal(const std::string& who) {
    // Refusals go to the log: they name no code.
    const std::string watch = "put watch- before the game's code in the line.";
    if (!SeatCodeOf(who).empty()) return "That seat's trader is here on another connection; you may watch: " + watch;
    return "That key already holds a seat of this game: connect with another key (ssh -i FILE), or watch: " + watch;
}

std::string Room::EnterLobby(const std::shared_ptr<Member>& member, bool watching, const std::string& seatCode,
                             int& seat) {
    if (watching) {
        if (watchers_.size() >= kMostWatchers) return WatchersFull();
        watchers_.push_back({member});
        Log("a watcher joined");
        ShowLobbyLocked();
        return "";
    }
    // One identity, one seat: the same again takes back its own, if it is free.
    std::string who = WhoOf(*member, seatCode);
    if (!who.empty())
        for (Seat& s : seats_) {
            if (s.key != who) continue;
            if (s.at.member && !s.at.gone) return HeldRefusal(who);
            s.at = {member};
            seat = static_cast<int>(&s - seats_.data()) + 1;
            Log("trader " + std::to_string(seat) + " came back to the lobby");
            ShowLobbyLocked();
            return "";
        }
    if (!seatCode.empty()) return "No seat of that game has that line.";
    if (seats_.size() + computers_.size() >= static_cast<std::size_t>(kTraders)) return "That game has no seat left.";
    if (who.empty()) {
        // A keyless trader's seat has a code of its own, on its own line back.
        try {
            who = SeatLineBinding(NewGameCode());
        } catch (const std::runtime_error& e) {
            Log(VisibleText(e.what()));
            return "The server cannot give a seat now: try again later.";
        }
    }
    seats_.push_back({who, {member}});
    seat = static_cast<int>(seats_.size());
    Log("trader " + std::to_string(seat) + (member->key.empty() ? " joined (bound by its own line)" : " joined"));
    ShowLobbyLocked();
    return "";
}

std::string Room::EnterGame(const std::shared_ptr<Member>& member, bool watching, const std::string& seatCode,
                            int& seat) {
    if (watching) {
        if (!started_) return "That game waits for its traders to come back first.";
        if (watchers_.size() >= kMostWatchers) return WatchersFull();
        watchers_.push_back({member});
        Log("a watcher joined");
    } else {
        // The seat bound to this client's key or line; a keyless client
        // without a line only finds a seat of a record from before seat lines.
        const std::string who = WhoOf(*member, seatCode);
        Seat* bound = nullptr;
        for (Seat& s : seats_)
            if (!who.empty() && s.key == who) bound = &s;
        if (!bound && who.empty())
            for (Seat& s : seats_)
                if (s.key.empty() && !s.at.member) {
                    bound = &s;
                    break;
                }
        if (!bound) {
            if (!seatCode.empty()) return "No seat of that game has that line.";
            if (member->key.empty())
                return "That game has started: a seat is taken back only with its trader's key or its own line.";
            return "Every seat of that game is taken.";
        }
        if (bound->at.member && !bound->at.gone) return HeldRefusal(who);
        bound->at = {member};
        seat = static_cast<int>(bound - seats_.data()) + 1;
        Log("trader " + std::to_string(seat) + " rejoined");
    }
    if (!started_) {
        Start start;
        start.saved = true;
        if (!StartThreadLocked(std::move(start))) return "The game cannot start now: try again later.";
    }
    ShowAllLocked();
    return "";
}

void Room::FarewellLocked(Place& place, const std::string& line, const std::string& why) {
    if (!place.member || place.gone) return;
    place.gone = true;
    // From the final screen on, everyone leaves with the game's account.
    if (!line.empty()) place.member->view->farewell(phase_ == Phase::Over && !account_.empty() ? account_ + "\n" + line : line);
    place.member->link.hangUp(why);
}

void Room::SayFarewellLocked(const std::string& line, const std::string& why) {
    for (std::size_t i = 0; i < seats_.size(); ++i)
        FarewellLocked(seats_[i].at, line.empty() ? line : line + WayBackLocked(seats_[i].at, static_cast<int>(i) + 1), why);
    for (Place& w : watchers_) FarewellLocked(w, line.empty() ? line : line + WayBackLocked(w, 0), why);
}

std::string Room::LineFor(const Place& place, const std::string& user, bool watching) const {
    if (place.member) {
        std::string own = place.member->view->lineBack(user, watching);
        if (!own.empty()) return own;
    }
    if (!s_.lines) return watching ? "watch-" + user : user;
    const JoinLines lines = s_.lines(user);
    const std::string& text = watching ? lines.watch : lines.join;
    return text.substr(0, text.find('\n'));
}

std::string Room::LineBackLocked(const Place& place, int seat) const {
    if (seat <= 0) return LineFor(place, s_.watchCode.empty() ? s_.code : s_.watchCode, true);
    const std::string seatCode = SeatCodeOf(seats_[static_cast<std::size_t>(seat - 1)].key);
    return LineFor(place, seatCode.empty() ? s_.code : s_.code + "-" + seatCode, false);
}

bool Room::ComesBackLocked() const {
    // A lobby ends with its room; a game comes back from its last save
    // until it is over.
    return saved_ && phase_ != Phase::Over;
}

std::string Room::WayBackLocked(const Place& place, int seat) const {
    if (!ComesBackLocked()) return " No line brings you back to it.";
    return " This line takes you back: " + LineBackLocked(place, seat);
}

void Room::Leave(const std::shared_ptr<Member>& member) {
    if (const auto next = NextFor(*member)) return next->Leave(member);
    MutexLock lock(m_);
    int seat = 0;
    Place* place = PlaceLocked(*member, seat);
    if (!place) return;  // its seat was taken again meanwhile, or it had left
    place->gone = true;
    lastLeftMs_ = SteadyMs();
    if (seat == 0) {
        std::erase_if(watchers_, [&](const Place& w) { return w.member == member; });
        Log("a watcher left");
        if (phase_ == Phase::Lobby) ShowLobbyLocked();
        return;
    }
    quietSince_ = SteadyMs();
    Log("trader " + std::to_string(seat) + " left");
    const std::size_t i = static_cast<std::size_t>(seat - 1);
    seats_[i].awaySinceMs = SteadyMs();
    if (phase_ != Phase::Lobby) {
        seats_[i].at = {};  // the seat waits for its trader
        cv_.notify_all();   // a read waiting for it counts to its stand-in from now
        ShowAllLocked();
        return;
    }
    // A seat stays its trader's, who comes back by the game's line with
    // the same key, or by its own line; only a Ctrl-C gives a lobby's seat up.
    seats_[i].at = {};
    ShowLobbyLocked();
}

void Room::CtrlCLocked(Place& place, int seat, int key) {
    const std::string why = key == kCtrlC ? "left with Ctrl-C" : "left with Ctrl-D";
    if (phase_ == Phase::Lobby && seat == 1) {
        FarewellLocked(place, "quandril: you called the game off. No line brings you back to it.", why);
        SayFarewellLocked("quandril: the one who opened the game called it off.", "the lobby was called off");
        Log("called off in the lobby");
        ended_ = true;
        return;
    }
    std::string line;
    if (phase_ == Phase::Lobby && seat > 0) {
        // The seat is given up: the game's line brings its trader back to a new one.
        FarewellLocked(place, "quandril: you left the lobby; this line takes you back to it: " + LineFor(place, s_.code, false), why);
        seats_.erase(seats_.begin() + seat - 1);
        Log("trader " + std::to_string(seat) + " left the lobby");
        ShowLobbyLocked();
        return;
    }
    if (phase_ == Phase::Lobby)
        line = "quandril: you stopped watching; this line takes you back to the lobby: " + LineBackLocked(place, 0);
    else if (phase_ == Phase::Over)
        line = "quandril: you left the game, which is over. No line brings you back to it.";
    else
        line = seat == 0 ? "quandril: you stopped watching; this line takes you back: " + LineBackLocked(place, 0)
                         : "quandril: you left the game; this line takes you back to your seat: " + LineBackLocked(place, seat);
    FarewellLocked(place, line, why);
}

std::shared_ptr<Room> Room::NextFor(const Member& member) {
    MutexLock lock(m_);
    int seat = 0;
    return PlaceLocked(member, seat) ? nullptr : next_;
}

void Room::Typed(const Member& member, const std::vector<int>& keys) {
    if (const auto next = NextFor(member)) return next->Typed(member, keys);
    bool rematch = false;
    {
        MutexLock lock(m_);
        int seat = 0;
        Place* place = PlaceLocked(member, seat);
        if (place) place->lastKeyMs = SteadyMs();
        for (const int key : keys) {
            if (!place || place->gone) break;
            if (phase_ == Phase::Over && seat == 1 && (key == kRematchKey || key == 'r') && s_.rematch && !rematching_ &&
                !closing_) {
                rematching_ = rematch = true;
                break;
            }
            // A present person's keys are activity, taken or not.
            quietSince_ = SteadyMs();
            if (key == kCtrlC || key == kCtrlD) {
                CtrlCLocked(*place, seat, key);
                break;
            }
            if (phase_ == Phase::Lobby) LobbyKeyLocked(seat, key);
            else if (!ChatKeyLocked(*place, seat, key)) GameKeyLocked(seat, key);
            // A key of the lobby may have started the game or given up a seat.
            place = PlaceLocked(member, seat);
        }
    }
    if (rematch) Rematch();
}

void Room::Rematch() {
    const std::shared_ptr<Room> next = s_.rematch();
    std::vector<std::shared_ptr<Member>> traders, watching;
    std::vector<ComputerLevel> computers;
    {
        MutexLock lock(m_);
        if (!next) {
            rematching_ = false;
            Log("no rematch: the server runs as many games as it may");
            return;
        }
        for (Seat& s : seats_) {
            if (s.at.member && !s.at.gone) traders.push_back(s.at.member);
            s.at = {};
        }
        for (Place& w : watchers_)
            if (w.member && !w.gone) watching.push_back(w.member);
        watchers_.clear();
        computers = computers_;
        next_ = next;
        Log("everyone still here moves to game " + std::to_string(next->serial()) + ", a rematch");
        // The finished game's thread ends; the room stays for what the
        // doors still send it, which goes on to the new lobby.
        closing_ = true;
        cv_.notify_all();
    }
    // The opener first: the new lobby is theirs. A client that keeps where
    // it plays is told the new game's name.
    for (const auto& m : traders)
        if (next->Enter(m, false).empty()) m->view->moved(next->code(), false);
    next->AddComputers(computers);
    for (const auto& m : watching)
        if (next->Enter(m, true).empty()) m->view->moved(next->watchCode().empty() ? next->code() : next->watchCode(), true);
}

void Room::AddComputers(const std::vector<ComputerLevel>& levels) {
    MutexLock lock(m_);
    if (phase_ != Phase::Lobby) return;
    for (const ComputerLevel level : levels)
        if (seats_.size() + computers_.size() < static_cast<std::size_t>(kTraders)) computers_.push_back(level);
    ShowLobbyLocked();
}

void Room::GameKeyLocked(int seat, int key) {
    if (seat == 0) return;
    const std::size_t i = static_cast<std::size_t>(seat - 1);
    if (seats_[i].stoodIn) {
        // The trader is back: this key takes the seat from the stand-in.
        seats_[i].stoodIn = false;
        if (passedTo_ == seat) passedTo_ = 0;
        Log("trader " + std::to_string(seat) + " took the seat back from the stand-in");
        ShowAllLocked();
        return;
    }
    if (key == kStandInKey) {
        for (std::size_t k = 0; k < seats_.size(); ++k)
            if (!seats_[k].at.member && !seats_[k].stoodIn) StandInLocked(k, "asked for by trader " + std::to_string(seat));
        return;
    }
    // Only the seat the game waits for types (any trader, when the chair's
    // opener is away); every other key is lost, not kept for later.
    const bool chairAway = chair_ && waiting_ == 1 && !seats_.empty() && !seats_[0].at.member;
    if ((seat != waiting_ && !chairAway) || queue_.size() >= kMostQueuedKeys) return;
    keyedSeat_ = seat;
    queue_.push_back(key);
    if (readWaits_) keptKeys_ = queue_.size();
    quietSince_ = SteadyMs();
    cv_.notify_all();
}

void Room::LobbyKeyLocked(int seat, int key) {
    if (seat != 1) return;  // only the opener settles the game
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
    // The seats go to the store from the game's thread: this is a door's
    // loop, which no disk may hold up.
    SeatRecord record;
    for (const Seat& s : seats_) record.keys.push_back(s.key);
    record.computers = static_cast<int>(computers_.size());
    record.number = s_.serial;
    record.watchCode = s_.watchCode;
    start.seats = std::move(record);
    phase_ = Phase::Playing;
    std::string levels;
    for (const ComputerLevel level : computers_) levels += (levels.empty() ? " (" : ", ") + std::string(LevelWord(level));
    if (!levels.empty()) levels += ")";
    Log("started with " + std::to_string(seats_.size()) + " people and " + std::to_string(computers_.size()) +
        " computers" + levels);
    StartThreadLocked(std::move(start));
}

bool Room::StartThreadLocked(Start start) {
    try {
        thread_ = std::thread([this, start = std::move(start)] { RunGame(start); });
        started_ = true;
        return true;
    } catch (const std::system_error& e) {
        // Without its thread the game cannot be played: it ends here.
        Log("its thread cannot start: " + VisibleText(e.what()));
        SayFarewellLocked("quandril: the game cannot start now: try again later.", "the game's thread cannot start");
        ended_ = true;
        return false;
    }
}

LobbyView Room::LobbyViewLocked() const {
    LobbyView view;
    view.code = s_.code;
    if (s_.lines) {
        view.joinLine = s_.lines(s_.code).join;
        view.watchLine = s_.lines(s_.watchCode.empty() ? s_.code : s_.watchCode).watch;
    }
    view.people = static_cast<int>(seats_.size());
    for (const Seat& s : seats_) view.away.push_back(!s.at.member);
    view.computers = computers_;
    view.watchers = static_cast<int>(watchers_.size());
    return view;
}

void Room::ShowLobbyLocked() {
    frame_ = DrawLobby(LobbyViewLocked());
    haveFrame_ = true;
    ShowAllLocked();
}

void Room::ShowLocked(Place& place, int seat, std::int64_t nowMs) {
    if (!place.member || place.gone || !haveFrame_) return;
    if (phase_ != Phase::Lobby) {
        TellTurnLocked(place, seat, false);
        place.member->view->show(frame_, StatusLocked(place, seat, nowMs < 0 ? SteadyMs() : nowMs), &panel_);
    } else {
        // A trader without a key sees the line of its own seat, its only way back.
        if (seat > 0 && !SeatCodeOf(seats_[static_cast<std::size_t>(seat - 1)].key).empty()) {
            LobbyView view = LobbyViewLocked();
            view.yourLine = LineBackLocked(place, seat);
            view.opener = seat == 1;
            place.member->view->show(DrawLobby(view), "", nullptr);
        } else {
            place.member->view->show(frame_, "", nullptr);
        }
    }
    place.member->link.outputReady();
}

void Room::ShowAllLocked(std::int64_t nowMs) {
    // The trader who typed last sees the answer first: the others' frames
    // are drawn while theirs is on its way.
    const std::size_t first = keyedSeat_ >= 1 && static_cast<std::size_t>(keyedSeat_) <= seats_.size()
                                  ? static_cast<std::size_t>(keyedSeat_ - 1)
                                  : 0;
    if (first < seats_.size()) ShowLocked(seats_[first].at, static_cast<int>(first) + 1, nowMs);
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (i != first) ShowLocked(seats_[i].at, static_cast<int>(i) + 1, nowMs);
    for (Place& w : watchers_) ShowLocked(w, 0, nowMs);
}

void Room::TellTurnLocked(Place& place, int seat, bool yours) {
    if (!place.member || place.gone) return;
    std::string title = TitleLocked(seat);
    if (!yours && title == place.toldTitle) return;
    place.member->view->turn(title, yours);
    place.toldTitle = std::move(title);
}

std::string Room::TitleLocked(int seat) const {
    return "QUANDRIL: " + TurnStatusLocked(seat);
}

bool Room::ChatKeyLocked(Place& place, int seat, int key) {
    if (!place.chat) {
        if (key != kChatKey) return false;
        place.chat.emplace();
    } else {
        switch (EditChat(*place.chat, key)) {
            case ChatEdit::Typing:
                break;
            case ChatEdit::Cancel:
                place.chat.reset();
                break;
            case ChatEdit::Send: {
                const std::string text = std::move(*place.chat);
                place.chat.reset();
                SayLocked(place, seat, text);
                break;
            }
        }
    }
    ShowLocked(place, seat);
    return true;
}

void Room::Say(const Member& member, std::string_view line) {
    MutexLock lock(m_);
    int seat = 0;
    Place* place = PlaceLocked(member, seat);
    if (!place || place->gone || phase_ == Phase::Lobby) return;
    // The same rules as keys typed into the entry.
    std::string text;
    for (const char c : line) AppendChat(text, static_cast<unsigned char>(c));
    SayLocked(*place, seat, text);
    ShowLocked(*place, seat);
}

void Room::SayLocked(Place& place, int seat, const std::string& text) {
    if (text.empty()) return;
    const std::int64_t now = SteadyMs();
    if (!place.pace.allow(now)) {
        place.notice = "AT MOST " + std::to_string(kChatLinesAMinute) + " LINES A MINUTE";
        place.noticeUntil = now + kChatShownMs;
        RedrawAtLocked(place.noticeUntil);
        return;
    }
    chat_.push_front((seat == 0 ? std::string("WATCHER") : NameLocked(static_cast<std::size_t>(seat - 1))) + ": " + text);
    if (chat_.size() > kChatLinesKept) chat_.pop_back();
    panel_.SetChat({chat_.begin(), chat_.end()});
    chatUntil_ = now + kChatShownMs;
    RedrawAtLocked(chatUntil_);
    ShowAllLocked();
}

void Room::RedrawAtLocked(std::int64_t ms) { redrawAt_ = std::min(redrawAt_, ms); }

void Room::Tick(std::int64_t nowMs) {
    MutexLock lock(m_);
    if (nowMs < redrawAt_) return;
    redrawAt_ = kNoRedraw;
    // A later line or notice still due keeps its own time.
    if (nowMs < chatUntil_) RedrawAtLocked(chatUntil_);
    for (const Seat& st : seats_)
        if (nowMs < st.at.noticeUntil) RedrawAtLocked(st.at.noticeUntil);
    for (const Place& w : watchers_)
        if (nowMs < w.noticeUntil) RedrawAtLocked(w.noticeUntil);
    if (phase_ != Phase::Lobby) ShowAllLocked(nowMs);
}

std::string Room::NameLocked(std::size_t i) const {
    return i < names_.size() && !names_[i].empty() ? names_[i] : "TRADER " + std::to_string(i + 1);
}

std::string Room::TurnStatusLocked(int seat) const {
    if (phase_ == Phase::Over) return seat == 1 && s_.rematch ? "THE GAME IS OVER  R: PLAY AGAIN" : "THE GAME IS OVER";
    if (waiting_ == kNobody) return computerTurn_.empty() ? "A COMPUTER TRADER PLAYS" : computerTurn_ + " PLAYS";
    if (seat == waiting_) return "YOUR TURN";
    return "WAITING FOR " + NameLocked(static_cast<std::size_t>(waiting_ - 1));
}

std::string Room::StatusLocked(const Place& place, int seat, std::int64_t now) const {
    if (place.chat) {
        // The entry's end, where the next character goes, always shows.
        static constexpr std::string_view kSay = "SAY: ";
        const std::size_t room = static_cast<std::size_t>(kCols) - kSay.size() - 1;
        const std::string& typed = *place.chat;
        return std::string(kSay) + (typed.size() > room ? typed.substr(typed.size() - room) : typed) + "_";
    }
    if (now < place.noticeUntil) return place.notice;
    if (!chat_.empty() && now < chatUntil_) return chat_.front();
    std::string status = TurnStatusLocked(seat);
    // A stand-in's words first: a status line cut at 40 columns keeps them.
    std::string stoodIn;
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        if (!seats_[i].stoodIn) continue;
        stoodIn += (stoodIn.empty() ? "" : "  ") + NameLocked(i) +
                   (seats_[i].at.member ? " BACK: ANY KEY TAKES OVER" : " AWAY: A COMPUTER PLAYS FOR HIM");
    }
    const bool waitsForStandIn = phase_ != Phase::Over && waiting_ >= 1 &&
                                 static_cast<std::size_t>(waiting_) <= seats_.size() &&
                                 seats_[static_cast<std::size_t>(waiting_ - 1)].stoodIn && !chair_;
    if (waitsForStandIn) status = stoodIn;
    else if (!stoodIn.empty()) status = stoodIn + "  " + status;
    if (saveFailed_ && seat >= 1) status = "NOT SAVED  " + status;
    std::string away;
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].at.member && !seats_[i].stoodIn) away += (away.empty() ? "" : ", ") + NameLocked(i);
    if (!away.empty()) status += "  AWAY: " + away;
    // The code is the traders' own; a watcher's line is another. A
    // stand-in's words that leave no room for it go whole.
    if (!stoodIn.empty() && status.size() + s_.code.size() + 2 > static_cast<std::size_t>(kCols)) return status;
    return seat >= 1 ? WithCode(std::move(status), s_.code) : status;
}

void Room::Resized(const Member& member, int rows, int cols) {
    if (const auto next = NextFor(member)) return next->Resized(member, rows, cols);
    MutexLock lock(m_);
    int seat = 0;
    Place* place = PlaceLocked(member, seat);
    if (!place || place->gone) return;
    member.view->resize(rows, cols);
    ShowLocked(*place, seat);
}

bool Room::Ended() const {
    MutexLock lock(m_);
    return ended_;
}

GameSummary Room::Summary(std::int64_t nowMs) const {
    MutexLock lock(m_);
    GameSummary g;
    g.number = s_.serial;
    g.stage = phase_ == Phase::Lobby ? "lobby"
              : phase_ == Phase::Over ? "over"
              : started_              ? "playing"
                                      : "waiting for its traders";
    if (started_ || phase_ == Phase::Over) {
        g.year = year_;
        g.quarter = quarter_;
    }
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        const Place& at = seats_[i].at;
        SeatSummary seat;
        seat.name = NameLocked(i);
        seat.here = at.member && !at.gone;
        if (seat.here) {
            seat.address = at.member->address;
            seat.idleMs = nowMs - at.lastKeyMs;
        }
        g.seats.push_back(seat);
    }
    g.computers = static_cast<int>(computers_.size());
    g.watchers = static_cast<int>(watchers_.size());
    return g;
}

bool Room::SeatBoundTo(const std::string& who) const {
    MutexLock lock(m_);
    for (const Seat& s : seats_)
        if (!who.empty() && s.key == who) return true;
    return false;
}

bool Room::Idle(std::int64_t nowMs, std::int64_t idleMs) const {
    MutexLock lock(m_);
    if (nowMs - quietSince_ <= idleMs) return false;
    bool traders = false;
    for (const Seat& s : seats_)
        if (s.at.member) traders = true;
    // A game with a trader at it is never closed for idleness.
    if (started_) return !traders;
    return (!traders && watchers_.empty()) || (!seats_.empty() && !seats_[0].at.member);
}

Room::Overstay Room::Overstayed(std::int64_t nowMs, std::int64_t lobbyMs, std::int64_t emptyMs) const {
    MutexLock lock(m_);
    if (phase_ == Phase::Lobby) return nowMs - openedMs_ > lobbyMs ? Overstay::Lobby : Overstay::No;
    for (const Seat& s : seats_)
        if (s.at.member) return Overstay::No;
    if (!watchers_.empty()) return Overstay::No;
    return nowMs - lastLeftMs_ > emptyMs ? Overstay::Empty : Overstay::No;
}

bool Room::Finished() const {
    MutexLock lock(m_);
    return phase_ == Phase::Over;
}

bool Room::Started() const {
    MutexLock lock(m_);
    return started_;
}

bool Room::Saved() const {
    MutexLock lock(m_);
    return saved_;
}

bool Room::AwaitsKey() const {
    MutexLock lock(m_);
    return readWaits_;
}

bool Room::Empty() const {
    MutexLock lock(m_);
    for (const Seat& s : seats_)
        if (s.at.member) return false;
    return watchers_.empty();
}

std::int64_t Room::QuietSinceMs() const {
    MutexLock lock(m_);
    return quietSince_;
}

void Room::Close(const std::string& farewell, const std::string& why) {
    std::thread game;
    {
        MutexLock lock(m_);
        closing_ = true;
        SayFarewellLocked(farewell.empty() ? "" : "quandril: " + farewell, why);
        cv_.notify_all();
        game = std::move(thread_);
    }
    if (game.joinable()) game.join();
    MutexLock lock(m_);
    ended_ = true;
}

void Room::Observe(const GameState& st, const Frame& frame) {
    MutexLock lock(m_);
    panel_.Observe(st, frame);
    year_ = static_cast<int>(st.Year);
    quarter_ = static_cast<int>(st.Quarter);
    names_.resize(seats_.size());
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (static_cast<int>(i) < st.TraderCount) names_[i] = VisibleText(PlainName(st, static_cast<int>(i) + 1));
    const int t = st.TurnOf;
    computerTurn_ = t >= 1 && t <= st.TraderCount && IsComputerTrader(st, t) ? VisibleText(PlainName(st, t)) : "";
    if (!computerTurn_.empty()) asked_ = kNobody;
}

void Room::Present(const Frame& frame, const GameState& st) {
    MutexLock lock(m_);
    frame_ = frame;
    haveFrame_ = true;
    SwitchSeatLocked(phase_ == Phase::Over ? 1 : SeatFor(st));
    ShowAllLocked();
}

int Room::ReadKey(const GameState& st, bool wait) {
    // The screen before this read is out: now the disk may take its time.
    WritePendingSave();
    MutexLock lock(m_);
    if (closing_) throw GameClosed{};
    if (SwitchSeatLocked(SeatFor(st))) ShowAllLocked();
    // The game comes to wait for a person after another's turn or a
    // computer's: that person is called, once.
    if (wait && waiting_ != asked_) {
        asked_ = waiting_;
        if (waiting_ >= 1 && static_cast<std::size_t>(waiting_) <= seats_.size()) {
            Place& called = seats_[static_cast<std::size_t>(waiting_ - 1)].at;
            TellTurnLocked(called, waiting_, true);
            if (called.member && !called.gone) called.member->link.outputReady();
        }
    }
    chair_ = !TurnOf(st, waiting_);
    // Keys that reach the queue before this wait ends were typed for the
    // question: a flush keeps them. A packet's keys go in under one hold of
    // the lock, so all of them count, not only the one that woke the game.
    readWaits_ = wait;
    // A turn of a trader who is away: after the set time a computer plays
    // it, and this read gives no key, so that the computer types instead.
    const bool turn = !chair_ && waiting_ >= 1 && static_cast<std::size_t>(waiting_) <= seats_.size();
    while (wait && !closing_ && queue_.empty() && !(turn && passedTo_ == waiting_)) {
        const std::size_t i = static_cast<std::size_t>(waiting_ - 1);
        if (!turn || seats_[i].at.member || seats_[i].stoodIn) {
            lock.wait(cv_);
            continue;
        }
        const std::int64_t due = StandInDueLocked(i);
        if (SteadyMs() >= due) StandInLocked(i, "away for the set time");
        else lock.waitUntil(cv_, std::chrono::steady_clock::time_point(std::chrono::milliseconds(due)));
    }
    readWaits_ = false;
    if (closing_) throw GameClosed{};
    if (wait && turn && queue_.empty() && passedTo_ == waiting_) {
        passedTo_ = 0;
        return kNoKey;
    }
    if (queue_.empty()) return kNoKey;
    const int key = queue_.front();
    queue_.pop_front();
    if (keptKeys_ > 0) --keptKeys_;
    if (key == kPasteStart) readingPaste_ = true;
    if (key == kPasteEnd) readingPaste_ = false;
    return key;
}

bool Room::StandingIn(int seat) {
    MutexLock lock(m_);
    return seat >= 1 && static_cast<std::size_t>(seat) <= seats_.size() && seats_[static_cast<std::size_t>(seat - 1)].stoodIn;
}

std::vector<bool> Room::HelpedSeats() const {
    MutexLock lock(m_);
    std::vector<bool> helped;
    for (const Seat& s : seats_) helped.push_back(s.helped);
    return helped;
}

void Room::StandInLocked(std::size_t i, const std::string& why) {
    seats_[i].stoodIn = true;
    seats_[i].helped = true;
    passedTo_ = static_cast<int>(i) + 1;
    Log("a computer plays for trader " + std::to_string(i + 1) + " (" + why + ")");
    cv_.notify_all();
    ShowAllLocked();
}

std::int64_t Room::StandInDueLocked(std::size_t i) const {
    // On the game's clock: --speed makes the wait as much shorter (with no
    // waits at all, it is as set).
    const double ms = static_cast<double>(s_.standInMs);
    return seats_[i].awaySinceMs + static_cast<std::int64_t>(s_.speed > 0 ? ms / s_.speed : ms);
}

bool Room::SwitchSeatLocked(int seat) {
    if (seat == waiting_) return false;
    // The keyboard passes to another seat: the last one's type-ahead is lost.
    waiting_ = seat;
    queue_.clear();
    keptKeys_ = 0;
    readingPaste_ = false;
    return true;
}

void Room::FlushKeys() {
    MutexLock lock(m_);
    if (readingPaste_) {
        // The rest of the paste the game began to read goes whole, its end too.
        const auto end = std::find(queue_.begin(), queue_.end(), kPasteEnd);
        const auto n = end == queue_.end() ? queue_.size() : static_cast<std::size_t>(end - queue_.begin()) + 1;
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        keptKeys_ -= std::min(keptKeys_, n);
        readingPaste_ = false;
    }
    // What came while the game was busy (a screen, the ticker, an echo) goes.
    queue_.resize(keptKeys_);
}

void Room::SleepUntil(std::int64_t steadyMs) {
    MutexLock lock(m_);
    const auto when = std::chrono::steady_clock::time_point(std::chrono::milliseconds(steadyMs));
    while (!closing_ && SteadyMs() < steadyMs) lock.waitUntil(cv_, when);
    if (closing_) throw GameClosed{};
}

void Room::SavePoint(const std::string& bytes, const GameState& st) {
    // The last year's prompt leads to the final evaluation: the store
    // keeps the save before it.
    if (bytes.empty()) return;
    pendingSave_ = PendingSave{bytes, static_cast<int>(st.Year), static_cast<int>(st.Quarter)};
}

void Room::WritePendingSave() {
    if (!pendingSave_) return;
    const PendingSave save = std::move(*pendingSave_);
    pendingSave_.reset();
    if (unwrittenSeats_) {
        // Before the save: a kill between the two leaves seats without a
        // save, which the next start removes.
        try {
            s_.store->WriteSeats(s_.code, *unwrittenSeats_);
        } catch (const FileFailure& e) {
            Log("its seats cannot be kept: " + VisibleText(e.what()));
        }
        unwrittenSeats_.reset();
    }
    try {
        StoreFiles(*s_.store, s_.code).writeReplacing(kSaveFileName, save.bytes);
        {
            MutexLock lock(m_);
            saved_ = true;
            if (saveFailed_) {
                saveFailed_ = false;
                ShowAllLocked();
            }
        }
        Log("saved at year " + std::to_string(save.year) + " quarter " + std::to_string(save.quarter));
    } catch (const FileFailure& e) {
        Log("cannot be saved: " + VisibleText(e.what()));
        // The traders count on a save each quarter: they are told until one holds again.
        MutexLock lock(m_);
        saveFailed_ = true;
        ShowAllLocked();
    }
}

void Room::GameOver(const GameState& st, bool recorded, const std::vector<ScoreEntry>& results, bool recordKept) {
    FamePlaces fame;
    if (!recorded) fame.notEntered = "the results were not kept";
    else if (s_.places) fame = s_.places(results);
    else fame.notEntered = "the server keeps no hall of fame";
    {
        MutexLock lock(m_);
        const std::string account = GameAccount(st, panel_.Journal().YearEnds(), fame);
        // How to watch the game again: last in everyone's farewell, first
        // in the panel, whose foot a terminal may cut off.
        const std::string replay = !recordKept ? "" : s_.lines ? s_.lines(s_.code).replay : "replay-" + s_.code;
        const std::string playsBack = replay.empty() ? "" : "This line plays the game back:\n" + replay + "\n";
        account_ = playsBack.empty() ? account : account + "\n" + playsBack;
        panel_.SetAccount(playsBack.empty() ? account : playsBack + "\n" + account);
        phase_ = Phase::Over;
        ShowAllLocked();
    }
    if (recorded) Log("finished; its results are in the hall of fame");
    // Without a table the game leaves the store here; with one, the
    // store's Finish did that as it recorded the results.
    if (!s_.scores) s_.store->Forget(s_.code);
}

[[noreturn]] void Room::HoldFinished() {
    MutexLock lock(m_);
    if (phase_ != Phase::Over) {
        phase_ = Phase::Over;
        ShowAllLocked();
    }
    while (!closing_) lock.wait(cv_);
    throw GameClosed{};
}

void Room::Bell() {
    MutexLock lock(m_);
    for (const Seat& s : seats_) RingLocked(s.at);
    for (const Place& w : watchers_) RingLocked(w);
}

void Room::RingLocked(const Place& place) {
    if (!place.member || place.gone) return;
    place.member->view->bell();
    place.member->link.outputReady();
}

namespace {
// The game's reference data, whose checksum a record carries.
constexpr const char* kReferenceDataName = "QUANDAT1.DAT";
}  // namespace

void Room::RunGame(const Start& start) {
    unwrittenSeats_ = start.seats;
    // A new game is recorded, every key it reads, into the store; the
    // record is kept once the game is over. A game resumed from its save
    // carries on the record it left, cut back to that save: it catches up
    // by playing the record so far again, so that the whole record is the
    // one game that was played. Without a record to carry on it loads its
    // save, as the game does, and keeps none.
    std::optional<GameRecord> record;
    std::string where;
    const auto reference = StoreFiles(*s_.store, s_.code).readShipped(kReferenceDataName, where);
    const auto noRecord = [this, &record](const std::string& why) {
        Log("keeps no record: " + VisibleText(why));
        record.reset();
        s_.store->DropUnfinishedRecord(s_.code);
    };
    // Every game has a seed of its own, so that its record can replay it.
    std::uint64_t seed = s_.seed ? *s_.seed : NewGameSeed();
    if (start.saved) {
        record.emplace(*s_.store, s_.code, GameRecord::CarryOn{});
        if (!record->sofar()) noRecord(record->problem());
        else if (!reference || ReferenceChecksum(*reference) != record->sofar()->reference)
            noRecord("the reference data is not the one its record was made with");
        else seed = record->sofar()->seed;
    } else if (!reference) {
        Log("keeps no record: the reference data cannot be read");
    } else {
        record.emplace(*s_.store, s_.code);
        record->Append(RecordingHeader(seed, ReferenceChecksum(*reference), start.computers, 'Y', start.people));
        if (!record->problem().empty()) {
            Log(record->problem());
            record.reset();
        }
    }

    // The record's marks reach the disk before the save they mark, which
    // the room writes at its next read. Not at a flush: the game flushes
    // before it shows its question, and reads or polls after, so the disk
    // waits until the traders have their screen.
    const auto writeMarks = [this, &record] {
        if (!record) return;
        if (const StoreProblem problem = record->WriteMarks(); !problem.empty()) Log(problem);
    };
    struct MarksFirst final : Keys {
        MarksFirst(Keys& keys, const std::function<void()>& marks) : inner(keys), before(marks) {}
        int read() override { return before(), inner.read(); }
        int poll() override { return before(), inner.poll(); }
        void flush() override { inner.flush(); }
        Keys& inner;
        const std::function<void()>& before;
    };
    const std::function<void()> marksFirst = writeMarks;

    // The game, played once; a catch-up that does not lead to the save
    // throws CatchUpFailed, and the game is played again from its save.
    const auto playOnce = [&](const Recording* sofar) {
        RoomPorts ports(*this);
        MarksFirst keys(ports, marksFirst);
        SeededRandom random(seed);
        StoreFiles files(*s_.store, s_.code);
        std::optional<RecordCatchUp> catchUp;
        std::optional<RecordedPlay> recording;
        std::optional<std::string> caughtUpTo;  // the save the catch-up came to last
        const auto append = [&record](const std::string& line) { record->Append(line); };
        if (sofar)
            catchUp.emplace(*sofar, append, [&] {
                const auto save = files.read(kSaveFileName);
                if (!catchUp->WholeRecordGiven() || !caughtUpTo || caughtUpTo != save) throw CatchUpFailed{};
                Log("carries its record on from its last save");
            });
        else if (record) recording.emplace(nullptr, 1.0, append);
        Platform platform{catchUp ? catchUp->RoomDisplay(ports) : ports, keys,
                          catchUp ? catchUp->RoomSpeaker(ports) : ports, random,
                          catchUp ? catchUp->RoomClock(ports) : ports, files};
        PlayOptions play;
        // The guide by its name: a client has no use for the server's paths.
        play.guidePath = LocateProgramFiles("").guide;
        // What the lobby settled, or the store's game, answered as the game asks.
        play.continuation = start.saved ? ContinuationAnswer::SavedGame : ContinuationAnswer::NewGame;
        if (!start.saved) play.people = start.people;
        play.computers = start.computers;
        // A catch-up starts the game as its record did.
        if (sofar) TakeRecordedGame(*sofar, play);
        // Every client draws in colour as far as its terminal can.
        play.colour = ColourAnswer::Colour;
        play.speed = s_.speed;
        play.standIn = [this](int trader) { return StandingIn(trader); };
        // The stand-in plays at the level of the lobby's first computer trader, else normal.
        play.standInLevel = play.computers.empty() ? ComputerLevel::Normal : play.computers.front();
        // The results go to the table through the store, which marks the game
        // finished first: a kill at any moment enters them once.
        std::optional<StoreScores> scores;
        if (s_.scores) scores.emplace(*s_.store, s_.code, *s_.scores);
        std::optional<HelpedScores> marked;
        if (scores) marked.emplace(*scores, [this] { return HelpedSeats(); });
        play.scores = marked ? &*marked : nullptr;
        play.today = LocalDate;
        play.scoresProblem = [this](const std::string& problem) { Log(VisibleText(problem)); };
        play.watch = [&ports](const GameState& st, const Frame& frame) { ports.watch(st, frame); };
        play.atEnd = [&](const GameState& st, bool recorded) {
            if (catchUp && catchUp->Replaying()) throw CatchUpFailed{};
            bool kept = false;
            if (record) {
                const StoreProblem problem = record->Keep();
                if (!problem.empty()) Log(problem);
                kept = problem.empty();
            }
            GameOver(st, recorded, marked ? marked->Recorded() : std::vector<ScoreEntry>{}, kept);
        };
        play.savePoint = [&](const std::string& bytes) {
            // The catch-up's saves are the store's already.
            if (catchUp && catchUp->Replaying()) {
                caughtUpTo = bytes;
                return;
            }
            // The record is marked before the save: a kill between the two
            // leaves the save before, whose mark is there.
            if (record && !bytes.empty()) record->Mark(bytes);
            SavePoint(bytes, ports.state());
        };
        if (catchUp) play.around = &*catchUp;
        else if (recording) play.around = &*recording;
        Play(platform, play);
    };

    std::string why;
    try {
        try {
            playOnce(record ? record->sofar() : nullptr);
        } catch (const CatchUpFailed&) {
            noRecord("its record does not lead to its save");
            seed = s_.seed ? *s_.seed : NewGameSeed();
            playOnce(nullptr);
        }
    } catch (const GameClosed&) {
    } catch (const std::exception& e) {
        why = VisibleText(e.what());
    }
    // A game closed between its save point and its next read keeps that save.
    writeMarks();
    WritePendingSave();
    MutexLock lock(m_);
    if (!why.empty()) {
        Log("stopped: " + why);
        SayFarewellLocked("quandril: the game stopped: " + why, "the game stopped: " + why);
    }
    closing_ = true;
    ended_ = true;
}

}  // namespace quandril::server
