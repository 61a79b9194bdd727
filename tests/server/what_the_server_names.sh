#!/usr/bin/env bash
# What the server says of itself and asks of a terminal: its version line
# names the program, not its SSH library's version; its log starts with its
# version and options; a terminal that cannot move the cursor is told so.
source "$(dirname "$0")/server_helpers.bash"

start_server --speed 0 --lobby-minutes 2.5 --per-address-open 5 --stand-in-minutes 3 --loops 2
logged "quandril-server [0-9.]* starting; options: --listen 127.0.0.1:0 .*--per-address-open 5 .*--lobby-minutes 2.5 .*--stand-in-minutes 3 --loops 2" ||
    fail "the log does not start with the version and the options"
exec 3<>"/dev/tcp/127.0.0.1/$PORT"
IFS= read -r -t 10 version <&3
exec 3<&-
[[ $version == $'SSH-2.0-quandril-server\r' ]] || fail "the version line: $version"

make_key ann
out=$(TERM=dumb timeout 20 $(ssh_command new ann -tt) </dev/null 2>&1)
[[ $out == *"quandril: this terminal (TERM=dumb) cannot move the cursor, which the game needs."* ]] ||
    fail "a dumb terminal was not told: $out"
logged "game 1: opened" && fail "a dumb terminal opened a game"
finish
