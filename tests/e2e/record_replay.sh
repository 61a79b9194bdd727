#!/usr/bin/env bash
# A game of a person and a computer trader is recorded, then replayed as fast
# as the screens draw: the replay ends on the very screen of the original,
# colours and all, and the keyboard is the player's again. A recording made
# with other reference data is refused before anything is drawn. The game
# recorded runs as fast as the screens draw too; the replay hands over to the
# game's own pace.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# A seed of its own: a random one may draw an event that leaves the person
# broke in the first quarter, which ends the turn before the purchase.
cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
export XDG_DATA_HOME="$PWD/data"
"$QUANDRIL_BIN" --mute --computer 1 --speed 0 --seed 1 --record game.rec
echo "exit=$?" >first
"$QUANDRIL_BIN" --mute --replay game.rec --replay-speed 0
echo "exit=$?" >second
cp "$QUANDRIL_DATA" QUANDAT1.DAT
printf 'x' >>QUANDAT1.DAT
script -qec "$QUANDRIL_BIN --mute --replay game.rec" typescript >/dev/null
echo "exit=$?" >third
exec sleep 60
SCRIPT
data=$(dirname "$BIN")/QUANDAT1.DAT
[[ -f $data ]] || fail "no reference data beside the binary"
tm new-session -d -s "$SESSION" -x 40 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e LC_ALL= -e COLORTERM= \
    -e "QUANDRIL_BIN=$BIN" -e "QUANDRIL_DATA=$data" "bash $WORK/run.sh" || fail "tmux would not start"

key() { tm send-keys -t "$SESSION" -l "$1"; }
board_closing() { row_matches 24 "^ +PRESS -C- TO CONTINUE *$"; }
summary_prompt() { row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"; }
# The frame ends with the cursor shown after the prompt: the screen is whole.
summary_at_rest() { summary_prompt && [[ $(pane '#{cursor_flag} #{cursor_y} #{cursor_x}') == "1 23 39" ]]; }
statement_ready() { row_matches 23 "^ENTER TRANSACTION" && prompt_ready; }

# --- the original: some of everything ---
wait_for 10 "the colour question" eval 'row_matches 24 "^ARE YOU USING A COLOR MONITOR" && cursor_on_row 24'
key y
wait_question "saved game\\?\\(Y/N\\)"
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
key c
wait_for 10 "the person's statement" statement_ready
type_line "MMF/B/100"
wait_for 10 "the purchase" eval 'row_matches 13 "^ MMF .* 100 " && statement_ready'
type_line "*"
wait_for 10 "the news switched off" eval 'row_matches 21 "INCORRECT INPUT" && statement_ready'
tm send-keys -t "$SESSION" Enter
wait_for 20 "the next board, after the computer's turn" eval 'row_matches 4 "QTR 2" && board_closing'
key c
wait_for 10 "the next summary, drawn whole" eval 'row_matches 4 "YR> 1  QTR> 2" && summary_at_rest'
original=$(tm capture-pane -e -p -t "$SESSION")
tm send-keys -t "$SESSION" C-c
wait_for 5 "the original to end" test -s "$WORK/first"
grep -q '^r ' "$WORK/game.rec" || fail "no keys recorded"

# --- the replay, at speed 0: the same last screen, then the keyboard ---
wait_for 60 "the replay to reach the last screen" eval 'row_matches 4 "YR> 1  QTR> 2" && summary_at_rest'
replayed=$(tm capture-pane -e -p -t "$SESSION")
[[ $replayed == "$original" ]] || fail "the replay ends on another screen:
$(diff <(echo "$original") <(echo "$replayed") | head -20)"
key c
wait_for 10 "the player's statement after the hand-over" statement_ready
tm send-keys -t "$SESSION" C-c
wait_for 5 "the replay to end" test -s "$WORK/second"

# --- other reference data: refused before anything is drawn ---
wait_for 10 "the third run to end" test -s "$WORK/third"
[[ $(cat "$WORK/third") == exit=1 ]] || fail "the mismatched replay: $(cat "$WORK/third")"
said=$(grep '^quandril:' "$WORK/typescript" | tr -d '\r')
[[ $said == "quandril: game.rec: recorded with other reference data (checksum "*") than QUANDAT1.DAT (checksum "*")" ]] ||
    fail "no message naming the files: '$said'"
grep -q $'\e' "$WORK/typescript" && fail "something was drawn"
finish
