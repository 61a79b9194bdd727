#!/usr/bin/env bash
# The watch line carries a code of its own: it watches, and as a join line
# it takes no seat, with a key or without.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0
make_key ann
make_key ben

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
wait_row a 10 "watch-[A-Z0-9]{6}@"
WATCH=$(row a 10 | sed -n 's/.*watch-\([A-Z0-9]\{6\}\)@.*/\1/p')
[[ -n $WATCH && $WATCH != "$CODE" ]] || fail "no watch code of its own"
remember_code "$WATCH"

client x "$WATCH" ben
wait_for 10 "the watch code's refusal as a join line" says x "quandril: No game has that code."
client w "watch-$WATCH"
wait_row a 18 "WATCHING: 1"
wait_for 5 "the watcher's lobby" eval '[[ $(game_rows w) == "$(game_rows a)" ]]'
[[ $(row a 14) =~ TRADER ]] && fail "the watch code took a seat"
finish
