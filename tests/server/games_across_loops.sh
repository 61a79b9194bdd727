#!/usr/bin/env bash
# Games spread over two session loops: three games at once, so that two
# share a loop and one has a loop of its own; each game's two players see
# the same game and only their own game's keys, and a player who leaves
# ends at a shell while the others play on.
source "$(dirname "$0")/server_helpers.bash"

for n in 0 17; do
    out=$("$SERVER" --loops "$n" 2>&1) && fail "--loops $n was taken"
    grep -qF "option --loops needs a whole number from 1 to 16" <<<"$out" || fail "--loops $n: $out"
done

start_server --seed 5 --loops 2
logged "session loops: 2" || fail "the start does not say how many loops serve"
for g in 1 2 3; do
    make_key "o$g"
    make_key "j$g"
    client "o$g" new "o$g"
done
for g in 1 2 3; do
    wait_row "o$g" 5 "GAME CODE: [A-Z0-9]{6}"
    client "j$g" "$(code_of "o$g")" "j$g"
done
for g in 1 2 3; do wait_row "o$g" 14 "2  TRADER 2"; done

# Each opener starts a game; its joiner is asked its own questions, in its
# own game only.
for g in 1 2 3; do key "o$g" S; done
for g in 1 2 3; do wait_question "o$g" "Input initials for trader +1"; done
type_line o2 BB
wait_question o2 "Input name for trader +1"
for g in 1 3; do row_matches "o$g" 22 "Input initials for trader +1" || fail "game $g moved on with game 2's keys"; done
for g in 1 3; do
    type_line "o$g" "A$g"
    wait_question "o$g" "Input name for trader +1"
    type_line "o$g" "ANN$g"
    wait_question "j$g" "Input initials for trader +2"
done
type_line o2 BOB
wait_question j2 "Input initials for trader +2"

# A joiner leaves: its game goes on for its opener, the other games too.
tm kill-session -t "=j1:"
wait_for 20 "the joiner's leaving logged" logged "left game"
type_line j3 C3
wait_question j3 "Input name for trader +2"
type_line j2 C2
wait_question j2 "Input name for trader +2"
finish
