#!/usr/bin/env bash
# The operator's door: from a key listed in admin_keys, ssh admin@HOST lists
# the live games (by number, never by code) and the connections, ends a
# game (its people told) and a connection; any other key is told what any
# wrong name is.
source "$(dirname "$0")/server_helpers.bash"

make_key boss
make_key ann
make_key ben
mkdir -p "$WORK/data/quandril/server"
{
    echo "# the operator"
    echo "restrict $(cat "$WORK/boss.pub") boss@example"
} >"$WORK/data/quandril/server/admin_keys"
start_server --speed 0

client a new ann
wait_row a 5 "GAME CODE: [A-Z0-9]{6}"
CODE_A=$(code_of a)
client b new ben -b 127.0.0.2
wait_row b 5 "GAME CODE: [A-Z0-9]{6}"
CODE_B=$(code_of b)

client x admin ben
wait_for 10 "an unlisted key's refusal" says x "quandril: No game has that code."
client y admin
wait_for 10 "a keyless operator's refusal" says y "quandril: No game has that code."

sized_client 100 60 op admin boss
wait_for 10 "the operator's listing" says op "CONNECTIONS ("
says op "GAMES (2)" || fail "the door does not list two games"
says op "game 1: lobby, 0 watchers" || fail "game 1 is not listed"
says op "game 2: lobby, 0 watchers" || fail "game 2 is not listed"
says op "seat 1 TRADER 1: 127.0.0.2, idle" || fail "the seat's address is not shown"
screen op | grep -qF -e "$CODE_A" -e "$CODE_B" && fail "the operator's door shows a code"

tm send-keys -t "=op:" -l "end game 1"
tm send-keys -t "=op:" Enter
wait_for 10 "game 1's end" says op "game 1 ended: its people are told"
wait_for 10 "the farewell of game 1" says a "quandril: the server's operator ended the game."
wait_for 10 "game 1 to leave the live games" eval 'tm send-keys -t "=op:" Enter; sleep 0.2; screen op | tail -12 | grep -qF "GAMES (1)"'

B_CONN=$(sed -n 's/.*connection \([0-9]*\) (127\.0\.0\.2 port [0-9]*): as "new": joined game 2.*/\1/p' "$WORK/server.log")
[[ -n $B_CONN ]] || fail "no connection of b in the log"
tm send-keys -t "=op:" -l "end connection $B_CONN"
tm send-keys -t "=op:" Enter
wait_for 10 "b's connection to end" says op "connection $B_CONN ended."
wait_for 10 "b's connection to close" dead b
tm send-keys -t "=op:" -l "quit"
tm send-keys -t "=op:" Enter
wait_for 10 "the operator's door to close" dead op
logged 'as "admin": the operator'"'"'s door' || fail "the operator's login is not logged by role"
finish
