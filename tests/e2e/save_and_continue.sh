#!/usr/bin/env bash
# A one-trader game saved at its first prompt, the program stopped with
# Ctrl-C and started again in the same directory, the saved game continued:
# the same quarter's board comes back. As fast as the screens draw.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# Two runs of the program, one after the other, in the same directory.
cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
"$QUANDRIL_BIN" --speed 0
echo "exit=$?" >first
"$QUANDRIL_BIN" --speed 0
echo "exit=$?" >second
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

key() { tm send-keys -t "$SESSION" -l "$1"; }

# The ticker has come to rest on the end of a message: its last frame shows
# the 33 characters before the message's last one.
ticker_rests_on() {
    local message=$1
    [[ $(row 22) == *"${message: -34:33}"* ]]
}

board_and_prompt() {
    row_matches 4 "\\*\\* BIG BOARD-YR" && cursor_on_row 24 &&
        row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"
}

# The rows that must come back: the heading and the ten investments.
board_rows() { screen | sed -n '4p;7,16p'; }

colour_question() {
    wait_for 10 "the colour question" \
        eval 'row_matches 24 "^ARE YOU USING A COLOR MONITOR \\?\\(Y/N\\)" && cursor_on_row 24'
    key y
    wait_question "saved game\\?\\(Y/N\\)"
}

# --- first run: a new game of one trader, saved at its first prompt ---
colour_question
key n
wait_question "traders will there be\\?\\(1-4\\)"
type_line 1
wait_question "initials for trader  1 \\?"
type_line AB
wait_question "name for trader  1 \\?"
type_line "ALICE,B"

wait_for 20 "the first board and its prompt" board_and_prompt
[[ $(row 4) == *"YR 1 QTR 1 **"* ]] || fail "the first board is not year 1 quarter 1"
first_board=$(board_rows)
first_offer=$(row 22)

key S
save_message='....insert formatted disk into disk drive.A..then press -c-....'.........
wait_for 20 "the save's request for a disk" eval 'row_matches 2 "Q U A N D R I L  N E W S" && ticker_rests_on "$save_message"'
[[ -e $WORK/QUANSAVE.DAT ]] && fail "the file was written before the key"
key c

wait_for 20 "the board again after the save" board_and_prompt
[[ -f $WORK/QUANSAVE.DAT ]] || fail "no QUANSAVE.DAT"
lines=$(wc -l <"$WORK/QUANSAVE.DAT")
((lines == 351)) || fail "QUANSAVE.DAT has $lines lines, not 351"
[[ $(tr -cd '\r' <"$WORK/QUANSAVE.DAT" | wc -c) == 351 ]] || fail "lines do not end with CR LF"
ls "$WORK" | grep -q 'QUANSAVE\.DAT\.' && fail "a temporary file was left: $(ls "$WORK")"
saved=$(cat "$WORK/QUANSAVE.DAT")

[[ $(board_rows) == "$first_board" ]] || fail "the board after the save differs from the first:
$first_board"
[[ $(row 22) == "$first_offer" ]] || fail "the offer changed: was '$first_offer'"
for r in 18 19 20; do
    row_matches $r "CHANGE  0  %" || fail "row $r: the repeated board's sector change is not 0"
done
second_board=$(screen | sed -n '4p;7,16p;18,20p')

# --- stop the program ---
tm send-keys -t "$SESSION" C-c
wait_for 5 "the first run to end" test -s "$WORK/first"

# --- second run: continue the saved game ---
colour_question
key y
load_message='....insert data disk into disk drive.A..then press -c-....'.........
wait_for 20 "the load's request for a disk" eval 'ticker_rests_on "$load_message"'
key c

wait_for 20 "the board of the loaded game" board_and_prompt
[[ $(row 4) == *"YR 1 QTR 1 **"* ]] || fail "the loaded game is not at year 1 quarter 1"
[[ $(screen | sed -n '4p;7,16p;18,20p') == "$second_board" ]] || fail "the loaded board differs from the saved one:
$second_board"
[[ $(cat "$WORK/QUANSAVE.DAT") == "$saved" ]] || fail "loading changed the file"

tm send-keys -t "$SESSION" C-c
wait_for 5 "the second run to end" test -s "$WORK/second"
finish
