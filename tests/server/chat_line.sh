#!/usr/bin/env bash
# A chat line: Tab opens an entry on the status line, Enter sends it to the
# other trader and the watcher (in the panel, newest first), the game takes
# none of its keys, and the log holds none of it.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --seed 3
make_key ann
make_key ben

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE=$(code_of a)
sized_client 80 30 b "$CODE" ben
sized_client 80 30 w "watch-$CODE"
# Both in before the game starts: a trader who comes after the start finds
# every seat taken.
wait_row a 14 "2  TRADER 2"
wait_row a 18 "WATCHING: 1"
key a S
wait_question a "Input initials for trader +1"

# ANN's line, typed while the game waits for her initials.
key a Tab
tm send-keys -t =a: -l "hello ben"
wait_row a 26 "^SAY: hello ben_ *$"
key a Enter
wait_for 10 "ANN's line at BEN's" says b "TRADER 1: hello ben"
wait_for 10 "ANN's line at the watcher's" says w "TRADER 1: hello ben"
says b "CHAT, NEWEST FIRST" || fail "no chat heading in BEN's panel"

# BEN answers out of his turn; the newest comes first.
key b Tab
tm send-keys -t =b: -l "hi ann"
key b Enter
wait_for 10 "BEN's line at the watcher's" says w "TRADER 2: hi ann"
[[ $(screen w | grep -n "TRADER 2: hi ann" | head -1 | cut -d: -f1) -lt $(screen w | grep -n "TRADER 1: hello ben" | head -1 | cut -d: -f1) ]] ||
    fail "the newest line is not first"
wait_for 10 "BEN's line on ANN's status line" row_matches a 26 "TRADER 2: hi ann"

# The game took none of the chat's keys: ANN's entry is as it was.
prompt_ready a || fail "ANN's entry took keys of the chat"
type_line a AN
wait_question a "Input name for trader +1"
logged "hello ben" && fail "the log holds a chat line"
logged "hi ann" && fail "the log holds a chat line"
finish
