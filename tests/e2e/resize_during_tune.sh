#!/usr/bin/env bash
# A tune holds the game, and the screen still follows the window: with
# seed 4 the special investment offered in the first quarter returns well,
# and the good-news tune plays over the second quarter's board. Sound goes
# through SDL's dummy driver, which plays in real time. Also: the sound
# library is loaded only once the first sound is due.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

ms() { date +%s%3N; }
# Only a build with sound, with the library installed, has a tune that takes time.
if ! grep -q "libSDL2-2.0.so.0" "$BIN" || ! { ldconfig -p 2>/dev/null || /sbin/ldconfig -p; } | grep -q "libSDL2-2.0.so.0"; then
    echo "SKIP: the game plays silent here"
    exit 77
fi

start 'exec env SDL_AUDIODRIVER=dummy "$QUANDRIL_BIN" --seed 4'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
pid=$(pane '#{pane_pid}')
[[ $(readlink "/proc/$pid/exe") == "$BIN" ]] || fail "pane $pid does not run the game"
grep -q libSDL2 "/proc/$pid/maps" && fail "the sound library is loaded before the first sound"
tm send-keys -t "$SESSION" -l y
wait_question "saved game\\?\\(Y/N\\)"
grep -q libSDL2 "/proc/$pid/maps" || fail "the ticker's clicks did not load the sound library"

tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
type_line 1
wait_question "initials for trader  1 \\?"
type_line AB
wait_question "name for trader  1 \\?"
type_line ALICE
wait_for 20 "the first quarter's board" row_matches 4 "BIG BOARD-YR 1 QTR 1"
wait_for 10 "the continue/save prompt" row_matches 24 "^PRESS -C- TO CONTINUE"
tm send-keys -t "$SESSION" -l c
wait_for 10 "the statement's prompt" eval 'row_matches 23 "^ENTER TRANSACTION" && prompt_ready'
type_line "*"  # no price news: the quarter ends at once
wait_for 10 "the prompt again" eval 'row_matches 21 "INCORRECT INPUT" && prompt_ready'
tm send-keys -t "$SESSION" Enter

wait_for 10 "the second quarter's board" row_matches 4 "BIG BOARD-YR 1 QTR 2"
board=$(ms)
tm resize-window -t "$SESSION" -x 30 -y 20
wait_for 5 "the enlarge notice" eval 'screen | grep -q "Enlarge the window to 40x25"'
noticed=$(ms)
((noticed - board < 2500)) || fail "the notice came $((noticed - board)) ms after the board: it waited for the tune"
tm resize-window -t "$SESSION" -x 40 -y 25
wait_for 5 "the board back" row_matches 4 "BIG BOARD-YR 1 QTR 2"
wait_for 10 "the continue/save prompt after the tune" row_matches 24 "^PRESS -C- TO CONTINUE"
prompted=$(ms)
((prompted - board > 3000)) || fail "the prompt came $((prompted - board)) ms after the board: the tune was cut short"
finish
