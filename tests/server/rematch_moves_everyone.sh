#!/usr/bin/env bash
# At the final screen the opener's R opens a new lobby with the same people
# and computer traders, and every client still connected moves to it: the
# other trader to his seat, the watcher to watching.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 4
make_key ann
make_key ben
client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
client b "$CODE" ben
wait_row a 14 "2  TRADER 2"
key a H
wait_row a 15 "3  COMPUTER 1  \\(HARD\\)"
client w "watch-$CODE"
wait_row a 18 "WATCHING: 1"
key a S
name_trader a 1 AN ANN
name_trader b 2 BN BEN

# Both end each turn at once; the opener goes on at every prompt.
play_to_the_end 120 'a=ANN\(AN\)' 'b=BEN\(BN\)'
wait_row a 26 "THE GAME IS OVER  R: PLAY AGAIN"
[[ $(row b 26) =~ "R: PLAY AGAIN" ]] && fail "the rematch is offered to another than the opener"

key a R
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
NEW=$(code_of a)
[[ $NEW != "$CODE" ]] || fail "the rematch has the old game's code"
wait_row b 5 "GAME CODE: $NEW"
wait_row w 5 "GAME CODE: $NEW"
wait_row a 13 "1  TRADER 1  \\(OPENED THE GAME\\)"
wait_row a 14 "2  TRADER 2"
wait_row a 15 "3  COMPUTER 1  \\(HARD\\)"
wait_row a 18 "WATCHING: 1"
# The new lobby is the opener's: it starts with the same people.
key a S
name_trader a 1 AN ANN
wait_question b "Input initials for trader +2"
finish
