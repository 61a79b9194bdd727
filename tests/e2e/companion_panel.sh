#!/usr/bin/env bash
# A wide terminal shows the companion panel beside the game: the turn, the
# prices, the game's events; at the end how to leave. Narrower than 80
# columns, or with --no-panel, there is none.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# Two computer traders play a whole game alone, as fast as the screens draw.
start '"$QUANDRIL_BIN" --seed 3 --mute --colour --computer 2 --replay-speed 0'
tm resize-window -t "$SESSION" -x 120 -y 40
wait_question "saved game\\?\\(Y/N\\)"
[[ $(row 1) == *" A NEW GAME" ]] || fail "no panel beside the screen"
tm send-keys -t "$SESSION" -l n
wait_question "people will play"
type_line 0
wait_for 20 "a computer trader's turn in the panel" eval '[[ $(row 1) == *"TURN: COMPUTER "[12]* ]]'
[[ $(row 2) == *" PRICES, THE LAST 8 QUARTERS" ]] || fail "no prices heading"
[[ $(row 3) =~ ^.{40}\ +ZEN\ +TAL ]] || fail "the codes are not over the prices"
wait_for 90 "the end of the game" eval '[[ $(row 1) == *" GAME OVER - Ctrl-C leaves the game" ]]'
screen | grep -q "NEWS YEAR 16 QTR 1: ZEN" || fail "the last price news is not in the log"
[[ $(row 26) == " Ctrl-C leaves the game  "* ]] || fail "no leaving line below the screen"
# The game's own cells stay where they are: the summary's last row reads as at 40x25.
game_row1=$(row 1 | cut -c1-40)

# Narrower than 80 columns: no panel, the screen centred again.
tm resize-window -t "$SESSION" -x 79 -y 40
wait_for 5 "the panel gone" eval '! screen | grep -q "PRICES, THE LAST"'
[[ $(row 8 | cut -c20-59) == "$game_row1" ]] || fail "the screen is not centred without the panel: $(row 8)"
tm kill-session -t "$SESSION"

start '"$QUANDRIL_BIN" --seed 3 --mute --no-panel'
tm resize-window -t "$SESSION" -x 120 -y 40
wait_for 10 "the colour question" eval 'screen | grep -q "COLOR MONITOR"'
sleep 0.3
screen | grep -q "A NEW GAME" && fail "a panel shows with --no-panel"
finish
