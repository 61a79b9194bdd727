#!/usr/bin/env bash
# Keys that reach the terminal in one write while the game waits are all
# taken, in order: a name, a trader's initials and a whole transaction
# line, each sent with one send-keys. A key sent while the ticker is still
# scrolling a question in is discarded at the entry, as always.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

# A seed of its own: a random one may leave the trader too poor for the trade.
cat >"$WORK/run.sh" <<'SCRIPT'
trap : INT
"$QUANDRIL_BIN" --mute --seed 1
echo "exit=$?" >status
exec sleep 60
SCRIPT
start "bash $WORK/run.sh"

# together TEXT: TEXT and Enter in one write to the terminal.
together() { tm send-keys -t "$SESSION" -l "$1"$'\r'; }

wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
tm send-keys -t "$SESSION" -l n
wait_question "saved game\\?\\(Y/N\\)"
tm send-keys -t "$SESSION" -l n

# The next question scrolls in through the ticker, taking its time; a 3
# sent as soon as its first letters show arrives long before it comes to
# rest, while the game is busy writing it.
wait_for 20 "the traders question to start scrolling in" row_matches 22 "How m"
row_matches 22 "\\(1-4\\)" && fail "the question came to rest before a key could be sent during the ticker"
tm send-keys -t "$SESSION" -l 3
wait_question "traders will there be\\?\\(1-4\\)"
[[ $(row 24) =~ ^\?\ ?$ ]] || fail "the key sent during the ticker reached the entry: '$(row 24)'"

together 1
wait_question "initials for trader  1 \\?"
together AB
wait_question "name for trader  1 \\?"
together ALICE
# One trader, so the 3 was lost: no second trader's initials are asked.
wait_for 20 "the continue/save prompt" row_matches 24 "^PRESS -C- TO CONTINUE OR S TO SAVE GAME"
tm send-keys -t "$SESSION" -l c
wait_for 20 "the transaction prompt" eval 'row_matches 23 "^ENTER TRANSACTION" && prompt_ready'
[[ $(row 1) == "ALICE(AB)"* ]] || fail "the statement is not ALICE's, with initials AB: $(row 1)"
together ZEN/B/100
wait_for 10 "the 100 ZEN on the statement" eval 'row_matches 4 "^ ZEN .* 100 +\\$"'

tm send-keys -t "$SESSION" C-c
wait_for 5 "the program to end" test -s "$WORK/status"
expect_terminal_restored
finish
