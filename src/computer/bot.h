#pragma once
// The computer's players. A bot sees only what a player sees (the statement
// on the screen at the transaction prompt) and answers with the line a
// player would type; it never touches the game state.
#include <string>

#include "computer/screen.h"
#include "core/trading_terms.h"

namespace quandril::computer {

class Bot {
public:
    virtual ~Bot() = default;
    // The line to type at the transaction prompt; "" is Enter alone.
    virtual std::string Command(const Statement& s) = 0;
    // Whether the statement is read with its wide figures whole (see
    // StatementReader).
    virtual bool ReadsWideFigures() const = 0;
};

// Where a bot plays. The simulator's own bots, whom nobody watches, may type
// what only saves time and changes what every trader sees ("*": no price
// news), and read the statement as they did when their published figures
// were made. At a game's table a bot never does: the news is the people's.
enum class Table { Simulator, Game };

// What every bot does: notice a new turn, switch the news off once where
// the table allows it, sell when the game refuses to end the turn on debt,
// and never type on for ever. seat is the trader's number in the game (its
// digit in the control marks).
class TurnBot : public Bot {
public:
    TurnBot(int seat, Table table) : seat_(seat), atTable_(table == Table::Game), newsOff_(atTable_) {}

    std::string Command(const Statement& s) final;
    bool ReadsWideFigures() const final { return atTable_; }

protected:
    virtual void NewTurn(const Statement& s) = 0;
    virtual std::string Next(const Statement& s) = 0;

    static std::string SellLargest(const Statement& s);

    int seat_;

private:
    bool atTable_;
    int year_ = -1;
    int quarter_ = -1;
    int commands_ = 0;
    bool newsOff_;  // already off, or never to be switched off
};

inline constexpr float kMaxQuantity = 999999.0f;  // six digits fill the command line

// Command texts as a player types them.
std::string Whole(float x);
std::string Buy(const Statement::Holding& h, float qty);
// A sale of investment k (the holding h): of more than is held, it is typed
// as what is held, the sale the command line makes of it. Real estate held
// below its lot is the one exception: the command line sells it only when
// asked for a whole lot or more, so the larger figure stays.
std::string Sell(const Statement::Holding& h, int k, float qty);
std::string SellAll(const Statement::Holding& h);

// Shares that cash (thousands) buys at a price, commission included.
float Affordable(float cash, float price);
// Shares to sell so that a sale brings at least this much cash (thousands).
float SharesToRaise(float cash, float price);

}  // namespace quandril::computer
