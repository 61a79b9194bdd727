#!/usr/bin/env bash
# Every finished game leaves its record in the store: one person and three
# computer traders, at speed 0, to the final evaluation; the store keeps
# CODE.rec, and the terminal program's --replay of that file, with nothing
# asked of anyone, draws the same final screen.
source "$(dirname "$0")/server_helpers.bash"
TERMINAL=$(dirname "$SERVER")/quandril
[[ -x $TERMINAL ]] || fail "no terminal program beside the server"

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

cp "$GAMES/$CODE.rec" "$WORK/game.rec"
tm new-session -d -s t -x 40 -y 25 \
    "cd '$WORK' && XDG_DATA_HOME='$WORK/tdata' HOME='$WORK' TERM=xterm '$TERMINAL' --replay game.rec --replay-speed 0; sleep 600"
wait_for 60 "the replay to reach the end" eval 'screen t | grep -q ">>>GAME OVER<<<"'
same() { [[ $(screen t | sed -n '1,25p') == "$final" ]]; }
wait_for 10 "the replay's final screen to be the game's" same
finish
