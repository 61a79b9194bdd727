#pragma once
// The companion panel beside the 40x25 screen on a large terminal: whose
// turn it is, the last eight quarters' prices and this game's events, newest
// first; and, once the game is over, how to leave it. Computed here from
// what the game presents, for any display to draw (the terminal's renderer,
// the web page).
#include <string>
#include <vector>

#include "app/game_journal.h"
#include "platform/portable/surround.h"

namespace quandril {

// The panel needs this many columns beside the screen.
inline constexpr int kPanelMinCols = 40;
// It grows with the terminal up to this width.
inline constexpr int kPanelMaxCols = 80;
inline constexpr std::string_view kLeaveLine = "Ctrl-C leaves the game";

class CompanionPanel {
public:
    // The state and frame of every present, before the display shows it.
    void Observe(const GameState& st, const Frame& frame);

    // What to show around the screen in a terminal of rows x cols: the
    // panel to the right when showPanel and there is room, the leaving
    // line once the game is over.
    Surround Around(int rows, int cols, bool showPanel) const;

    // The panel's rows at width x height; leave is how to leave a finished
    // game, told on its top row where it fits ("" for a display that has no
    // such key).
    std::vector<CellRow> Rows(int width, int height, std::string_view leave = kLeaveLine) const;

    // A network game's chat: the lines shown under their heading, newest
    // first, above the events (none: no heading).
    void SetChat(std::vector<std::string> newestFirst) { chat_ = std::move(newestFirst); }
    // A finished game's account (app/game_account.h), shown in place of the
    // prices once the game is over (none: the prices stay).
    void SetAccount(std::string account) { account_ = std::move(account); }

    const GameJournal& Journal() const { return journal_; }
    // The events kept for the panel, the newest (0: all of the game's).
    void KeepEventsAtMost(std::size_t events) { journal_.KeepAtMost(events); }
    bool GameOver() const { return gameOver_; }

private:
    std::vector<std::string> PriceTable(int width) const;

    GameJournal journal_;
    bool playing_ = false;
    bool gameOver_ = false;
    std::string when_;  // "YEAR 2 QTR 3"
    std::string turn_;  // the name of the trader whose turn it is, or ""
    std::vector<std::string> codes_;
    std::vector<std::vector<float>> prices_;  // the last quarters, oldest first; ten each
    std::vector<std::string> chat_;
    std::string account_;
};

}  // namespace quandril
