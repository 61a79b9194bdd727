/*
 * Drives the traders' turns from scripted keys and draws, and records the screen each time the
 * game reads a key. Cast prepares the scenario, lines and draws are queued next, and RunTurns
 * plays them; the recorded screens can then be searched.
 */
#include "support/turn_helpers.h"

#include "transactions/trader_turns.h"

namespace quandril::test {

TurnTest::TurnTest() {
    Cast(1, true);
    h.keys.onRead = [this] {
        std::vector<std::string> rows;
        for (int r = 1; r <= kRows; ++r) rows.push_back(Row(r));
        waits.push_back(rows);
    };
}

void TurnTest::Cast(int traders, bool colour) {
    // The state is emptied before the traders are set up, and the old script, draws and waits are
    // dropped so that nothing carries over from an earlier scenario.
    game.st = GameState{};
    h.keys.script.clear();
    h.random.draws.clear();
    h.random.taken = 0;
    waits.clear();
    SetUpTraders(traders, colour);
    st().Year = 1;
    st().Quarter = 2;
    game.con.SelectReportNormal();
    game.con.ApplyColoursWithBorder();
}

void TurnTest::Type(std::initializer_list<std::string> lines) {
    for (const auto& line : lines) h.keys.Line(line);
}

void TurnTest::Quiet(int valuations) {
    for (int i = 0; i < valuations; ++i) h.random.Add({0.99f});
}

bool TurnTest::RunTurns() {
    try {
        EXPECT_EQ(RunTraderTurns(game), Step::MarketStep);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

bool TurnTest::Seen(int row, const std::string& text) const {
    for (const auto& rows : waits)
        if (rows[static_cast<std::size_t>(row - 1)].rfind(text, 0) == 0) return true;
    return false;
}

std::vector<std::vector<std::string>> TurnTest::Prompts() const {
    std::vector<std::vector<std::string>> out;
    // Indexes 22 and 23 are screen rows 23 and 24. The entry row must hold nothing but "? ", so
    // waits after the first typed character are left out.
    for (const auto& rows : waits)
        if (rows[22].rfind("ENTER TRANSACTION?", 0) == 0 && rows[23] == Padded("? ")) out.push_back(rows);
    return out;
}

std::string Place(std::initializer_list<std::pair<int, std::string>> items) {
    std::string row(kCols, ' ');
    // Columns count from 1, and a text overwrites the blanks in its place, so the row keeps its
    // width while texts end within it.
    for (const auto& [col, text] : items) row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return row;
}

std::string Padded(const std::string& text) {
    return text.size() >= kCols ? text : text + std::string(kCols - text.size(), ' ');
}

}  // namespace quandril::test
