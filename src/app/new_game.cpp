/*
 * Sets up a fresh game by question and answer: the number of traders, then initials and a name for
 * each, after which play goes on to QuarterStart. Each question is appended to NewsMessage and
 * brought out by ShowNews before ReadLine takes the reply. The accounts are opened in between, as
 * soon as the number is known.
 */
#include "app/new_game.h"

#include "console/keyboard.h"
#include "console/news.h"
#include "core/number_text.h"
#include "rules/new_game.h"

namespace quandril {

namespace {
constexpr int kCountLimit = 1;
}  // namespace

Step NewGameSetup(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;

    con.NewsMessage += ".................How many traders will there be?(1-4)...";
    ShowNews(con);
    std::string count;
    for (;;) {
        count = ReadLine(con, kCountLimit);
        const unsigned char first = static_cast<unsigned char>(count[0]);
        // A refused reply is read again without repeating the question.
        if (count != kEmptyEntryMark && first >= '1' && first <= '4') break;
    }
    const int traders = count[0] - '0';
    OpenAccounts(st, traders);
    con.Locate(24, 1, false);
    con.Print("    ");

    for (int t = 1; t <= traders; ++t) {
        const std::string number = NumberText(static_cast<float>(t));
        con.NewsMessage += ".....Input initials for trader " + number + " ?....";
        ShowNews(con);
        st.TraderInitials(t) = ReadLine(con, kLongestInitials);
        con.Locate(24, 1, false);
        con.Print(std::string(6, ' '));

        con.NewsMessage += "...Input name for trader " + number + " ?...";
        ShowNews(con);
        std::string name;
        // Initials are stored as they come, but a name is read again until it is neither the
        // empty-entry mark nor too long.
        do {
            name = ReadLine(con, kLongestName + 1);  // one more, so that a longer name is refused
        } while (name == kEmptyEntryMark || name.size() > static_cast<std::size_t>(kLongestName));
        st.TraderName(t) = name;
        con.Locate(24, 1, false);
        con.Print(std::string(24, ' '));
    }
    con.NewsMessage += ".....Good luck....Don't forget to consult the investors guide.................";
    ShowNews(con);
    return Step::QuarterStart;
}

}  // namespace quandril
