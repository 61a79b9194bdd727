#!/usr/bin/env bash
# A damaged reference data file in the working directory: the terminal is
# restored first, then the report goes to stderr, exit status 1.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

printf '"ZEN","zen","ELECTRONICS",64,62\r\n' >"$WORK/QUANDAT1.DAT"
cat >"$WORK/run.sh" <<'SCRIPT'
"$QUANDRIL_BIN" 2>err.txt
status=$?
stty -a >stty.txt  # before the status, which the test waits for
echo "exit=$status" >status
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l n
wait_for 5 "the program to end" test -s "$WORK/status"
[[ $(cat "$WORK/status") == "exit=1" ]] || fail "exit status: $(cat "$WORK/status")"
grep -q "QUANDAT1.DAT" "$WORK/err.txt" || fail "the report does not name the file: $(cat "$WORK/err.txt")"
grep -q $'\e' "$WORK/err.txt" && fail "escapes in the report"
expect_cooked "$WORK/stty.txt"
expect_terminal_restored
finish
