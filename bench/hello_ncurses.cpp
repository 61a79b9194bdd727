// The peer for the start-up figures: an ncurses program that draws one line
// and waits for a key. Like the game it refuses to run when standard input
// is not a terminal.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

int main() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fputs("quandril_hello: standard input and output must be a terminal\n", stderr);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    mvaddstr(0, 0, "hello, world");
    refresh();
    getch();
    endwin();
    return 0;
}
