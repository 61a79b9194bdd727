#!/usr/bin/env bash
# From the colour question to the first continue/save prompt of a one-trader
# game, then Ctrl-C: the terminal must come back cooked, cursor on, main screen.
# At the game's own pace: the ticker scrolls as it always has.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
"$QUANDRIL_BIN"
status=$?
stty -a >stty.txt  # before the status, which the test waits for
echo "exit=$status" >status
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

wait_for 10 "the colour question with the cursor on row 24" \
    eval 'row_matches 24 "^ARE YOU USING A COLOR MONITOR \\?\\(Y/N\\)" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l y

wait_for 5 "the news banner on row 2" row_matches 2 "Q U A N D R I L  N E W S"
# The title and the question's start each pass through the ticker in under
# a second and are gone before it comes to rest, so every look is a single
# tmux call (screen and cursor together): several processes a look, on a
# loaded machine, can take longer than either is in view.
saw_title=0 saw_question=0
while :; do
    look=$(tm capture-pane -p -t "$SESSION" \; display -p -t "$SESSION" '#{cursor_flag} #{cursor_y}')
    mapfile -t rows <<<"$look"
    [[ ${rows[21]-} == *"QUANDRIL GAME"* ]] && saw_title=1
    [[ ${rows[21]-} == *"continuation of a"* ]] && saw_question=1
    [[ ${rows[25]-} == "1 23" && ${rows[23]-} =~ ^\?\ ?$ && ${rows[21]-} =~ saved\ game\?\(Y/N\) ]] && break
    ((SECONDS - STARTED < 30)) || fail "the continuation question never came to rest"
    sleep 0.01
done
((saw_title)) || fail "the title never scrolled through the ticker"
((saw_question)) || fail "the continuation question never scrolled in"
[[ $(row 1) == *"════════"* ]] || fail "row 1 is not a double rule"

tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
type_line 1
wait_question "initials for trader  1 \\?"
type_line AB
wait_question "name for trader  1 \\?"
type_line ALICE

wait_for 20 "the big board" row_matches 4 "\\*\\* BIG BOARD-YR"
wait_for 10 "the continue/save prompt" row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"

tm send-keys -t "$SESSION" C-c
wait_for 5 "the program to end" test -s "$WORK/status"
[[ $(cat "$WORK/status") == "exit=130" ]] || fail "exit status after Ctrl-C: $(cat "$WORK/status")"
expect_cooked "$WORK/stty.txt"
expect_terminal_restored
screen | grep -q "BIG BOARD" && fail "the game screen is still showing"
finish
