#pragma once
// The one record of all game state. Field names are the game's own; every
// index starts at 1 (traders 1-4, investments 1-10, history slots 1-32).
#include <string>
#include <vector>

#include "core/array1.h"
#include "core/computer_level.h"
#include "core/investment_numbers.h"

namespace quandril {

constexpr int kTraders = 4;
constexpr int kHistorySlots = 32;
constexpr int kSpecialKinds = 4;
constexpr int kEventTexts = 20;
constexpr int kAccountColumns = 12;  // shares 1-10, cash, total assets
constexpr int kCashColumn = 11;
constexpr int kTotalColumn = 12;

template <typename T> using PerTrader = Array1<T, kTraders>;
template <typename T> using PerInvestment = Array1<T, kInvestments>;

struct GameState {
    // Game progress (saved; the save file writes the count and the flag as
    // numbers). The count is 1-4 once a game is set up or loaded, 0 before.
    int TraderCount = 0;
    float Year = 1;
    float Quarter = 0;
    float PrevStockAvg = 0;
    float PrevRealEstateAvg = 0;
    float PrevMetalsAvg = 0;
    float AdviceFee = 0;
    bool HistoryFull = false;  // all 32 history slots written: the history shifts
    float HistoryNext = 2;
    bool GameEnded = false;  // set by the final evaluation, never cleared

    // Trader accounts (saved): columns 1-10 shares, 11 cash, 12 total assets.
    Array2<float, kTraders, kAccountColumns> TraderAccount{};
    float& Shares(int t, int k) { return TraderAccount(t, k); }
    float Shares(int t, int k) const { return TraderAccount(t, k); }
    float& Cash(int t) { return TraderAccount(t, kCashColumn); }
    float Cash(int t) const { return TraderAccount(t, kCashColumn); }
    float& TotalAssets(int t) { return TraderAccount(t, kTotalColumn); }
    float TotalAssets(int t) const { return TraderAccount(t, kTotalColumn); }

    PerTrader<float> IraShares{};
    PerTrader<float> LastYearAssets{};
    PerTrader<float> TaxPaid{};
    PerTrader<std::string> TraderInitials{};
    PerTrader<std::string> TraderName{};

    // Investments, changing state (saved).
    PerInvestment<float> Price{};
    PerInvestment<float> PrevPrice{};
    PerInvestment<float> TrendLeft{};
    PerInvestment<float> TrendDir{};
    Array2<float, kInvestments, kHistorySlots> PriceHistory{};

    // Reference data (read at start-up, never saved).
    PerInvestment<std::string> InvCode{};
    PerInvestment<std::string> InvAltCode{};
    PerInvestment<std::string> InvType{};
    PerInvestment<float> TrendSpread{};
    PerInvestment<float> TrendMin{};
    PerInvestment<float> SwingPct{};
    PerInvestment<float> DriftPct{};
    Array1<std::string, kSpecialKinds> SpecialName{};
    Array1<float, kStocks> ControlMinimum{};
    Array1<std::string, kEventTexts> EventText{};
    Array1<float, kHistorySlots> ChartColour{};

    // Values of the current quarter (recomputed, not saved).
    PerInvestment<float> PctChange{};
    PerInvestment<float> AnnualPct{};
    float StockAvg = 0;
    float RealEstateAvg = 0;
    float MetalsAvg = 0;
    float StockAvgChange = 0;
    float RealEstateAvgChange = 0;
    float MetalsAvgChange = 0;
    float SpecialKind = 0;
    float SpecialReturn = 0;
    PerTrader<float> SpecialStake{};
    Array1<std::string, kStocks> ControlMark{" ", " ", " ", " ", " "};

    // Values of the current trader's turn (not saved).
    bool IraUsed = false;    // the turn's IRA command has been given
    float StatementCount = 0;
    bool LotWaiver = false;  // the next command may trade real estate in any lot
    float CreditLine = 0;
    int TurnOf = 0;  // the trader whose turn it is (or whose set-up questions are asked); 0 between the turns

    // Values of the program run (not saved).
    bool SkipNewsReport = false;  // "*" switched the price news off
    std::vector<ComputerLevel> ComputerTraders;  // added after the people by a new game (an option)

    // Where the quarter start was re-entered after a save or a load: that pass
    // levies no tax, charges no interest and shows no outcome (a save must not
    // change the game). Cleared once the pass is over.
    bool ReenteringQuarter = false;
    bool ReenteredFromLoad = false;
};

}  // namespace quandril
