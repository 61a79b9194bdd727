#!/usr/bin/env bash
# How many idle connections the server holds under a descriptor limit: it
# starts SERVER under LIMIT (20000), with room asked for more connections
# than fit and GAMES games (2000), opens as many connections that never log
# in as its start's log line says it holds, then one more with OpenSSH's
# client, which must be told that the server is full, and reports the
# budget, the descriptors and threads the server holds, and the processor
# time it used while full.
#
#   bench/idle_connections.sh SERVER [LIMIT [GAMES]]
#
# Loopback only; the server and its folder under $TMPDIR go at the end.
set -u
[[ $# -ge 1 && -x $1 ]] || { echo "usage: $0 SERVER [LIMIT [GAMES]]" >&2; exit 2; }
server=$(realpath "$1")
limit=${2:-20000}
games=${3:-2000}
work=$(mktemp -d "${TMPDIR:-/tmp}/quandril-idle-XXXXXX")
pid=""
cleanup() {
    [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
: >"$work/log"
(
    ulimit -n "$limit" || exit 99
    XDG_DATA_HOME="$work" exec "$server" --allow-root --listen 127.0.0.1:0 --max-connections 1000000 \
        --max-games "$games" --per-address 100000 --per-address-open 100000 --login-seconds 600
) 2>>"$work/log" &
pid=$!
for ((i = 0; i < 200 && $(grep -c "listening on" "$work/log") == 0; i++)); do sleep 0.05; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/log")
[[ -n $port ]] || { cat "$work/log" >&2; exit 1; }
grep "descriptor" "$work/log"
budget=$(sed -n 's/.*room for \([0-9]*\) connections.*/\1/p' "$work/log")
(($(ulimit -n) > budget + 64)) || { echo "$0: this shell cannot hold $budget connections (ulimit -n)" >&2; exit 2; }
start=$SECONDS
for ((i = 0; i < budget; i++)); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || { echo "connection $i failed" >&2; exit 1; }
done
for ((i = 0; i < 600 && $(grep -c ": connected$" "$work/log") < budget; i++)); do sleep 0.1; done
echo "held: $(grep -c ': connected$' "$work/log") connections of $budget in $((SECONDS - start)) s;" \
    "$(ls "/proc/$pid/fd" | wc -l) descriptors, $(ls "/proc/$pid/task" | wc -l) threads," \
    "$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status") KB resident"
key="$work/key"
ssh-keygen -q -t ed25519 -N "" -f "$key"
t0=$(date +%s%N)
said=$(timeout 30 ssh -F /dev/null -tt -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes \
    -o BatchMode=yes -o LogLevel=ERROR -i "$key" -p "$port" new@127.0.0.1 </dev/null 2>&1 | tr -d '\r')
echo "the next client, after $((($(date +%s%N) - t0) / 1000000)) ms: $said"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep 5
echo "processor while full: $((($(ticks) - before) * 1000 / $(getconf CLK_TCK) / 5)) ms a second"
grep -c "near the descriptor budget" "$work/log" | sed 's/^/near-the-budget lines: /'
