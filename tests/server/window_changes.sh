#!/usr/bin/env bash
# A client's window changes while it plays: too small, it is asked to
# enlarge; enlarged, the game is drawn at once, centred, with its panel and
# status line; shrunk again, it is asked again. The changes are taken, not
# refused.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
make_key ann
sized_client 30 20 a new ann
wait_for 10 "the notice at 30x20" says a "Enlarge the window to 40x25"
says a "now 30x20" || fail "the notice does not give the size"

tm resize-window -t =a: -x 80 -y 30
# The lobby centred: 20 columns of margin, 2 rows above.
wait_for 10 "the lobby at 80x30" row_matches a 7 "^ {20}.*GAME CODE: [A-Z0-9]{6}"
says a "Enlarge" && fail "the notice stayed"
key a S
# The game beside its panel, the status line below it.
wait_for 10 "the game and its panel at 80x30" row_matches a 1 "A NEW GAME"
wait_for 10 "the status line at 80x30" row_matches a 26 "YOUR TURN|WAITING FOR"
wait_row a 24 "Input initials for trader +1|^\\? ?"

tm resize-window -t =a: -x 30 -y 20
wait_for 10 "the notice at 30x20 again" says a "now 30x20"
says a "A NEW GAME" && fail "the panel stayed in a window too small"

tm resize-window -t =a: -x 80 -y 30
wait_for 10 "the game at 80x30 again" row_matches a 1 "A NEW GAME"
says a "Enlarge" && fail "the notice stayed"

# Every change was answered, and none was logged as refused.
logged "refused" && fail "a window change was refused"
finish
