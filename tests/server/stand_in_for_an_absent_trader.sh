#!/usr/bin/env bash
# A trader's client is killed at his turn: after the set minutes (on the
# game's clock, --speed) a computer plays his turns, everyone's status line
# says so, the game never waits for him, and his first key once he is back
# takes the seat back.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 60 --stand-in-minutes 1 --seed 3
make_key ann
make_key ben

sized_client 80 26 a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
client b "$CODE" ben
wait_row a 14 "2  TRADER 2"
key a S
name_trader a 1 AN ANN
name_trader b 2 BN BEN

wait_row a 24 "^ +PRESS -C- TO CONTINUE"
key a C
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
key a C
wait_row a 1 "^ANN\\(AN\\)"
wait_for 5 "ANN's prompt" prompt_ready a
key a Enter

# BEN's turn; his client dies. A second of the game's clock later a
# computer plays it for him, and the quarter goes on to its summary.
wait_row b 1 "^BEN\\(BN\\)"
wait_for 5 "BEN's prompt" prompt_ready b
tm kill-session -t =b
wait_for 20 "the stand-in" logged "a computer plays for trader 2 (away for the set time)"
wait_for 10 "ANN's status line" says a "BEN AWAY: A COMPUTER PLAYS FOR HIM"
wait_row a 24 "^ +PRESS -C- TO CONTINUE" 60
wait_row a 4 "BIG BOARD-YR 1 QTR 2"

# BEN comes back: the computer keeps his seat until his first key.
client b "$CODE" ben
wait_for 10 "BEN's status line" says b "BEN BACK: ANY KEY TAKES OVER"
key b Space
wait_for 10 "the seat taken back" logged "trader 2 took the seat back from the stand-in"
wait_for 10 "the status line without the stand-in" eval '! says a "A COMPUTER PLAYS FOR HIM"'

# His next turn is his own again: the game waits for his keys.
key a C
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
key a C
wait_row a 1 "^ANN\\(AN\\)"
wait_for 5 "ANN's prompt" prompt_ready a
key a Enter
wait_row b 1 "^BEN\\(BN\\)"
wait_for 5 "BEN's prompt" prompt_ready b
wait_for 5 "ANN's status line" says a "WAITING FOR BEN"
unchanged b sleep 1
finish
