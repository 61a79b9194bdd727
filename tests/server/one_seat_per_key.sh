#!/usr/bin/env bash
# One key, one seat: a second client offering the key of a trader who is
# there is told to use another key or to watch, and takes no seat.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
make_key ann

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
client b "$CODE" ann
wait_for 10 "the second client's refusal" says b "quandril: That key already holds a seat of this game: connect with another key"
wait_for 5 "the refused client to end" dead b
[[ $(row a 14) =~ TRADER ]] && fail "the second client took a seat"
logged "$CODE" && fail "a code reached the log"
finish
