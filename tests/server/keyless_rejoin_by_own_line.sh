#!/usr/bin/env bash
# A trader without a key is shown a line of its own in the lobby; once the
# game has started only that line takes its seat back, never the order of
# arrival.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
make_key ann

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
client b "$CODE"
wait_row b 20 "YOUR OWN LINE BACK"
wait_row b 21 "$CODE-[A-Z0-9]{6}@"
OWN=$(row b 21 | sed -n 's/.* \([A-Z0-9]\{6\}-[A-Z0-9]\{6\}\)@.*/\1/p')
[[ -n $OWN ]] || fail "no line of its own"
says a "$OWN" && fail "the opener sees the other trader's own line"

key a S
wait_question a "Input initials for trader +1"
tm kill-session -t =b
wait_for 10 "the server to see the keyless trader leave" logged "trader 2 left"

# The game's line without a key finds no seat.
client c "$CODE"
wait_for 10 "the refusal by order of arrival" says c "quandril: That game has started: a seat is taken back only with"
# Its own line does.
client b2 "$OWN"
type_line a AN
wait_question a "Input name for trader +1"
type_line a ANN
wait_question b2 "Input initials for trader +2"
finish
