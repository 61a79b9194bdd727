#!/usr/bin/env bash
# One person and one computer trader, as fast as the screens draw: the
# computer takes its turn, the game is saved, and the computer trader is one
# still after a load by a run without --computer. (Its pace, a key that
# hurries it and the price news it leaves on are the headless tests'.)
source "$(dirname "$0")/tmux_helpers.bash" "$@"

cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
export XDG_DATA_HOME="$PWD/data"
"$QUANDRIL_BIN" --mute --seed 5 --computer 1 --speed 0
echo "exit=$?" >first
"$QUANDRIL_BIN" --mute --speed 0
echo "exit=$?" >second
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

key() { tm send-keys -t "$SESSION" -l "$1"; }
summary_prompt() { row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"; }
board_closing() { row_matches 24 "^ +PRESS -C- TO CONTINUE *$"; }
statement_of() { row_matches 1 "^$1" && row_matches 23 "^ENTER TRANSACTION" && prompt_ready; }
# The ticker has come to rest on the end of a message: its last frame shows
# the 33 characters before the message's last one.
ticker_rests_on() { [[ $(row 22) == *"${1: -34:33}"* ]]; }
save_message='....insert formatted disk into disk drive.A..then press -c-....'.........
load_message='....insert data disk into disk drive.A..then press -c-....'.........
colour_question() {
    wait_for 10 "the colour question" \
        eval 'row_matches 24 "^ARE YOU USING A COLOR MONITOR \\?\\(Y/N\\)" && cursor_on_row 24'
    key n
    wait_question "saved game\\?\\(Y/N\\)"
}

# --- a new game: the count question asks for the people only ---
colour_question
key n
wait_question "people will play\\?\\(0-3\\)"
type_line 1
wait_question "initials for trader  1 \\?"
type_line AB
wait_question "name for trader  1 \\?"
type_line ALICE

wait_for 20 "the first board" board_closing
key c
wait_for 10 "the summary" summary_prompt
[[ $(row 4) == *"TRADER SUMMARY"* && $(row 5) =~ " AB "+"C1" ]] || fail "the summary does not show AB and C1"
key c
wait_for 10 "the person's statement" statement_of "ALICE\\(AB\\)"
tm send-keys -t "$SESSION" Enter

# --- the computer's turn, at once: the next quarter comes without a key ---
wait_for 20 "the next quarter's board" eval 'row_matches 4 "BIG BOARD-YR 1 QTR 2" && board_closing'

# --- save, stop, and load with a run that has no --computer ---
key c
wait_for 10 "the summary of quarter 2" summary_prompt
key S
wait_for 20 "the save's request for a disk" eval 'ticker_rests_on "$save_message"'
key c
wait_for 20 "the board again after the save" board_closing
[[ -f $WORK/QUANSAVE.DAT ]] || fail "no QUANSAVE.DAT"
tm send-keys -t "$SESSION" C-c
wait_for 5 "the first run to end" test -s "$WORK/first"

colour_question
key y
wait_for 20 "the load's request for a disk" eval 'ticker_rests_on "$load_message"'
key c
wait_for 20 "the loaded game's board" eval 'row_matches 4 "BIG BOARD-YR 1 QTR 2" && board_closing'
key c
wait_for 10 "the loaded game's summary" summary_prompt
key c
wait_for 10 "the person's statement" statement_of "ALICE\\(AB\\)"
tm send-keys -t "$SESSION" Enter
# A person in C1's place would be asked for a transaction.
wait_for 20 "the quarter after the computer's turn" eval 'row_matches 4 "BIG BOARD-YR 1 QTR 3" && board_closing'

tm send-keys -t "$SESSION" C-c
wait_for 5 "the second run to end" test -s "$WORK/second"
finish
