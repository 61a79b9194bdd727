#pragma once
// What a player notes from the statements as a game goes on: the tips of
// the turn under way, whether the last purchase was turned down, the stocks
// the player controls and from how many shares, and how far each
// investment has moved in a quarter on average. The computer traders that
// read tips and control marks read them through this.
#include <cstdint>
#include <optional>
#include <string>

#include "computer/screen.h"

namespace quandril::computer {

class TurnNotes {
public:
    explicit TurnNotes(int seat) : seat_(seat) {}

    // A new turn: its tips and marks are still to come; the moves shown
    // join the averages.
    void NewTurn(const Statement& s);
    // What the screen says about the last line typed.
    void Read(const Statement& s);

    // 1 for a buy tip this turn on investment k, -1 for a sell tip, 0 when
    // nothing was said.
    int Tipped(int k) const { return tips_(k); }
    bool Refused(int k) const { return refused_(k); }
    bool Controlled(int k) const { return controlled_(k); }
    // Whether a holding of that many shares of stock k controls it, as far
    // as the marks seen so far tell.
    bool Controls(int k, float shares) const { return controlled_(k) || shares >= controlAt_(k); }
    // Statements seen, and investment k's average quarterly move over them.
    int Moves() const { return moves_; }
    float AverageMove(int k) const { return moveSum_(k) / static_cast<float>(moves_); }

    // A purchase typed: whether it was turned down is read next.
    void Bought(int k);
    // "R/O" once a turn where a stock is held, before trading, and once
    // more after a stock was bought.
    std::optional<std::string> CheckControl(const Statement& s);
    std::optional<std::string> RecheckControl();

    static bool HoldsStock(const Statement& s);

private:
    int seat_;
    // The turn under way.
    Array1<std::int8_t, kInvestments> tips_{};
    Array1<bool, kInvestments> refused_{};
    bool checked_ = false;      // R/O looked at before trading
    bool rechecked_ = false;    // and after buying a stock
    bool boughtStock_ = false;
    bool expectMarks_ = false;  // the screen shows the R/O marks
    int lastBuy_ = 0;           // the investment of the last purchase typed
    // Learnt over the game.
    Array1<bool, kStocks> controlled_{};
    Array1<float, kStocks> controlAt_{kControlUnknown, kControlUnknown, kControlUnknown, kControlUnknown, kControlUnknown};
    Array1<float, kInvestments> moveSum_{};
    int moves_ = 0;

    static constexpr float kControlUnknown = 1e30f;  // no control seen yet at any holding
};

}  // namespace quandril::computer
