# Shared by the end-to-end scripts (sourced, not run as a test itself).
# The binary runs in a private tmux server sized 40x25: a real terminal
# whose parser checks our escapes, read back with capture-pane.
set -u

if [[ $# -lt 1 || ! -x $1 ]]; then
    echo "usage: $0 <path-to-quandril-binary>" >&2
    exit 2
fi
BIN=$(realpath "$1")
SOCKET="quandril-e2e-$$-$RANDOM"
WORK=$(mktemp -d)
SESSION=q
STARTED=$SECONDS

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT

screen() { tm capture-pane -p -t "$SESSION"; }
row() { screen | sed -n "${1}p"; }
pane() { tm display -p -t "$SESSION" "$1"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2
    echo "--- cursor_flag cursor_y cursor_x alternate_on: $(pane '#{cursor_flag} #{cursor_y} #{cursor_x} #{alternate_on}')" >&2
    exit 1
}

# Starts a shell command in a fresh 40x25 session, in the temporary working directory.
start() {
    tm new-session -d -s "$SESSION" -x 40 -y 25 -c "$WORK" \
        -e LANG=C.UTF-8 -e LC_ALL= -e COLORTERM= -e "QUANDRIL_BIN=$BIN" "$1" ||
        fail "tmux would not start"
    tm set -t "$SESSION" remain-on-exit on >/dev/null
    # A test that kills its session and starts another must not meet the
    # server on its way out; cleanup ends it.
    tm set -s exit-empty off >/dev/null
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local until=$((SECONDS + limit))
    while ((SECONDS <= until)); do
        "$@" && return 0
        sleep 0.05
    done
    fail "timed out waiting for $what"
}

# The program has read everything typed so far: its terminal holds no
# unread input.
input_taken() {
    python3 - "$(pane '#{pane_tty}')" <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
sys.exit(0 if waiting == 0 else 1)
PY
}

row_matches() { [[ $(row "$1") =~ $2 ]]; }
cursor_on_row() { [[ $(pane '#{cursor_flag} #{cursor_y}') == "1 $(($1 - 1))" ]]; }

# The input row waits for a key: prompt shown, cursor visible on row 24.
prompt_ready() { cursor_on_row 24 && row_matches 24 "^\\? ?$"; }

# A news question has come to rest on the ticker (row 22) and its prompt waits.
wait_question() {
    local pattern=$1
    wait_for 20 "the question /$pattern/ and its prompt" \
        eval 'row_matches 22 "$pattern" && prompt_ready'
}

# Types a line on row 24 one key at a time: every key is only sent once the
# previous one shows, since the entry discards type-ahead before each key.
type_line() {
    local text=$1 typed="" i
    for ((i = 0; i < ${#text}; i++)); do
        typed+=${text:i:1}
        tm send-keys -t "$SESSION" -l "${text:i:1}"
        wait_for 5 "'$typed' echoed on row 24" eval 'cursor_on_row 24 && [[ $(row 24) == "? $typed" ]]'
    done
    tm send-keys -t "$SESSION" Enter
}

# The terminal modes as stty reports them: cooked means line editing,
# echo, CR translation and flow control are all back on.
expect_cooked() {
    local file=$1 flag
    [[ -s $file ]] || fail "no stty output in $file"
    for flag in icanon echo icrnl ixon isig; do
        grep -Eq "(^| )$flag( |$)" "$file" || fail "terminal left with -$flag: $(cat "$file")"
    done
}

expect_terminal_restored() {
    [[ $(pane '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
    [[ $(pane '#{cursor_flag}') == 1 ]] || fail "cursor left hidden"
}

finish() {
    echo "PASS ($((SECONDS - STARTED)) s)"
    exit 0
}

# The saved game of two computer traders in the last quarter of the last
# year, as QUANSAVE.DAT holds it: the computers leave the price news on, so
# a test that needs a game's end starts here rather than playing fifteen years.
last_quarter_of_two_computers() {
    local t k s
    printf ' 2  15  4  100  100  100  5  1  2 \r\n'
    for t in 1 2; do
        for k in 1 2 3 4 5 6 7 8 9 10; do printf ' 0 \r\n'; done
        printf ' 3000 \r\n 3000 \r\n'
    done
    for t in 1 2; do printf ' 0  2000  100 C%d\r\nCOMPUTER %d\377\r\n' $t $t; done
    for t in 3 4; do printf ' 0  0  0 \r\n\r\n'; done
    for k in 1 2 3 4 5 6 7 8 9 10; do
        printf ' 100  100  3  1 \r\n'
        for s in $(seq 32); do printf ' 100 \r\n'; done
    done
}
