#pragma once
// What a room shows one of its clients, whatever door the client came in
// by: an SSH client's ANSI terminal (client_terminal.h), or a client that
// draws the cells itself. The room knows a client only by this and by its
// ClientLink.
#include <string>
#include <string_view>

#include "core/ports.h"

namespace quandril {
class CompanionPanel;
}

namespace quandril::server {

// Called by the room with its lock held, from the game's thread or a
// door's: an implementation keeps what it is given for its client and
// returns at once. It never blocks and never calls back into the room;
// what it keeps for its door to send it guards with a lock of its own.
class View {
public:
    virtual ~View() = default;
    // The screen as it stands (the game's 40x25 frame, or the lobby's);
    // the status line for a row below it ("" for none); and the companion
    // panel to draw beside it where the client has room (null: none, as in
    // the lobby). The panel's Rows and Around give its cells for any size.
    virtual void show(const Frame& frame, const std::string& status, const CompanionPanel* panel) = 0;
    // The client's new size; the room calls show again right after.
    virtual void resize(int rows, int cols) = 0;
    // The game's error tone.
    virtual void bell() = 0;
    // Whose turn it is, each time that changes for this client: title
    // names it in a line for a window's title ("QUANDRIL: YOUR TURN");
    // yours says the game has just come to wait for this client's keys
    // after another seat's or a computer's, to call its person (a terminal
    // rings its bell once). The status line in show says the same.
    virtual void turn(const std::string& title, bool yours) = 0;
    // The last line the client reads: the screen given back, this line,
    // then the door ends the connection (the room calls its hangUp).
    virtual void farewell(std::string_view line) = 0;
    // The line that brings this client's person back by the door they came
    // in, for a user name: a game's code (or CODE-SEAT) to join, a watch
    // code to watch. "" where the room's own line is that door's: the
    // first of its doors' lines, the SSH door's.
    virtual std::string lineBack(const std::string& user, bool watching) const {
        (void)user;
        (void)watching;
        return "";
    }
    // The client was moved to another game, a rematch's lobby: user is its
    // code for a trader (whose seat there its door's key or token holds; a
    // keyless trader's own line is on its lobby) or its watch code for a
    // watcher. A client that keeps where it plays (a page's address) moves
    // it. Called once the client is in the new room, with neither room's
    // lock held.
    virtual void moved(const std::string& user, bool watching) {
        (void)user;
        (void)watching;
    }
};

}  // namespace quandril::server
