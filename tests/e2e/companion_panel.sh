#!/usr/bin/env bash
# A wide terminal shows the companion panel beside the game: the turn, the
# prices, the game's events; at the end how to leave. Narrower than 80
# columns, or with --no-panel, there is none.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# Two computer traders in the last quarter of the last year, so that the
# computers, which leave the price news on, finish in seconds at five times
# the game's pace (the turn still long enough to be seen in the panel).
last_quarter_of_two_computers >"$WORK/QUANSAVE.DAT"

cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
export XDG_DATA_HOME="$PWD/data"
"$QUANDRIL_BIN" --seed 3 --mute --speed 5 2>err
echo "exit=$?" >status
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"
tm resize-window -t "$SESSION" -x 120 -y 40
wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
[[ $(row 1) == "$(printf '%40s')"" A NEW GAME"* ]] || fail "no panel beside the screen"
tm send-keys -t "$SESSION" -l n
wait_question "saved game\\?\\(Y/N\\)"
tm send-keys -t "$SESSION" -l y
wait_for 10 "the request for the data disk" eval '[[ $(row 22) == *"then press -c-"* ]]'
tm send-keys -t "$SESSION" -l c
wait_for 20 "a computer trader's turn in the panel" eval '[[ $(row 1) == *"YEAR 15 QTR 4  TURN: COMPUTER "[12]* ]]'
[[ $(row 2) == *" PRICES, THE LAST 8 QUARTERS" ]] || fail "no prices heading"
[[ $(row 3) =~ ^.{40}\ +ZEN\ +TAL ]] || fail "the codes are not over the prices"
screen | grep -q "PLAY GOES ON IN YEAR 15 QTR 4" || fail "the log does not begin with the loaded game"
wait_for 60 "the end of the game" eval '[[ $(row 1) == *" GAME OVER - Ctrl-C leaves the game" ]]'
screen | grep -q "NEWS YEAR 16 QTR 1: ZEN" || fail "the price news is not in the log"
[[ $(row 26) == " Ctrl-C leaves the game"* ]] || fail "no leaving line below the screen"
wait_for 30 "the final summary" eval 'row_matches 22 "GAME OVER" && row_matches 20 "^ CASH VAL"'
game_row2=$(row 2 | cut -c1-40)

# Narrower than 80 columns: no panel, the screen centred again.
tm resize-window -t "$SESSION" -x 79 -y 40
wait_for 5 "the panel gone" eval '! screen | grep -q "PRICES, THE LAST"'
[[ $(row 9 | cut -c20-59) == "$game_row2" ]] || fail "the screen is not centred without the panel: $(row 9)"

# Ctrl-C at the final screen: the terminal restored, then the game's account.
tm send-keys -t "$SESSION" C-c
wait_for 5 "the game to end" test -s "$WORK/status"
expect_terminal_restored
# Lines the narrow window wrapped joined again.
account=$(tm capture-pane -pJ -S - -t "$SESSION" | sed 's/ *$//')
[[ $account == *"Quandril: the game is over."* ]] || fail "no account after the game"
grep -Eq '^  1  COMPUTER [12] +\$[0-9,]+$' <<<"$account" || fail "no ranking: $account"
grep -Eq '^    15 +\$[0-9,]+ +\$[0-9,]+$' <<<"$account" || fail "no assets at the end of year 15: $account"
grep -Eq '^ final +\$[0-9,]+ +\$[0-9,]+$' <<<"$account" || fail "no final assets: $account"
grep -q '^The objective, more than \$10,000,000: ' <<<"$account" || fail "no word on the objective: $account"
grep -Eq '^Hall of fame: COMPUTER [12] 1st of the 20 best computer traders and COMPUTER [12] 2nd of the 20 best computer traders\.$' <<<"$account" ||
    fail "no places in the hall of fame: $account"
[[ ! -s $WORK/err ]] || fail "said on standard error: $(cat "$WORK/err")"
tm kill-session -t "$SESSION"

start '"$QUANDRIL_BIN" --seed 3 --mute --no-panel'
tm resize-window -t "$SESSION" -x 120 -y 40
# Drawn for the new size: the screen centred, the cursor after the question.
wait_for 10 "the colour question centred" eval 'row_matches 31 "COLOR MONITOR" && [[ $(pane "#{cursor_flag} #{cursor_y} #{cursor_x}") == "1 30 77" ]]'
screen | grep -q "A NEW GAME" && fail "a panel shows with --no-panel"
finish
