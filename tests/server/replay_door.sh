#!/usr/bin/env bash
# A finished game is played back by its replay line: one person and three
# computer traders play to the end at speed 0; the farewell and the
# watcher's panel give the line; replay-CODE, from a window too small at
# first, draws the final screen the player saw, its keys play nothing, and
# Q leaves with the line again. A wrong code and a live game's code are
# refused as any unknown code.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
ann_and_computers a 3
sized_client 80 30 w "watch-$CODE"
wait_for 20 "the watcher's game" says w "PRICES, THE LAST 8 QUARTERS"

play_to_the_end 90 'a=ANN\(AN\)'
wait_row a 26 "THE GAME IS OVER"
final=$(game_rows a)
LINE="ssh -p $PORT replay-$CODE@127.0.0.1"
wait_for 10 "the replay line in the watcher's panel" says w "$LINE"
key a C-c
wait_for 10 "the opener's farewell" says a "you left the game, which is over"
tm capture-pane -p -J -S -200 -t "=a:" | grep -qxF "$LINE" || fail "the farewell has no line of its own: $LINE"

# A code without a kept record: a wrong one, and a live lobby's.
client l new ann
wait_row l 5 "GAME CODE: [A-Z0-9]{6}"
LIVE=$(code_of l)
for code in ZZZZZZ "$LIVE"; do
    client "x$code" "replay-$code"
    wait_for 10 "the refusal of replay-$code" says "x$code" "quandril: No game has that code."
done

sized_client 30 20 r "replay-$CODE"
wait_for 20 "the notice at 30x20" says r "Enlarge the window to 40x25"
tm resize-window -t =r: -x 40 -y 26
wait_row r 26 "END OF THE REPLAY  Q: LEAVE"
[[ $(game_rows r) == "$final" ]] || fail "the replay's final screen is not the game's"
unchanged r key r C
unchanged r key r +
key r q
wait_for 10 "the viewer's farewell" says r "quandril: you left the replay; this line plays it again: $LINE"
logged 'as "replay 1": plays a finished game back' || fail "the replay is not logged by its number"
wait_for 10 "the replay's close" logged "replay 1: closed"
finish
