#include "app/game_journal.h"

#include <cmath>

#include "core/number_text.h"
#include "rules/calendar.h"
#include "rules/computer_traders.h"
#include "rules/special.h"

namespace quandril {

namespace {

constexpr int kEventRow = 22;

std::string RowText(const Frame& frame, int row) {
    std::string text;
    for (int col = 1; col <= kCols; ++col) {
        const std::uint8_t ch = frame.at(row, col).ch;
        text += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Thousands of dollars as the game writes dollars: "$12000", "$-500".
std::string Dollars(float thousands) {
    // Appended rather than "$" + text: GCC 12 sees a false overlap in the
    // insert at the front that operator+ makes (-Wrestrict, optimised builds).
    return std::string("$").append(NumberText(thousands * 1000.0f).substr(thousands < 0 ? 0 : 1));
}

std::string Whole(float x) {
    const std::string text = NumberText(x);
    return text[0] == ' ' ? text.substr(1) : text;
}

}  // namespace

std::string EventOnRow(const GameState& st, const Frame& frame) {
    const std::string row = RowText(frame, kEventRow);
    for (int i = 1; i <= kEventTexts; ++i) {
        const std::string& text = st.EventText(i);
        if (!text.empty() && row.size() > text.size() + 2 && row.compare(0, text.size(), text) == 0 &&
            row.compare(text.size(), 2, " $") == 0) {
            return row;
        }
    }
    return "";
}

GameJournal::Snapshot GameJournal::Take(const GameState& st) {
    Snapshot s;
    s.traders = static_cast<int>(st.TraderCount);
    s.year = st.Year;
    s.quarter = st.Quarter;
    s.turnOf = st.TurnOf;
    s.statementCount = st.StatementCount;
    s.specialKind = st.SpecialKind;
    for (int t = 1; t <= s.traders && t <= kTraders; ++t) s.names.push_back(PlainName(st, t));
    s.accounts = st.TraderAccount;
    s.ira = st.IraShares;
    s.stakes = st.SpecialStake;
    s.lastYearAssets = st.LastYearAssets;
    s.prices = st.Price;
    return s;
}

void GameJournal::Add(std::string entry) {
    if (most_ > 0 && entries_.size() >= most_) entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
}

void GameJournal::Observe(const GameState& st, const Frame& frame) {
    Snapshot now = Take(st);
    if (now.traders == 0) return;  // before the game is set up or loaded
    // A game set up or loaded (another one, even) starts the journal.
    if (!started_ || now.traders != last_.traders || now.names != last_.names) {
        if (started_) {
            entries_.clear();
            yearEnds_.clear();
        }
        started_ = true;
        Add(now.quarter == 0.0f ? "A NEW GAME BEGINS"
                                : "PLAY GOES ON IN YEAR " + Whole(now.year) + " QTR " + Whole(now.quarter));
        last_ = now;
        lastEventRow_ = EventOnRow(st, frame);
        return;
    }
    Compare(st, now, frame);
    last_ = std::move(now);
}

void GameJournal::Compare(const GameState& st, const Snapshot& now, const Frame& frame) {
    bool moved = false;
    for (int k = 1; k <= kInvestments; ++k) moved = moved || now.prices(k) != last_.prices(k);
    if (moved && now.turnOf == 0) Market(st, now);
    // The year-end tax sets what the year left each trader with.
    if (now.year > last_.year || now.lastYearAssets != last_.lastYearAssets) {
        std::vector<float> assets;
        for (int t = 1; t <= now.traders; ++t) assets.push_back(now.lastYearAssets(t));
        yearEnds_[static_cast<int>(now.year) - 1] = assets;
    }
    if (now.turnOf != 0 && now.turnOf == last_.turnOf) Turn(st, now, frame);
    if (now.turnOf != last_.turnOf) {
        lastEventRow_ = EventOnRow(st, frame);
        eventAt_ = -1;
    }
}

// What trader t did since the last frame of the turn, and what struck them.
void GameJournal::Turn(const GameState& st, const Snapshot& now, const Frame& frame) {
    const int t = now.turnOf;
    const std::string& name = now.names[static_cast<std::size_t>(t - 1)];
    for (int k = 1; k <= kInvestments; ++k) {
        const float change = now.accounts(t, k) - last_.accounts(t, k);
        if (change == 0.0f) continue;
        Add(name + (change > 0 ? " BOUGHT " : " SOLD ") + Whole(std::fabs(change)) + " " + st.InvCode(k) + " AT $" +
            Whole(now.prices(k)));
    }
    const float ira = now.ira(t) - last_.ira(t);
    if (ira != 0.0f) Add(name + (ira > 0 ? " PUT " : " TOOK ") + Whole(std::fabs(ira)) + " SHRS " +
                         (ira > 0 ? "INTO" : "OUT OF") + " THE IRA");
    const float stake = now.stakes(t) - last_.stakes(t);
    if (stake > 0.0f) {
        const int kind = SpecialOfferKind(st);
        Add(name + " STAKED " + Dollars(stake) + " IN " + (kind ? st.SpecialName(kind) : std::string("THE SPECIAL")));
    }
    // Another trader's cash grows in this one's turn only by a transfer.
    for (int u = 1; u <= now.traders; ++u) {
        const float got = now.accounts(u, kCashColumn) - last_.accounts(u, kCashColumn);
        if (u != t && got > 0.0f) Add(name + " GAVE " + Dollars(got) + " TO " + now.names[static_cast<std::size_t>(u - 1)]);
    }
    // An event stays on row 22 until something else is written there, and
    // comes back with the statement after the help screen: a new one is
    // another event text there, at a new valuation.
    const std::string event = EventOnRow(st, frame);
    if (event.empty()) return;
    if (event != lastEventRow_ && now.statementCount != eventAt_) {
        Add(name + ": " + event);
        eventAt_ = now.statementCount;
    }
    lastEventRow_ = event;
}

// The price news the market step brings, and the special's result.
void GameJournal::Market(const GameState& st, const Snapshot& now) {
    const QuarterDate next = NextQuarter({last_.year, last_.quarter});
    std::string news = "NEWS YEAR " + Whole(next.year) + " QTR " + Whole(next.quarter) + ":";
    for (int k = 1; k <= kInvestments; ++k) {
        const float change = now.prices(k) - last_.prices(k);
        news += " " + st.InvCode(k) + (change < 0 ? " -$" : " +$") + Whole(std::fabs(change));
    }
    Add(news);
    const int kind = static_cast<int>(last_.specialKind);
    if (kind >= 1 && kind <= kSpecialKinds) {
        Add(st.SpecialName(kind) + " RETURNED " + Whole(SpecialReturnPct(st)) + "%");
    }
}

}  // namespace quandril
