#!/usr/bin/env bash
# Every finished game leaves its record in the store: one person and three
# computer traders, at speed 0, to the final evaluation; the store keeps
# CODE.rec, and the terminal program's --replay of that file, with nothing
# asked of anyone, draws the same final screen.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
ann_and_computers a 3
GAMES=$WORK/data/quandril/server/games
[[ -e $GAMES/$CODE.rec.part && ! -e $GAMES/$CODE.rec ]] || fail "no record growing while the game is played"

play_to_the_end 90 'a=ANN\(AN\)'
wait_row a 26 "THE GAME IS OVER"
wait_for 10 "the kept record" test -e "$GAMES/$CODE.rec"
[[ ! -e $GAMES/$CODE.rec.part ]] || fail "the record was kept and is still growing"
head -1 "$GAMES/$CODE.rec" | grep -qx "quandril recording 1" || fail "the record is no recording"
grep -qx "people 1" "$GAMES/$CODE.rec" || fail "the record does not say how many people played"
final=$(game_rows a)

replays_to "$GAMES/$CODE.rec" "$final"
finish
