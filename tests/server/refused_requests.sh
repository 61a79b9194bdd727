#!/usr/bin/env bash
# What the server refuses: a command, a subsystem, port and agent
# forwarding, a session without a terminal, a wrong code, and running as
# root unasked. It starts no shell and no program for anyone.
source "$(dirname "$0")/server_helpers.bash"

if [[ $(id -u) == 0 ]]; then
    out=$(XDG_DATA_HOME="$WORK/root" timeout 10 "$SERVER" --listen 127.0.0.1:0 2>&1)
    status=$?
    [[ $status == 1 && $out == *"refusing to run as root"*"--allow-root"* ]] || fail "ran as root unasked ($status): $out"
    [[ ! -e $WORK/root ]] || fail "made its files before refusing root"
fi

start_server --speed 0
make_key ann
SSH=$(ssh_command new ann)

# A command, as exec; a subsystem.
out=$(timeout 20 $SSH ls 2>&1 </dev/null) && fail "exec was served: $out"
[[ $out == *"exec request failed"* ]] || fail "exec not refused as such: $out"
wait_for 5 "the log of the refused exec" logged "refused exec of a command"
out=$(timeout 20 $(ssh_command new ann -s) sftp 2>&1 </dev/null) && fail "sftp was served: $out"
[[ $out == *"subsystem request failed"* ]] || fail "sftp not refused as such: $out"
wait_for 5 "the log of the refused subsystem" logged "refused subsystem sftp"

# No terminal: one line says why.
out=$(timeout 20 $(ssh_command new ann -T) 2>&1 </dev/null) && fail "a session without a terminal was served: $out"
[[ $out == *"the game needs a terminal"* ]] || fail "no reason given without a terminal: $out"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the server died"

# A wrong code: one clear line, the connection closed.
client x ABCDEF
wait_for 10 "the wrong code's line" says x "quandril: No game has that code."
wait_for 10 "the connection to close" dead x

# Port forwarding from a game's own connection: the channel is refused and
# the game goes on.
# The client binds the local port before it opens its session, and ends
# when it cannot (a port another program holds): it either shows the lobby
# or leaves a mark, and a taken port is tried again with another.
forwarding=""
for try in 1 2 3 4 5; do
    LPORT=$((20000 + RANDOM % 20000))
    tm new-session -d -s "f$try" -x 40 -y 26 \
        "$(ssh_command new ann -o ExitOnForwardFailure=yes -L "$LPORT:127.0.0.1:$PORT") || touch '$WORK/forward-failed-$try'"
    wait_for 20 "the forwarding client's lobby or its end" \
        eval 'row_matches "f$try" 5 "GAME CODE: [A-Z0-9]{6}" || [[ -e $WORK/forward-failed-$try ]]'
    if [[ ! -e $WORK/forward-failed-$try ]]; then
        forwarding="f$try"
        break
    fi
done
[[ -n $forwarding ]] || fail "no client could forward a local port in five tries"
tm rename-session -t "=$forwarding" f
tm set -t =f: remain-on-exit on >/dev/null
(exec 3<>"/dev/tcp/127.0.0.1/$LPORT" && timeout 5 cat <&3 >/dev/null) 2>/dev/null
wait_for 10 "the log of the refused forwarding" logged "refused a channel (forwarding"
wait_row f 5 "GAME CODE: [A-Z0-9]{6}"
row_matches f 14 "^ *$" || fail "the lobby changed"

# Agent forwarding: asked for, refused, logged.
AGENT_OUT=$(ssh-agent -s -a "$WORK/agent.sock") || fail "no ssh-agent"
AGENT_PID=$(sed -n 's/.*SSH_AGENT_PID=\([0-9]*\);.*/\1/p' <<<"$AGENT_OUT")
trap 'kill "$AGENT_PID" 2>/dev/null; cleanup' EXIT
tm new-session -d -s g -x 40 -y 26 -e SSH_AUTH_SOCK="$WORK/agent.sock" "$(ssh_command new ann -A)"
wait_row g 5 "GAME CODE: [A-Z0-9]{6}"
wait_for 10 "the log of the refused agent" logged "refused agent forwarding"

# A connection that never logs in is cut off after --login-seconds, and one
# address opens no more connections a minute than --per-address.
kill_server
start_server --speed 0 --login-seconds 1 --per-address 3
exec 3<>"/dev/tcp/127.0.0.1/$PORT"
# The log names the login time as the reason; the read's own bound is only
# a last resort, kept under the default login time (30 s).
banner=$(timeout 25 cat <&3) || fail "a silent connection was kept"
exec 3<&-
[[ $banner == SSH-2.0-* ]] || fail "no SSH banner: $banner"
wait_for 10 "the log of the cut-off" logged "left during the key exchange: cut off: not in its game within the login time"
for n in 2 3 4; do
    exec 3<>"/dev/tcp/127.0.0.1/$PORT"
    got=$(timeout 10 head -n 1 <&3)
    exec 3<&-
    if ((n < 4)); then [[ $got == SSH-* ]] || fail "connection $n refused too early"; fi
done
# Told why in a line before any version line, as SSH allows.
[[ $got == $'quandril: Too many new connections from your address: try again in a minute.\r' ]] ||
    fail "a fourth connection in the minute was served: $got"
wait_for 5 "the log of the refusal" logged "refused: too many new connections from one address"

# Nothing ever ran a program for a client.
! grep -q "exec\\b.*accepted\|subsystem.*accepted" "$WORK/server.log" || fail "a program was started"
finish
