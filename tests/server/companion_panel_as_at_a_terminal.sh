#!/usr/bin/env bash
# The companion panel an OpenSSH client of 80x30 sees beside a network
# game is the one the terminal program shows at 80x30: the same seed and
# the same keys give the same rows right of the game's 40 columns.
source "$(dirname "$0")/server_helpers.bash"
if [[ $# -lt 2 || ! -x $2 ]]; then
    echo "usage: $0 <path-to-quandril-server> <path-to-quandril>" >&2
    exit 2
fi
QUANDRIL=$(realpath "$2")

# The panel's rows: every row of the client, right of the game's 40
# columns (characters, not bytes: the game draws lines of box characters).
panel_rows() { screen "$1" | LC_ALL=C.UTF-8 sed -E 's/^.{0,40}//'; }
game_screen() { screen "$1" | sed -n '1,25p' | LC_ALL=C.UTF-8 sed -E 's/^(.{0,40}).*/\1/'; }

# quarter_two NAME: ANN, alone, plays her first turn through to quarter
# 2's continue or save prompt.
quarter_two() {
    local c=$1
    name_trader "$c" 1 AN ANN
    # A game of one trader has no summary: the board asks to go on or save.
    wait_for 20 "$c's first board" eval 'row_matches "$c" 4 "BIG BOARD-YR 1 QTR 1" && row_matches "$c" 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"'
    key "$c" C
    wait_row "$c" 1 "^ANN\\(AN\\)"
    wait_for 5 "ANN's prompt" prompt_ready "$c"
    wait_for 10 "$c's panel at ANN's turn" eval 'panel_rows "$c" | grep -q "TURN: ANN"'
    panel_rows "$c" >"$WORK/$c.at-turn"
    key "$c" Enter
    wait_for 20 "$c's board of quarter 2" eval 'row_matches "$c" 4 "BIG BOARD-YR 1 QTR 2" && row_matches "$c" 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"'
    # The panel is drawn with the screen it goes with.
    wait_for 10 "$c's panel at quarter 2" eval 'panel_rows "$c" | grep -q "YEAR 1 QTR 2"'
}

# At the terminal: a new game of one person, in colour as the server's
# games are. Its files, the save it makes as the test hangs up on it too,
# stay in the test's directory.
mkdir -p "$WORK/terminal"
tm new-session -d -s t -x 80 -y 30 -c "$WORK/terminal" -e LANG=C.UTF-8 \
    "XDG_DATA_HOME='$WORK/terminal' '$QUANDRIL' --seed 7 --mute --speed 0; sleep 60" || fail "tmux would not start"
wait_for 10 "the colour question" eval 'row_matches t 24 "COLOR MONITOR" && cursor_on_row t 24'
tm send-keys -t "=t:" -l y
wait_question t "saved game\\?\\(Y/N\\)"
tm send-keys -t "=t:" -l n
wait_question t "traders will there be\\?\\(1-4\\)"
type_line t 1
quarter_two t

# Over the network: the same seed, the lobby's answers in place of the
# start's questions, then the same keys.
start_server --speed 0 --seed 7
make_key ann
sized_client 80 30 a new ann
# The lobby, with no panel, stands centred in the wide terminal.
wait_for 20 "the lobby" eval 'screen a | grep -Eq "GAME CODE: [A-Z0-9]{6}"'
remember_code "$(screen a | sed -n 's/.*GAME CODE: \([A-Z0-9]\{6\}\).*/\1/p')"
key a S
quarter_two a

cmp -s "$WORK/t.at-turn" "$WORK/a.at-turn" ||
    fail "the panels differ at ANN's turn: $(diff "$WORK/t.at-turn" "$WORK/a.at-turn")"
# The same game at the same point: else the panels compare nothing.
[[ $(game_screen t) == "$(game_screen a)" ]] ||
    fail "the games differ: $(diff <(game_screen t) <(game_screen a))"
terminal=$(panel_rows t)
network=$(panel_rows a)
[[ $network == *[!\ ]* ]] || fail "no panel beside the network game"
[[ $terminal == "$network" ]] ||
    fail "the panels differ: $(diff <(echo "$terminal") <(echo "$network"))"
finish
