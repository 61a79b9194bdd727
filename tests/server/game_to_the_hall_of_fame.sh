#!/usr/bin/env bash
# A whole game over the server, one person and three computer traders of
# the levels the lobby chose, at speed 0, to the final evaluation: a
# watcher with a wide terminal sees the companion panel beside it, the
# results go into the server's hall of fame and the game leaves the store.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 9
make_key ann
client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
n=0
for pick in "H HARD" "E EASY" "+ NORMAL"; do
    n=$((n + 1))
    key a "${pick% *}"
    wait_row a $((13 + n)) "$((1 + n))  COMPUTER $n  \\(${pick#* }\\)"
done
# A fourth computer would leave no seat for the opener. Keys are taken in
# order, so once the "-" after it shows, the "+" has been answered: had it
# added a fifth trader, the "-" would take that one off and computer 3 stay.
key a +
key a -
wait_for 20 "the lobby to take off computer 3, not a fifth trader" row_matches a 16 "^ *$"
row_matches a 17 "^ *$" || fail "a fifth trader in the lobby"
key a +
wait_row a 16 "4  COMPUTER 3  \\(NORMAL\\)"
key a S
name_trader a 1 AN ANN
sized_client 80 30 w "watch-$CODE"
wait_for 20 "the panel beside the watcher's game" says w "PRICES, THE LAST 8 QUARTERS"
says w "EVENTS, NEWEST FIRST" || fail "the watcher's panel has no events"

# ANN ends each turn at once and goes on at every quarter's prompts.
play_to_the_end 90 'a=ANN\(AN\)'
wait_row a 26 "THE GAME IS OVER"
wait_for 10 "the watcher's panel at the end" says w "GAME OVER - Ctrl-C leaves the game"
wait_for 10 "the results" logged "finished; its results are in the hall of fame"

scores=$(XDG_DATA_HOME="$WORK/data" "$SERVER" --scores) || fail "--scores failed"
for name in ANN "COMPUTER 1 (HARD)" "COMPUTER 2 (EASY)" "COMPUTER 3 (NORMAL)"; do
    grep -q "  $name  " <<<"$scores" || fail "$name is not in the hall of fame: $scores"
done
[[ ! -e $WORK/data/quandril/server/games/$CODE.sav ]] || fail "the finished game is still offered"

# Every client has the game's account: in the panel, and as it leaves.
wait_for 10 "the account in the watcher's panel" says w "Final ranking"
key a C-c
wait_for 10 "the opener's farewell" says a "quandril: you left the game, which is over. No line brings you back to it."
tm capture-pane -p -S -200 -t "=a:" | grep -q "Quandril: the game is over." || fail "no account in the opener's farewell"
finish
