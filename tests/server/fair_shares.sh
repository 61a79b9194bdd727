#!/usr/bin/env bash
# No one address takes the server's places: its connections open at once
# are bounded (the one past them told so before the version line), and so
# are a game's watchers; 64 sockets held from one address keep no other
# out; a flood of refusals is summed in the log; a lobby not started and a
# game nobody is connected to give their places back after the set minutes.
source "$(dirname "$0")/server_helpers.bash"

# first_line: the first line the server sends a new raw connection.
first_line() {
    local fd line=""
    exec {fd}<>"/dev/tcp/127.0.0.1/$PORT" || return 1
    IFS= read -r -t 10 line <&"$fd"
    exec {fd}<&-
    echo "${line%$'\r'}"
}
wait_code() { wait_row "$1" 5 "GAME CODE: [A-Z0-9]{6}"; code_of "$1" >/dev/null; }

start_server --speed 0 --per-address 1000
make_key ann
for i in 1 2 3 4 5 6 7 8; do
    client "a$i" new ann
    wait_code "a$i"
done
told=$(first_line)
[[ $told == "quandril: Too many connections from your address (8 at once): close one and try again." ]] ||
    fail "the ninth connection from one address was told: '$told'"
# Another address opens a game all the same.
client b new ann -b 127.0.0.2
wait_code b
wait_row b 10 "watch-[A-Z0-9]{6}@"
WATCH=$(row b 10 | sed -n 's/.*watch-\([A-Z0-9]\{6\}\)@.*/\1/p')
remember_code "$WATCH"

# Eight watchers a game, the ninth told why (from an address of its own,
# so that only the game's limit can refuse it).
for i in 1 2 3 4 5 6 7 8; do client "w$i" "watch-$WATCH" "" -b 127.0.0.4; done
wait_row b 18 "WATCHING: 8"
client w9 "watch-$WATCH" "" -b 127.0.0.5
wait_for 10 "the ninth watcher's refusal" says w9 "quandril: That game has as many watchers as it may (8): try again later."

# The eight lobbies' places come back as their clients hang up; then 64
# sockets held from that address take eight places and no more.
for i in 1 2 3 4 5 6 7 8; do tm kill-session -t "=a$i"; done
wait_for 20 "the lobbies' connections to end" eval '[[ $(grep -c "left game" "$WORK/server.log") -ge 8 ]]'
held=()
for i in $(seq 64); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$PORT" || fail "socket $i could not connect"
    held+=("$fd")
done
client c new ann -b 127.0.0.3
wait_code c

# A flood of refused connections from the held address: a line or two.
before=$(wc -l <"$WORK/server.log")
for i in $(seq 200); do first_line >/dev/null; done
after=$(wc -l <"$WORK/server.log")
((after - before <= 3)) || fail "200 refusals wrote $((after - before)) log lines"
for fd in "${held[@]}"; do exec {fd}<&-; done
kill_server

# A lobby not started in its time is closed, its people told.
start_server --speed 0 --max-games 1 --lobby-minutes 0.05
# (Its code is not waited for: the lobby's time may be up first on a slow machine.)
client l new ann
wait_for 20 "the lobby's close" says l "quandril: the game was not started within 3 seconds and is closed."
wait_for 5 "the lobby's close in the log" logged "closed, not started within 3 seconds"
kill_server

# Open, start, hang up: the game's one place comes back after its minutes.
start_server --speed 0 --max-games 1 --empty-minutes 0.05
client h new ann
wait_code h
key h +
wait_row h 14 "2  COMPUTER 1"
key h S
wait_question h "Input initials for trader +1"
tm kill-session -t =h
wait_for 20 "the empty game's close" logged "closed, nobody connected for 3 seconds"
client n new ann
wait_code n
finish
