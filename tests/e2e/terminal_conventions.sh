#!/usr/bin/env bash
# TERM unset or "dumb": one line on stderr, status 2, not one escape sent.
# NO_COLOR (even empty) answers the colour question N unasked, --colour
# answers it Y: the screens are those of the keys typed by hand. As fast as
# the screens draw.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# --- terminals that cannot move the cursor ---
# Every byte the program sends is recorded; it starts once the recording runs.
cat >"$WORK/refused.sh" <<'SCRIPT'
until [[ -e go ]]; do sleep 0.05; done
TERM=dumb "$QUANDRIL_BIN" 2>dumb.err
echo "exit=$?" >dumb.status
env -u TERM "$QUANDRIL_BIN" 2>unset.err
echo "exit=$?" >unset.status
exec sleep 60
SCRIPT
start "bash $WORK/refused.sh"
tm pipe-pane -t "$SESSION" -o "cat >'$WORK/sent.bin'"
touch "$WORK/go"
wait_for 10 "both runs to end" test -s "$WORK/unset.status"
for run in dumb unset; do
    [[ $(cat "$WORK/$run.status") == "exit=2" ]] || fail "TERM $run: $(cat "$WORK/$run.status")"
    [[ $(wc -l <"$WORK/$run.err") == 1 ]] || fail "TERM $run: not one line: $(cat "$WORK/$run.err")"
done
grep -q "TERM=dumb" "$WORK/dumb.err" || fail "the refusal does not name the terminal: $(cat "$WORK/dumb.err")"
grep -q "TERM is not set" "$WORK/unset.err" || fail "the refusal does not say TERM is unset: $(cat "$WORK/unset.err")"
tm pipe-pane -t "$SESSION"
[[ ! -s $WORK/sent.bin ]] || fail "bytes sent to the terminal: $(od -c "$WORK/sent.bin" | head -5)"
tm kill-session -t "$SESSION"

# --- the colour question answered in advance ---
# The continuation question at rest, colours and all. Drawn afresh through
# the too-small notice, so that no blank keeps a colour from earlier frames.
question_screen() {
    wait_question "saved game\\?\\(Y/N\\)"
    tm resize-window -t "$SESSION" -x 30 -y 20
    wait_for 5 "the enlarge notice" eval 'screen | grep -q "Enlarge the window"'
    tm resize-window -t "$SESSION" -x 40 -y 25
    wait_question "saved game\\?\\(Y/N\\)"
    tm capture-pane -p -e -t "$SESSION"
}

start '"$QUANDRIL_BIN" --mute --speed 0'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l n
by_hand_mono=$(question_screen)
tm kill-session -t "$SESSION"

start 'NO_COLOR= "$QUANDRIL_BIN" --mute --speed 0'
[[ $(question_screen) == "$by_hand_mono" ]] || fail "NO_COLOR did not answer N"
tm kill-session -t "$SESSION"

start '"$QUANDRIL_BIN" --mute --speed 0'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l y
by_hand_colour=$(question_screen)
[[ $by_hand_colour != "$by_hand_mono" ]] || fail "the colour and monochrome screens look the same"
tm kill-session -t "$SESSION"

start 'NO_COLOR=1 "$QUANDRIL_BIN" --mute --speed 0 --colour'
[[ $(question_screen) == "$by_hand_colour" ]] || fail "--colour did not answer Y over NO_COLOR"
finish
