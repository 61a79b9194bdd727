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
wait_for 5 "the key read during the notice" input_taken
enlarge
wait_for 5 "the colour question again" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
# The key typed next answers it: no colours (a blue ground) then.
tm send-keys -t "$SESSION" -l n
wait_for 5 "the news banner" row_matches 2 "Q U A N D R I L  N E W S"
tm capture-pane -e -p -t "$SESSION" | grep -qF $'\e[44m' && fail "a key typed during the notice answered the colour question"

# While the ticker runs, a 'y' would wait for the question and answer it.
shrink
tm send-keys -t "$SESSION" -l y
wait_for 5 "the key read during the notice" input_taken
enlarge
wait_question "saved game\\?\\(Y/N\\)"
# The key typed next answers it: a new game, not a saved one.
tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
finish
