#!/usr/bin/env bash
# Two games that the computer plays alone, as fast as the screens draw, end
# at about the same moment: both reach GAME OVER unattended and both get
# into the hall of fame, whose damaged file is set aside with a message
# once the terminal is restored. --scores prints the table, the computers'
# results in a list of their own. Both continue a
# saved game of two computer traders in the last quarter of the last year:
# the computers leave the price news on, so a whole game would take minutes.
# A third game, with neither HOME nor XDG_DATA_HOME, says that its results
# were not kept. Ctrl-C at the final screen ends each with status 0.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

mkdir -p "$WORK/data/quandril"
printf 'not a table\n' >"$WORK/data/quandril/scores"

last_quarter_of_two_computers >"$WORK/QUANSAVE.DAT"

for game in 1 2 3; do
    if ((game < 3)); then home='export XDG_DATA_HOME="$PWD/data"'; else home='unset HOME XDG_DATA_HOME'; fi
    cat >"$WORK/run$game.sh" <<SCRIPT
trap : INT
$home
"\$QUANDRIL_BIN" --mute --seed $((40 + game)) --speed 0 2>err$game
echo "exit=\$?" >status$game
exec sleep 60
SCRIPT
done
start "bash $WORK/run1.sh"
for game in 2 3; do
    tm new-session -d -s game$game -x 40 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e LC_ALL= -e COLORTERM= \
        -e "QUANDRIL_BIN=$BIN" "bash $WORK/run$game.sh" ||
        fail "tmux would not start game $game"
done

in_both() {
    local s
    for s in "$SESSION" game2 game3; do SESSION=$s "$@" || return 1; done
}
send_both() { tm send-keys -t "$SESSION" "$@" && tm send-keys -t game2 "$@" && tm send-keys -t game3 "$@"; }

wait_for 10 "both colour questions" in_both eval 'row_matches 24 "^ARE YOU USING A COLOR MONITOR"'
send_both -l n
wait_for 20 "both continuation questions" in_both eval 'row_matches 22 "saved game\\?\\(Y/N\\)" && prompt_ready'
send_both -l y
wait_for 20 "both requests for the data disk" in_both eval '[[ $(row 22) == *"then press -c-"* ]]'
send_both -l c

# Nobody plays: the computers answer every question to the end.
wait_for 120 "both games over" in_both eval 'row_matches 22 "GAME OVER" && row_matches 20 "^ CASH VAL"'
[[ -s $WORK/err1 || -s $WORK/err2 || -s $WORK/err3 ]] && fail "said something while the game was on: $(cat "$WORK"/err?)"
send_both C-c
wait_for 5 "the games to end" eval 'test -s "$WORK/status1" && test -s "$WORK/status2" && test -s "$WORK/status3"'
# Leaving the final screen of a finished game is no failure.
for game in 1 2 3; do
    [[ $(cat "$WORK/status$game") == "exit=0" ]] || fail "game $game, Ctrl-C at its final screen: $(cat "$WORK/status$game")"
done
[[ $(cat "$WORK/err3") == "quandril: the game's results were not recorded: neither XDG_DATA_HOME (a full path) nor HOME is set: set one of them to keep the hall of fame" ]] ||
    fail "without a home: '$(cat "$WORK/err3")'"

scores=$WORK/data/quandril/scores
said=$(cat "$WORK/err1" "$WORK/err2")
[[ $(grep -c . <<<"$said") == 1 ]] || fail "not one line about the damaged table: '$said'"
[[ $said == "quandril: $scores: damaged ("*"); kept as $scores.bad, a fresh hall of fame is started" ]] ||
    fail "the message: '$said'"
[[ $(cat "$scores.bad") == "not a table" ]] || fail "the damaged table was not kept"

table=$(XDG_DATA_HOME="$WORK/data" "$BIN" --scores) || fail "--scores failed"
# Computers only: their results in their own list, none among people's.
[[ $(sed -n 1,3p <<<"$table") == $'No game of people has ended yet.\n\nComputer traders, ranked apart from people:' ]] ||
    fail "not the computers' own list:
$table"
[[ $(grep -c "COMPUTER [12] " <<<"$table") == 4 ]] || fail "not four results:
$table"
[[ $(sed -n 5p <<<"$table") =~ ^"   1 "" "+\$[0-9]{1,3}(,[0-9]{3})+"  COMPUTER "[12]" "+[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "the first rank: $(sed -n 5p <<<"$table")"
finish
