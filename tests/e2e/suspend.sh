#!/usr/bin/env bash
# Ctrl-Z hands a usable terminal back to the shell; fg brings the game back
# redrawn and in raw mode again.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

start "env PS1='$ ' bash --norc --noprofile -i"
wait_for 5 "the shell prompt" row_matches 1 '^\$'
tm send-keys -t "$SESSION" -l '"$QUANDRIL_BIN"'
tm send-keys -t "$SESSION" Enter
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
[[ $(pane '#{alternate_on}') == 1 ]] || fail "the game is not on the alternate screen"

tm send-keys -t "$SESSION" C-z
wait_for 5 "the shell to report the stopped job" eval 'screen | grep -q "Stopped"'
expect_terminal_restored

tm send-keys -t "$SESSION" -l fg
tm send-keys -t "$SESSION" Enter
wait_for 5 "the game redrawn after fg" \
    eval '[[ $(pane "#{alternate_on}") == 1 ]] && row_matches 24 "COLOR MONITOR" && row_matches 8 "QUANDRIL"'
# One key, no Enter, no echo: raw mode is back.
tm send-keys -t "$SESSION" -l y
wait_for 5 "the news banner" row_matches 2 "Q U A N D R I L  N E W S"

tm send-keys -t "$SESSION" C-c
wait_for 5 "the shell prompt after Ctrl-C" eval '[[ $(screen | grep -c "^\\$") -ge 2 ]]'
expect_terminal_restored
finish
