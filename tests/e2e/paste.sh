#!/usr/bin/env bash
# Bracketed paste in a real terminal: a text pasted at a line entry is taken
# whole, as if typed; pasted outside one it is dropped. The program turns
# the terminal's paste mode on, and off again when it ends. As fast as the
# screens draw.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# A seed of its own: a random one may leave the trader too poor for the trade.
cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
until [[ -e go ]]; do sleep 0.05; done
"$QUANDRIL_BIN" --mute --speed 0 --seed 1
echo "exit=$?" >status
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"
# Every byte the program sends is recorded; it starts once the recording runs.
tm pipe-pane -t "$SESSION" -o "cat >'$WORK/sent.bin'"
touch "$WORK/go"

# paste TEXT: as the terminal pastes it, between the markers of paste mode.
paste() {
    tm set-buffer -b q -- "$1"
    tm paste-buffer -p -d -b q -t "$SESSION"
}

wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
grep -qF $'\e[?2004h' "$WORK/sent.bin" || fail "paste mode was not turned on"
paste y
# The key typed after it answers: no colours (a blue ground) then.
tm send-keys -t "$SESSION" -l n
wait_question "saved game\\?\\(Y/N\\)"
tm capture-pane -e -p -t "$SESSION" | grep -qF $'\e[44m' && fail "a paste answered the colour question"
tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
type_line 1
wait_question "initials for trader  1 \\?"
paste AB
wait_for 5 "the pasted initials" eval '[[ $(row 24) == "? AB" ]]'
tm send-keys -t "$SESSION" Enter
wait_question "name for trader  1 \\?"
paste "ALICE,B"
wait_for 5 "the pasted name" eval '[[ $(row 24) == "? ALICE,B" ]]'
tm send-keys -t "$SESSION" Enter

wait_for 20 "the continue/save prompt" row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"
code=$(row 7 | cut -c2-4)
[[ $code =~ ^[A-Z]{3}$ ]] || fail "no investment code on the board: '$code'"
tm send-keys -t "$SESSION" -l c
wait_for 20 "the transaction prompt" eval 'row_matches 23 "^ENTER TRANSACTION" && prompt_ready'
[[ $(row 1) == "ALICE,B(AB)"* ]] || fail "the statement is not the pasted trader's: $(row 1)"
paste "$code/B/100"
wait_for 5 "the pasted trade" eval '[[ $(row 24) == "? $code/B/100" ]]'
tm send-keys -t "$SESSION" Enter
wait_for 10 "the holding on the statement" eval 'row_matches 4 "^ $code .* 100 +\\$"'

tm send-keys -t "$SESSION" C-c
wait_for 5 "the program to end" test -s "$WORK/status"
tm pipe-pane -t "$SESSION"
sent=$(tr -d '\0' <"$WORK/sent.bin")
[[ ${sent##*$'\e[?2004h'} == *$'\e[?2004l'* ]] || fail "paste mode was not turned off at the end"
expect_terminal_restored
finish
