#pragma once
// Where the screens put what more than one of them shows, and what the
// computer traders read back from the screen: rows and columns of the 40x25
// screen, counted from 1. Positions that only one screen uses stay in it.
#include <array>

namespace quandril::layout {

// The rows under the report screens.
inline constexpr int kMessageRow = 21;  // refusals, warnings, the broke and tax notices
inline constexpr int kEventRow = 22;    // a trader's event, the offer, the IRA notice, game over
inline constexpr int kPromptRow = 23;   // the transaction prompt, the transfer's amount
inline constexpr int kEntryRow = 24;    // "? " and the typed line, the press-a-key lines
inline constexpr int kEntryTextCol = 3; // the typed text, after "? "
// Between commands these rows are cleared in columns 1-38 only (the entry
// row from its typed text on).
inline constexpr int kClearedWidth = 38;

// The news screen's ticker window.
inline constexpr int kTickerRow = 22;
inline constexpr int kTickerCol = 4;
inline constexpr int kTickerWidth = 33;

// The trader's statement: the heading, then investment k on row k + 3.
inline constexpr int kHeadingRow = 1;
constexpr int HoldingRow(int k) { return k + 3; }
inline constexpr int kFirstHoldingRow = HoldingRow(1);
// A holding's row: the code from column 2, the control mark right after it
// (stocks only), then figures right-aligned to these columns ("$" before the value).
inline constexpr int kCodeCol = 2;
inline constexpr int kControlMarkCol = 5;
inline constexpr int kPriceCol = 11;
inline constexpr int kSharesCol = 20;
inline constexpr int kValueDollarCol = 23;
inline constexpr int kValueCol = 29;
inline constexpr int kChangeCol = 34;
inline constexpr int kAnnualCol = 39;
// The valuation below the holdings: the categories' figures end in column 21.
inline constexpr int kCashRow = 18;
inline constexpr int kTotalRow = 20;
inline constexpr int kCategoryDollarCol = 14;
inline constexpr int kCategoryValueCol = 21;
// The advice column: "F/A" and its fee, the "*SPE*" mark, the tips of rows 16-20.
inline constexpr int kAdviceCol = 31;
inline constexpr int kAdviceLabelRow = 14;
inline constexpr int kAdviceFeeRow = 15;
inline constexpr int kSpecialMarkCol = 35;
inline constexpr int kFirstTipRow = 16;
inline constexpr int kLastTipRow = 20;

// The big board and the trader summary: investment k on row k + 6.
constexpr int BoardRow(int k) { return k + 6; }
// The summary's rows of all traders' cash and total assets; each of the
// four traders' figures right-aligned to the trader's column.
inline constexpr int kSummaryCashRow = 18;
inline constexpr int kSummaryTotalRow = 20;
inline constexpr std::array<int, 4> kSummaryTraderCol{18, 25, 32, 39};

}  // namespace quandril::layout
