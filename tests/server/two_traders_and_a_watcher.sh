#!/usr/bin/env bash
# Two people and a watcher at one game: each types only at their own turn,
# the watcher sees what the players see, and a client killed mid-turn
# takes its seat again with the same line.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 3
make_key ann
make_key ben

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
client b "$CODE" ben
client w "watch-$CODE"
wait_row a 14 "2  TRADER 2"
wait_row a 18 "WATCHING: 1"

# Only the opener starts the game.
unchanged a key b S
key a S

# Each trader's own set-up questions take that trader's keys only.
wait_question a "Input initials for trader +1"
unchanged a key b Q
type_line a AN
wait_question a "Input name for trader +1"
type_line a ANN
wait_question b "Input initials for trader +2"
unchanged b key a Z
type_line b BN
wait_question b "Input name for trader +2"
type_line b BEN

# The start of the quarter is the opener's.
wait_row a 24 "^ +PRESS -C- TO CONTINUE *$"
unchanged a key b C
key a C
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
key a C

# ANN's turn: BEN's keys change nothing, and the watcher sees ANN's screen.
wait_row a 1 "^ANN\\(AN\\)"
wait_for 5 "ANN's prompt" prompt_ready a
wait_row b 26 "WAITING FOR ANN"
unchanged a key b Enter
wait_for 5 "the watcher's screen to be the player's" eval '[[ $(game_rows w) == "$(game_rows a)" ]]'
unchanged a key w Enter
key a Enter

# BEN's turn; his client dies, the game waits for him, ANN's keys do nothing.
wait_row b 1 "^BEN\\(BN\\)"
wait_for 5 "BEN's prompt" prompt_ready b
tm kill-session -t =b
wait_row a 26 "AWAY: BEN"
wait_for 5 "the server to see BEN leave" logged "trader 2 left"
unchanged a key a Enter

# The same line brings him back to his turn, and the game goes on.
client b "$CODE" ben
wait_row b 1 "^BEN\\(BN\\)"
wait_row b 26 "^YOUR TURN +[A-Z0-9]{6} *$"
wait_for 5 "BEN's prompt" prompt_ready b
key b Enter
wait_row a 24 "^ +PRESS -C- TO CONTINUE *$"
wait_row a 4 "BIG BOARD-YR 1 QTR 2"

# A third person finds every seat bound to its trader.
client c "$CODE"
wait_for 10 "the third person's refusal" says c "quandril: That game has started: a seat is taken back only with its trader's key or its own line."
finish
