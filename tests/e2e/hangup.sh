#!/usr/bin/env bash
# The terminal goes away (tmux's server killed: the game gets SIGHUP and
# loses its terminal) at a statement, in the price news ticker and during a
# tune, or SIGTERM comes: the game as it stood at its last continue/save
# prompt is written, and the next start continues it at that quarter with
# that cash. Another game's saved file found there is kept as
# QUANSAVE.DAT.1. No temporary file is left.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

key() { tm send-keys -t "$SESSION" -l "$1"; }
# Each run in a server of its own: one just killed may still be going away.
start_anew() {
    SOCKET="quandril-e2e-$$-$RANDOM"
    start "$1"
}
cash() { row 18 | sed 's/%.*//'; }

# A new game of one trader up to the first quarter's statement.
new_game() {
    wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
    key n
    wait_question "saved game\\?\\(Y/N\\)"
    key n
    wait_question "traders will there be\\?\\(1-4\\)"
    type_line 1
    wait_question "initials for trader  1 \\?"
    type_line AB
    wait_question "name for trader  1 \\?"
    type_line ALICE
    wait_for 20 "the first prompt" eval 'row_matches 4 "BIG BOARD-YR 1 QTR 1" && row_matches 24 "^PRESS -C- TO CONTINUE"'
    key c
    statement
}

statement() {
    wait_for 20 "the statement" eval 'row_matches 23 "^ENTER TRANSACTION" && prompt_ready'
    row_matches 1 "YR> 1 QTR> 1$" || fail "not the first quarter's statement"
    [[ -z $(row 22 | tr -d ' ') ]] || fail "an event changed the cash: pick another seed"
}

# The game ended by the outside: wait until it is gone (or a zombie that
# nobody reaps, its server being gone).
ended() { [[ ! -e /proc/$1/stat ]] || [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) == Z ]]; }
gone() {
    local pid=$1
    wait_for 5 "the game $pid to end: $(cat /proc/"$pid"/stat 2>/dev/null)" ended "$pid"
}

# The next start in the same directory continues the saved game: the same
# quarter, the same cash.
continues() {
    local what=$1 cash_was=$2
    ls "$WORK" | grep -q 'tmp-' && fail "$what: a temporary file was left: $(ls "$WORK")"
    [[ -f $WORK/QUANSAVE.DAT ]] || fail "$what: no saved game"
    start_anew 'exec "$QUANDRIL_BIN" --mute --seed 4 --speed 0'
    wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
    key n
    wait_question "saved game\\?\\(Y/N\\)"
    key y
    wait_for 20 "the request for the data disk" eval '[[ $(row 22) == *"then press -c-"* ]]'
    key c
    wait_for 20 "$what: the continued game's prompt" row_matches 24 "^PRESS -C- TO CONTINUE"
    row_matches 4 "BIG BOARD-YR 1 QTR 1" || fail "$what: not the same quarter: $(row 4)"
    key c
    statement
    [[ $(cash) == "$cash_was" ]] || fail "$what: the cash was '$cash_was', now '$(cash)'"
    tm kill-server
}

# --- at a statement, another game's file in the directory ---
cp "$(dirname "$0")/../golden/one_trader.sav" "$WORK/QUANSAVE.DAT"
start_anew 'exec "$QUANDRIL_BIN" --mute --seed 4 --speed 0'
pid=$(pane '#{pane_pid}')
new_game
was=$(cash)
tm kill-server
gone "$pid"
cmp -s "$WORK/QUANSAVE.DAT.1" "$(dirname "$0")/../golden/one_trader.sav" || fail "the other game was not kept as QUANSAVE.DAT.1"
continues "at a statement" "$was"
cmp -s "$WORK/QUANSAVE.DAT.1" "$(dirname "$0")/../golden/one_trader.sav" || fail "QUANSAVE.DAT.1 was changed"
[[ -e $WORK/QUANSAVE.DAT.2 ]] && fail "this run's own file was set aside as well"

# --- in the price news ticker, after the turn ---
rm -f "$WORK"/QUANSAVE.DAT*
start_anew 'exec "$QUANDRIL_BIN" --mute --seed 4'
pid=$(pane '#{pane_pid}')
new_game
was=$(cash)
tm send-keys -t "$SESSION" Enter
wait_for 20 "the price news" eval 'row_matches 2 "Q U A N D R I L  N E W S" && [[ -n $(row 22 | tr -d " ") ]]'
tm kill-server
gone "$pid"
continues "in a ticker" "$was"

# --- during the good-news tune over the second quarter's board ---
if grep -q "libSDL2-2.0.so.0" "$BIN" && { ldconfig -p 2>/dev/null || /sbin/ldconfig -p; } | grep -q "libSDL2-2.0.so.0"; then
    rm -f "$WORK"/QUANSAVE.DAT*
    start_anew 'exec env SDL_AUDIODRIVER=dummy "$QUANDRIL_BIN" --seed 4'
    pid=$(pane '#{pane_pid}')
    new_game
    was=$(cash)
    type_line "*"  # no price news: the quarter ends at once
    wait_for 10 "the prompt again" eval 'row_matches 21 "INCORRECT INPUT" && prompt_ready'
    tm send-keys -t "$SESSION" Enter
    wait_for 10 "the second quarter's board" row_matches 4 "BIG BOARD-YR 1 QTR 2"
    row_matches 24 "^PRESS -C-" && fail "the tune was over before the hangup"
    tm kill-server
    gone "$pid"
    continues "during a tune" "$was"
fi

# --- SIGTERM at a statement ---
rm -f "$WORK"/QUANSAVE.DAT*
start_anew 'exec "$QUANDRIL_BIN" --mute --seed 4 --speed 0'
pid=$(pane '#{pane_pid}')
new_game
was=$(cash)
kill -TERM "$pid"
gone "$pid"
tm kill-server
continues "SIGTERM" "$was"
finish
