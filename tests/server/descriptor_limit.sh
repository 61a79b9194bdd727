#!/usr/bin/env bash
# Under a low descriptor limit the server raises its soft limit to the hard
# one and logs both, says how many connections and games that holds, holds
# that many, tells the next client why it is refused, closes those past its
# refusals at once, and neither spins nor drops the game it holds.
source "$(dirname "$0")/server_helpers.bash"

HARD=200
GAMES=4
mkdir -p "$WORK/data"
: >"$WORK/server.log"
(
    ulimit -Sn 150 && ulimit -Hn "$HARD" || exit 99
    XDG_DATA_HOME="$WORK/data" exec "$SERVER" --allow-root --listen 127.0.0.1:0 --speed 0 --max-connections 100000 \
        --max-games "$GAMES" --per-address 10000 --per-address-open 100000 --login-seconds 600
) 2>>"$WORK/server.log" &
SERVER_PID=$!
wait_for 10 "the server to listen" logged "listening on"
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server.log")
logged "descriptor limit: soft 150, hard $HARD; soft raised to $HARD" || fail "the limits were not logged as raised"
BUDGET=$(sed -n "s/.*room for \([0-9]*\) connections and $GAMES games under $HARD .*--max-connections 100000 lowered to it.*/\1/p" \
    "$WORK/server.log")
[[ -n $BUDGET && $BUDGET -gt 10 && $BUDGET -lt $((HARD / 2)) ]] || fail "no budget below the limit logged: '$BUDGET'"

connected() { [[ $(grep -c ": connected$" "$WORK/server.log") -ge $1 ]]; }

# A game, then connections that never log in up to the budget.
make_key ann
client ann new ann
wait_row ann 5 "GAME CODE: [A-Z0-9]{6}"
HELD=()
for ((i = 1; i < BUDGET; i++)); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$PORT" || fail "connection $i was not taken"
    HELD+=("$fd")
done
wait_for 20 "the budget's connections" connected "$BUDGET"
logged "near the descriptor budget" || fail "no word of the budget's nearness"

# The next client is told why, and its connection ends.
client bob new ann
wait_for 20 "the refusal's line" says bob "quandril: The server holds as many connections as it may ($BUDGET): try again later."
wait_for 10 "the refused client to go" dead bob

# Past the refusals, connections are closed at once: their reads end.
for ((i = 0; i < 16 + 5; i++)); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$PORT" || fail "a connection past the budget hung at connect"
    HELD+=("$fd")
done
exec {last}<>"/dev/tcp/127.0.0.1/$PORT" || fail "the last connection was not taken"
timeout 20 cat <&$last >/dev/null || fail "the last connection past the refusals was not closed"
wait_for 10 "the log of connections closed at once" logged "try again later. Closed at once"

# Nothing spins while the server is full: over a couple of seconds it uses
# a small part of one core. (A spinning loop takes all of it on any machine;
# a slow one only makes the figure smaller.)
ticks() { awk '{ print $14 + $15 }' "/proc/$SERVER_PID/stat"; }
before=$(ticks)
sleep 2
used=$(($(ticks) - before))
hz=$(getconf CLK_TCK)
((used * 4 < 2 * hz)) || fail "the full server used $used ticks of $hz a second over 2 seconds"

# The game it holds goes on.
row_matches ann 5 "GAME CODE: [A-Z0-9]{6}" || fail "the opener's lobby is gone"
kill -0 "$SERVER_PID" || fail "the server died"
finish
