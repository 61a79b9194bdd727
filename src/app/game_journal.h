#pragma once
// What happened in this game, as a player watching it would tell it: found
// by comparing the state at each frame the game presents with the state at
// the one before, and, for a trader's event, the row of the statement that
// shows it. The game's own code knows nothing of it.
#include <map>
#include <string>
#include <vector>

#include "core/ports.h"
#include "rules/game_state.h"

namespace quandril {

class GameJournal {
public:
    // The state and the frame of every present, in order.
    void Observe(const GameState& st, const Frame& frame);

    // The events so far, oldest first: the news, trades, IRA and special
    // stakes, transfers, the traders' events with their amounts, the
    // specials' results.
    const std::vector<std::string>& Entries() const { return entries_; }
    // Keeps only the newest entries, this many (0: all): a display that
    // shows no more needs no more.
    void KeepAtMost(std::size_t entries) { most_ = entries; }
    // Each trader's total assets (thousands) at the end of each year seen,
    // after its tax: year -> one per trader.
    const std::map<int, std::vector<float>>& YearEnds() const { return yearEnds_; }

private:
    struct Snapshot {
        int traders = 0;
        float year = 0, quarter = 0;
        int turnOf = 0;
        float statementCount = 0;
        float specialKind = 0;
        std::vector<std::string> names;
        Array2<float, kTraders, kAccountColumns> accounts{};
        PerTrader<float> ira{}, stakes{}, lastYearAssets{};
        PerInvestment<float> prices{};
    };
    static Snapshot Take(const GameState& st);
    void Compare(const GameState& st, const Snapshot& now, const Frame& frame);
    void Turn(const GameState& st, const Snapshot& now, const Frame& frame);
    void Market(const GameState& st, const Snapshot& now);
    void Add(std::string entry);

    bool started_ = false;
    Snapshot last_;
    std::string lastEventRow_;  // the last event row 22 showed in this turn
    float eventAt_ = -1;        // the statement count of the last event logged
    std::vector<std::string> entries_;
    std::size_t most_ = 0;  // entries kept, the newest; 0: all
    std::map<int, std::vector<float>> yearEnds_;
};

// A trader's event as row 22 of the statement shows it ("" when the row
// shows none): one of the reference data's event texts and its amount.
std::string EventOnRow(const GameState& st, const Frame& frame);

}  // namespace quandril
