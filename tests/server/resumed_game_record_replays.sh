#!/usr/bin/env bash
# A game resumed from its save carries its record on: killed outright in the
# middle of a quarter, and later left empty until it is closed, it comes back
# each time to the prompt of its last save, plays on to its final screen,
# and the store's CODE.rec of it, replayed by the terminal program with
# nothing asked of anyone, draws the same final screen.
source "$(dirname "$0")/server_helpers.bash"
GAMES=$WORK/data/quandril/server/games

start_server --speed 0 --seed 4 --empty-minutes 0.05
to_second_save a
[[ -s $GAMES/$CODE.rec.marks ]] || fail "the save left no mark on the record"
saved=$(game_rows a | sed -n '1,23p')

# On past the save, into ANN's turn, with a trade typed that no save keeps:
# the kill loses it, and the record is cut back to the save.
key a C
wait_row a 1 "^ANN\\(AN\\) +YR> 1 QTR> 2"
wait_for 5 "ANN's prompt" prompt_ready a
type_line a "ZEN/B/1"
wait_row a 4 "^ ZEN +[0-9]+ +1 "
marked=$(tail -1 "$GAMES/$CODE.rec.marks" | cut -d' ' -f1)
(($(stat -c %s "$GAMES/$CODE.rec.part") > marked)) || fail "the record holds nothing past its save's mark"
kill_server

start_server --speed 0 --empty-minutes 0.05
client a2 "$CODE" ann
wait_row a2 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
wait_for 10 "the record carried on" logged "game 1: carries its record on from its last save"
[[ $(game_rows a2 | sed -n '1,23p') == "$saved" ]] || fail "the game came back elsewhere than its save:
$(game_rows a2)"

# A quarter on, saved once more with S, and the trader leaves in the middle
# of the next: the empty game is closed, and comes back at its new save.
key a2 C
wait_row a2 1 "^ANN\\(AN\\) +YR> 1 QTR> 2"
wait_for 5 "ANN's prompt" prompt_ready a2
key a2 Enter
wait_row a2 24 "^ +PRESS -C- TO CONTINUE *$"
key a2 C
wait_row a2 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
wait_for 5 "the save of quarter 3" logged "saved at year 1 quarter 3"
# S there saves as the game does, and the quarter starts again.
key a2 S
wait_row a2 22 "then press -c-"
key a2 c
wait_row a2 24 "^ +PRESS -C- TO CONTINUE *$"
key a2 C
wait_row a2 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
wait_for 5 "the save of quarter 3's new start" eval '[[ $(grep -c "saved at year 1 quarter 3" "$WORK/server.log") == 2 ]]'
key a2 C
wait_row a2 1 "^ANN\\(AN\\) +YR> 1 QTR> 3"
tm kill-session -t "=a2:"
wait_for 20 "the empty game to close" logged "game 1: closed, nobody connected"
client a3 "$CODE" ann
wait_row a3 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
wait_row a3 4 "TRADER SUMMARY +YR> 1 +QTR> 3"
wait_for 10 "the record carried on again" eval '[[ $(grep -c "game 1: carries its record on" "$WORK/server.log") == 2 ]]'

play_to_the_end 120 'a3=ANN\(AN\)'
wait_row a3 26 "THE GAME IS OVER"
wait_for 10 "the kept record" test -e "$GAMES/$CODE.rec"
[[ ! -e $GAMES/$CODE.rec.part && ! -e $GAMES/$CODE.rec.marks ]] || fail "the kept record left its part or marks: $(ls "$GAMES")"
logged "keeps no record" && fail "a record was given up: $(grep "keeps no record" "$WORK/server.log")"
final=$(game_rows a3)

replays_to "$GAMES/$CODE.rec" "$final"
finish
