#!/usr/bin/env bash
# SIGTERM while the game waits for a key and SIGHUP while the ticker
# sleeps: both end the program with the terminal restored.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

cat >"$WORK/run.sh" <<'SCRIPT'
for n in 1 2; do
    "$QUANDRIL_BIN" </dev/tty &
    echo $! >pid$n
    wait $!
    status=$?
    stty -a >stty$n.txt  # before the status, which the test waits for
    echo "exit=$status" >status$n
done
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
kill -TERM "$(cat "$WORK/pid1")"
wait_for 5 "the first run to end" test -s "$WORK/status1"
[[ $(cat "$WORK/status1") == "exit=143" ]] || fail "after SIGTERM: $(cat "$WORK/status1")"
expect_cooked "$WORK/stty1.txt"

wait_for 10 "the colour question again" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l n
wait_for 5 "the ticker" eval 'row_matches 22 "[a-zA-Z]"'
kill -HUP "$(cat "$WORK/pid2")"
wait_for 5 "the second run to end" test -s "$WORK/status2"
[[ $(cat "$WORK/status2") == "exit=129" ]] || fail "after SIGHUP: $(cat "$WORK/status2")"
expect_cooked "$WORK/stty2.txt"
expect_terminal_restored
finish
