#include "transactions/trader_turns.h"

#include "transactions/statement.h"
#include "transactions/command_line.h"

namespace quandril {

namespace {

// One trader's turn: each step names the next, until the command line ends it.
void RunTurn(Game& game, int t) {
    TurnEntry next = StartTurn(game, t);
    while (next != TurnEntry::End) {
        switch (next) {
            case TurnEntry::Draw:
                DrawStatement(game, t);
                next = TurnEntry::Refresh;
                break;
            case TurnEntry::Refresh:
                RefreshStatement(game, t);
                next = TurnEntry::Footer;
                break;
            case TurnEntry::Footer:
                StatementFooter(game, t);
                next = TurnEntry::Prompt;
                break;
            case TurnEntry::Prompt:
                next = TransactionPrompt(game, t);
                break;
            case TurnEntry::End:
                break;
        }
    }
}

}  // namespace

Step RunTraderTurns(Game& game) {
    // Taken once: nothing during the turns changes who plays.
    const int traders = game.st.TraderCount;
    for (int t = 1; t <= traders; ++t) {
        game.st.TurnOf = t;
        RunTurn(game, t);
    }
    game.st.TurnOf = 0;
    return Step::MarketStep;
}

}  // namespace quandril
