#!/usr/bin/env bash
# Keys typed while the window is too small, and the notice shows instead of
# the game, are thrown away: whether the game waits for a key meanwhile (the
# colour question) or is busy (the ticker scrolling a question in, here
# twice as fast as at the game's own pace).
source "$(dirname "$0")/tmux_helpers.bash" "$@"

shrink() {
    tm resize-window -t "$SESSION" -x 30 -y 10
    wait_for 5 "the enlarge notice" eval 'screen | grep -q "Enlarge the window to 40x25"'
}
enlarge() {
    tm resize-window -t "$SESSION" -x 40 -y 25
}

start '"$QUANDRIL_BIN" --mute --speed 2'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
shrink
tm send-keys -t "$SESSION" -l y
sleep 0.5
enlarge
wait_for 5 "the colour question again" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
sleep 0.5
row_matches 24 "COLOR MONITOR" || fail "a key typed during the notice answered the colour question"
tm send-keys -t "$SESSION" -l n
wait_for 5 "the news banner" row_matches 2 "Q U A N D R I L  N E W S"

# While the ticker runs, a 'y' would wait for the question and answer it.
shrink
tm send-keys -t "$SESSION" -l y
sleep 0.3
enlarge
wait_question "saved game\\?\\(Y/N\\)"
sleep 1
[[ $(row 24) == "?" ]] || fail "a key typed during the notice answered the continuation question: $(row 24)"
row_matches 22 "saved game\\?\\(Y/N\\)" || fail "the question did not stay"
tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
finish
