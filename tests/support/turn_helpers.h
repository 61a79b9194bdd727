#pragma once
// Scenario support for a trader's turn: a game in progress at the traders'
// turns, commands typed at the prompts, scripted draws, and what the screen
// showed at each key the game waited for.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace quandril::test {

class TurnTest : public GameTest {
protected:
    // One trader with 1000 in cash on a colour monitor, year 1 quarter 2
    // (no tax notice, no IRA, events possible), no special offer.
    TurnTest();

    // A fresh scenario (state, keys, draws, waits) with this many traders
    // and this monitor type.
    void Cast(int traders, bool colour = true);

    // Lines typed at the game's line entries, in order; "" is Enter alone.
    void Type(std::initializer_list<std::string> lines);
    // Valuations without an event: one draw at or above the 0.16 chance each.
    void Quiet(int valuations);
    void Draws(std::initializer_list<float> values) { h.random.Add(values); }

    // Runs the traders' turns. True when they all ended; false when the key
    // script ran out (the screen then shows the game waiting at a prompt).
    bool RunTurns();

    GameState& st() { return game.st; }
    // Row 21, where the command line's messages go.
    std::string Message() const { return Row(21); }
    // Whether some wait showed this text at the start of a row.
    bool Seen(int row, const std::string& text) const;
    // The screens at the start of each command prompt, in order.
    std::vector<std::vector<std::string>> Prompts() const;
    // The screen rows at every key the game waited for.
    std::vector<std::vector<std::string>> waits;
};

// The text padded with blanks to the screen width.
std::string Padded(const std::string& text);
// A screen row of blanks with texts placed from the given columns.
std::string Place(std::initializer_list<std::pair<int, std::string>> items);

}  // namespace quandril::test
