#!/usr/bin/env bash
# --cast writes the game as shown: played back by asciinema in a terminal of
# the same size, it leaves the very screen the game left, colours and all,
# after a resize to a size with the companion panel on the way, and the
# player's terminal as usable as the game's exit leaves its own.
source "$(dirname "$0")/tmux_helpers.bash" "$@"
command -v asciinema >/dev/null || { echo "SKIP: asciinema is not installed"; exit 77; }

start '"$QUANDRIL_BIN" --seed 9 --mute --cast game.cast'
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l y
wait_question "saved game\\?\\(Y/N\\)"
tm resize-window -t "$SESSION" -x 80 -y 25
wait_for 5 "the panel" eval '[[ $(row 1) == *" A NEW GAME"* ]]'
tm send-keys -t "$SESSION" -l n
wait_question "traders will there be\\?\\(1-4\\)"
shown=$(tm capture-pane -p -e -t "$SESSION")
tm send-keys -t "$SESSION" C-c
wait_for 5 "the game to end" eval '[[ $(pane "#{pane_dead}") == 1 ]]'

head -1 "$WORK/game.cast" | grep -Eq '^\{"version": 2, "width": 40, "height": 25, "timestamp": [0-9]+,' ||
    fail "not an asciicast v2 header: $(head -1 "$WORK/game.cast")"
grep -q ', "r", "80x25"\]$' "$WORK/game.cast" || fail "the resize is not in the cast"
tm new-session -d -s view -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 "asciinema cat game.cast; sleep 60" ||
    fail "tmux would not start the player"
# Played to its end: its last event puts the terminal back (wrap on, cursor shown).
SESSION=view wait_for 10 "the cast played to its end" eval 'screen | grep -q "traders will there be" &&
    [[ $(pane "#{wrap_flag} #{cursor_flag}") == "1 1" ]]'
played=$(tm capture-pane -p -e -t view)
[[ $played == "$shown" ]] || fail "the cast ends on another screen:
$(diff <(echo "$shown") <(echo "$played") | cat -v | head -20)"
finish
