#!/usr/bin/env bash
# --record and --cast on a disk that is full, from the start or from the
# middle of the game: the game goes on, each failure is said on standard
# error after the game, an earlier recording stays as it was, and no file is
# left cut in the middle of a line. The disk is a small tmpfs: skipped where
# none may be mounted.
source "$(dirname "$0")/tmux_helpers.bash" "$@"

DISK="$WORK/disk"
mkdir -p "$DISK"
mount -t tmpfs -o size=256k tmpfs "$DISK" 2>/dev/null || { echo "SKIP: no tmpfs may be mounted here"; exit 77; }
trap 'tm kill-server >/dev/null 2>&1; umount -l "$DISK"; rm -rf "$WORK"' EXIT
fill() {
    cat /dev/zero >"$DISK/filler" 2>/dev/null
    head -c 4096 /dev/zero >>"$DISK/filler" 2>/dev/null
    return 0
}

# play N: the game until its second question, then Ctrl-C; standard error in errN.
play() {
    start "trap : INT; \"\$QUANDRIL_BIN\" --mute --speed 0 --seed 4 --record disk/game.rec --cast disk/game.cast 2>err$1; echo \$? >status$1; exec sleep 60"
    wait_for 10 "the colour question" eval 'row_matches 24 "COLOR MONITOR" && cursor_on_row 24'
    tm send-keys -t "$SESSION" -l y
    wait_question "saved game\\?\\(Y/N\\)"
    [[ -n ${2:-} ]] && $2
    tm send-keys -t "$SESSION" -l n
    wait_question "traders will there be\\?\\(1-4\\)"
    tm send-keys -t "$SESSION" C-c
    wait_for 10 "the game to end" test -s "$WORK/status$1"
    expect_terminal_restored
    tm kill-session -t "$SESSION"
}

# Room enough: the earlier files.
play 1
[[ ! -s $WORK/err1 ]] || fail "said with room on the disk: $(cat "$WORK/err1")"
earlierRec=$(cat "$DISK/game.rec")
earlierCast=$(cat "$DISK/game.cast")

# Full from the start: both said, both earlier files as they were.
fill
play 2
grep -qx "quandril: disk/game.rec.tmp-[0-9]*: cannot write: No space left on device; disk/game.rec is left as it was" \
    "$WORK/err2" || fail "the recording's failure not said: $(cat "$WORK/err2")"
grep -qx "quandril: disk/game.cast.tmp-[0-9]*: cannot write: No space left on device; disk/game.cast is left as it was" \
    "$WORK/err2" || fail "the cast's failure not said: $(cat "$WORK/err2")"
[[ $(cat "$DISK/game.rec") == "$earlierRec" ]] || fail "the earlier recording changed"
[[ $(cat "$DISK/game.cast") == "$earlierCast" ]] || fail "the earlier cast changed"
ls "$DISK" | grep -q tmp && fail "temporary files left: $(ls "$DISK")"

# Filled during the game: the files end with their last whole line.
rm "$DISK/filler"
play 3 fill
grep -qx "quandril: disk/game.cast: cannot write: No space left on device; the recording ends where the disk was full" \
    "$WORK/err3" || fail "the cast's failure not said: $(cat "$WORK/err3")"
[[ $(tail -c 1 "$DISK/game.cast" | od -An -c | tr -d ' ') == '\n' ]] || fail "the cast ends inside a line"
[[ $(tail -c 1 "$DISK/game.rec" | od -An -c | tr -d ' ') == '\n' ]] || fail "the recording ends inside a line"
rm "$DISK/filler"
# What is left replays: the game starts from it, nothing refused.
start '"$QUANDRIL_BIN" --mute --replay disk/game.rec 2>err4; exec sleep 60'
wait_for 10 "the replay to start or be refused" eval '[[ -s $WORK/err4 ]] || [[ $(pane "#{alternate_on}") == 1 ]]'
[[ -s $WORK/err4 ]] && fail "the recording left does not replay: $(cat "$WORK/err4")"
finish
