#include "cycle/new_game.h"

#include "console/keyboard.h"
#include "console/news.h"
#include "core/number_text.h"
#include "core/screen_layout.h"
#include "rules/computer_traders.h"
#include "rules/new_game.h"

namespace quandril {

namespace {
constexpr int kCountLimit = 1;

// The count question of a new game with computer traders: the people only.
std::string PeopleCountQuestion(int computers) {
    return ".................How many people will play?(0-" + std::to_string(kTraders - computers) + ")...";
}

// How many people play. Computer traders join after the people: then the
// question asks for the people only, and none at all is an answer.
// An answer given in advance is taken as typed, if the question allows it.
int AskPeopleCount(Console& con, int computers, std::optional<int> answer) {
    const char fewest = computers > 0 ? '0' : '1';
    const char most = static_cast<char>('0' + kTraders - computers);
    con.AppendNews(computers > 0 ? PeopleCountQuestion(computers) : ".................How many traders will there be?(1-4)...");
    ShowNews(con);
    if (answer && *answer >= fewest - '0' && *answer <= most - '0') return *answer;
    std::string count;
    for (;;) {
        count = ReadLine(con, kCountLimit);
        const unsigned char first = static_cast<unsigned char>(count[0]);
        if (count != kEmptyEntryMark && first >= fewest && first <= most) break;
    }
    return count[0] - '0';
}

// Trader t's initials, then a name that is neither empty nor too long.
void AskInitialsAndName(Console& con, GameState& st, int t) {
    const std::string number = NumberText(static_cast<float>(t));
    con.AppendNews(".....Input initials for trader " + number + " ?....");
    ShowNews(con);
    st.TraderInitials(t) = ReadLine(con, kLongestInitials);
    con.PrintAt(layout::kEntryRow, 1, std::string(6, ' '));

    con.AppendNews("...Input name for trader " + number + " ?...");
    ShowNews(con);
    std::string name;
    do {
        name = ReadLine(con, kLongestName + 1);  // one more, so that a longer name is refused
    } while (name == kEmptyEntryMark || name.size() > static_cast<std::size_t>(kLongestName));
    st.TraderName(t) = name;
    con.PrintAt(layout::kEntryRow, 1, std::string(24, ' '));
}

}  // namespace

Step NewGameSetup(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;
    const int computers = static_cast<int>(st.ComputerTraders.size());
    const int people = AskPeopleCount(con, computers, game.peopleAnswer);
    OpenAccounts(st, people + computers);
    NameComputerTraders(st, people + 1);
    con.PrintAt(layout::kEntryRow, 1, "    ");

    // Each trader's own questions are that trader's keys (a front end with a
    // keyboard per trader routes them by TurnOf).
    for (int t = 1; t <= people; ++t) {
        st.TurnOf = t;
        AskInitialsAndName(con, st, t);
    }
    st.TurnOf = 0;
    con.AppendNews(".....Good luck....Don't forget to consult the investors guide.................");
    ShowNews(con);
    return Step::QuarterStart;
}

}  // namespace quandril
