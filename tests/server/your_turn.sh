#!/usr/bin/env bash
# The turn calls its person: a bell once, "YOUR TURN" on the status line and
# in the window's title, while the other trader reads whose turn it is by
# name; at 40x25, where no status line fits, the bell and the title still
# come. The traders' status line shows the game's code; the log never does.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 3
make_key ann
make_key ben

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
sized_client 40 25 b "$CODE" ben
wait_row a 14 "2  TRADER 2"
# Every byte each client is sent, to count its bells.
tm pipe-pane -t =a: -o "cat >>'$WORK/a.out'"
tm pipe-pane -t =b: -o "cat >>'$WORK/b.out'"
bells() { tr -cd '\a' <"$WORK/$1.out" 2>/dev/null | wc -c; }
title() { tm display -p -t "=$1:" '#{pane_title}'; }

key a S
name_trader a 1 AN ANN
# BEN's questions: his bell, his title; ANN reads his turn by name.
wait_question b "Input initials for trader +2"
wait_for 5 "BEN's bell" eval '(($(bells b) == 1))'
wait_for 5 "BEN's title" eval '[[ $(title b) == "QUANDRIL: YOUR TURN" ]]'
wait_row a 26 "^WAITING FOR TRADER 2 +$CODE *$"
type_line b BN
wait_question b "Input name for trader +2"
type_line b BEN

# The quarter's prompts and ANN's turn are hers: one bell for all of them.
wait_row a 24 "^ +PRESS -C- TO CONTINUE *$"
wait_for 5 "ANN's bell" eval '(($(bells a) == 1))'
wait_row a 26 "^YOUR TURN +$CODE *$"
key a C
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
key a C
wait_row a 1 "^ANN\\(AN\\)"
wait_for 5 "ANN's prompt" prompt_ready a
wait_for 5 "ANN's title" eval '[[ $(title a) == "QUANDRIL: YOUR TURN" ]]'
wait_for 5 "BEN's title" eval '[[ $(title b) == "QUANDRIL: WAITING FOR ANN" ]]'
(($(bells a) == 1)) || fail "ANN's bell rang $(bells a) times"
key a Enter

# BEN's turn: his second bell, none for ANN.
wait_row b 1 "^BEN\\(BN\\)"
wait_for 5 "BEN's prompt" prompt_ready b
wait_for 5 "BEN's second bell" eval '(($(bells b) == 2))'
wait_row a 26 "^WAITING FOR BEN +$CODE *$"
wait_for 5 "ANN's title" eval '[[ $(title a) == "QUANDRIL: WAITING FOR BEN" ]]'
(($(bells a) == 1)) || fail "ANN's bell rang at BEN's turn"
logged "$CODE" && fail "the log holds the game's code"
finish
