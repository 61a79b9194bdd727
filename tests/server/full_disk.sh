#!/usr/bin/env bash
# The server on a full disk, a small tmpfs this test mounts where it may:
# with no room for its host key it says so and does not start, leaving no
# empty key behind; a quarter's save that finds the disk full is logged
# (naming no code), the last save stays whole, and after a restart with
# room again the trader is back at that quarter.
source "$(dirname "$0")/server_helpers.bash"

data="$WORK/data"
mkdir -p "$data"
mount -t tmpfs -o size=512k,mode=0700 tmpfs "$data" 2>/dev/null || {
    echo "SKIP: cannot mount a small tmpfs here"
    exit 77
}
trap 'umount -l "$data" 2>/dev/null; cleanup' EXIT
store="$data/quandril/server"
mkdir -p "$store/games"
fill() { dd if=/dev/zero of="$data/filler" bs=4k 2>/dev/null; }

# No room for the host key: said, and the server does not start.
fill
status=0
XDG_DATA_HOME="$data" "$SERVER" --allow-root --listen 127.0.0.1:0 2>"$WORK/no-key.log" || status=$?
[[ $status == 1 ]] || fail "the server without room for its key ended with $status: $(cat "$WORK/no-key.log")"
grep -q "host_ed25519.*No space left on device" "$WORK/no-key.log" || fail "the full disk is not said: $(cat "$WORK/no-key.log")"
[[ ! -e $store/host_ed25519 && ! -e $store/host_ed25519.new ]] || fail "a host key was left on the full disk: $(ls -l "$store")"
rm "$data/filler"

start_server --speed 0 --seed 4
to_second_save a
cp "$store/games/$CODE.sav" "$WORK/quarter2.sav"

# The disk fills; quarter 3's save cannot be made.
fill
key a C
wait_row a 1 "^ANN\\(AN\\) +YR> 1 QTR> 2"
wait_for 5 "ANN's prompt" prompt_ready a
key a Enter
wait_row a 24 "^ +PRESS -C- TO CONTINUE *$"
key a C
wait_row a 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
wait_for 10 "the failed save in the log" logged "cannot be saved:.*No space left on device"
wait_for 5 "the failed save on the trader's status line" eval '[[ $(row a 26) == "NOT SAVED  YOUR TURN"* ]]'
logged "saved at year 1 quarter 3" && fail "a save on the full disk was logged as made"
grep -qF "$CODE" "$WORK/server.log" && fail "the log holds the game's code"
cmp -s "$store/games/$CODE.sav" "$WORK/quarter2.sav" || fail "the last save did not stay whole"

# Room again, and a restart: the trader is back at the last save.
kill_server
rm "$data/filler"
start_server --speed 0
wait_for 5 "the server to find the game" logged "1 unfinished games wait for their traders"
client a2 "$CODE" ann
# (its record carried on, or given up where the full disk cut it short)
wait_row a2 4 "BIG BOARD-YR 1 QTR 2|TRADER SUMMARY +YR> 1 +QTR> 2"
finish
