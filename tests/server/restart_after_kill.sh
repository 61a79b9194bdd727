#!/usr/bin/env bash
# The server killed outright in the middle of a year and started again: its
# trader comes back with the same line to the same quarter, with the same
# cash and holdings, and the game under the same number; in between,
# --games lists it.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 4
to_second_save a
before=$(game_rows a | sed -n '1,23p')
[[ -f $WORK/data/quandril/server/games/$CODE.sav ]] || fail "no save named by the game's code"

kill_server
# Without its record's marks (as in a store from before records were carried
# on) the game loads its save, as the game does, and keeps no record.
rm "$WORK/data/quandril/server/games/$CODE.rec.marks"
# The store as an operator lists it, without a server: by number, no code.
games=$(XDG_DATA_HOME="$WORK/data" "$SERVER" --games) || fail "--games failed: $games"
grep -q "^game 1: waits for its traders; year 1 quarter 2; 1 person, 1 computer; last saved 20" <<<"$games" ||
    fail "--games: $games"
grep -q "$CODE" <<<"$games" && fail "--games shows the code: $games"
start_server --speed 0
wait_for 5 "the server to find the game" logged "1 unfinished games wait for their traders"
# A game opened after the restart takes a new number, never the kept one's.
client b new
wait_row b 5 "GAME CODE: [A-Z0-9]{6}"
wait_for 5 "the new game's number" logged "game 2: opened"
client a2 "$CODE" ann
wait_for 10 "the game back under its number" logged "game 1: taken from the store"
wait_for 5 "the record given up" logged "game 1: keeps no record: it has no record"
wait_row a2 24 "^ +PRESS -C- TO CONTINUE *$"
wait_row a2 4 "BIG BOARD-YR 1 QTR 2"
key a2 C
wait_row a2 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
after=$(game_rows a2 | sed -n '1,23p')
[[ $before == "$after" ]] || fail "the summary after the restart differs: before
$before
after
$after"
# And the game goes on from there.
key a2 C
wait_row a2 1 "^ANN\\(AN\\) +YR> 1 QTR> 2"
finish
