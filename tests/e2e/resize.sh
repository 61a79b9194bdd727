#!/usr/bin/env bash
# Resizing while the ticker runs: too small shows the notice, larger centres
# the screen in a border-coloured margin, and the game goes on untouched.
# The ticker runs twice as fast as at the game's own pace.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

start '"$QUANDRIL_BIN" --mute --speed 2'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l y
wait_for 5 "the news banner" row_matches 2 "Q U A N D R I L  N E W S"

tm resize-window -t "$SESSION" -x 30 -y 20
wait_for 5 "the enlarge notice" eval 'screen | grep -q "Enlarge the window to 40x25"'
screen | grep -q "Q U A N D R I L" && fail "the game screen shows in a window too small for it"
[[ $(pane '#{cursor_flag}') == 0 ]] || fail "cursor shown with the notice"

# 50x30: the screen sits 2 rows down and 5 columns in, margin in the border colour (blue).
tm resize-window -t "$SESSION" -x 50 -y 30
wait_for 5 "the centred banner" eval '[[ $(row 4) == "          Q U A N D R I L  N E W S" ]]'
[[ $(row 3) == "     ════════════════════════════════════════" ]] || fail "row 1 of the screen is not centred"
[[ -z $(row 1) ]] || fail "the margin above the screen is not blank"
# (tmux keeps erased cells' colour but prints neither trailing ones nor a
# colour again on later rows: look at the margin left of the first row.)
line=$(tm capture-pane -p -e -t "$SESSION" | sed -n 3p)
[[ ${line%%"     "*} == *44* ]] || fail "the margin is not blue: $(printf %q "$line")"

tm resize-window -t "$SESSION" -x 40 -y 25
wait_for 5 "the banner back at the top left" eval '[[ $(row 2) == "     Q U A N D R I L  N E W S" ]]'
wait_question "saved game\\?\\(Y/N\\)"
tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
finish
