# Shared by the server's end-to-end scripts (sourced): a quandril-server on a
# free loopback port with a data directory of its own, and OpenSSH clients,
# each in a tmux session of its own 40x26 (the game and its status line).
set -u

if [[ $# -lt 1 || ! -x $1 ]]; then
    echo "usage: $0 <path-to-quandril-server>" >&2
    exit 2
fi
for tool in ssh ssh-keygen tmux; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
SERVER=$(realpath "$1")
SOCKET="quandril-server-e2e-$$-$RANDOM"
WORK=$(mktemp -d)
SERVER_PID=""
PORT=""
STARTED=$SECONDS

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
    tm kill-server >/dev/null 2>&1
    if [[ -n $SERVER_PID ]]; then
        kill -9 "$SERVER_PID" 2>/dev/null
        wait "$SERVER_PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local s
    for s in $(tm list-sessions -F '#{session_name}' 2>/dev/null); do
        echo "--- screen of $s ---" >&2
        tm capture-pane -p -t "=$s:" >&2
    done
    echo "--- server log ---" >&2
    cat "$WORK/server.log" >&2 2>/dev/null
    exit 1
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

# start_server OPTIONS...: the server in the background, its log in
# $WORK/server.log, its port in $PORT.
start_server() {
    XDG_DATA_HOME="$WORK/data" "$SERVER" --allow-root --listen 127.0.0.1:0 --web off "$@" 2>>"$WORK/server.log" &
    SERVER_PID=$!
    wait_for 10 "the server to listen" eval '[[ $(grep -c "listening on" "$WORK/server.log") -gt $LISTENED ]]'
    LISTENED=$((LISTENED + 1))
    PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/server.log" | tail -1)
}
LISTENED=0

kill_server() {
    kill -9 "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null
    SERVER_PID=""
}

logged() { grep -q -- "$1" "$WORK/server.log"; }

make_key() { ssh-keygen -q -t ed25519 -N "" -C "" -f "$WORK/$1" </dev/null >/dev/null; }

# ssh_command USER [KEY [OPTIONS...]]: the client's command; without a key
# ("" or none) it offers none.
ssh_command() {
    local user=$1 who="-o PubkeyAuthentication=no"
    [[ $# -ge 2 && -n $2 ]] && who="-i $WORK/$2"
    shift $(($# >= 2 ? 2 : 1))
    echo "ssh -F /dev/null -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes" \
        "-o BatchMode=no -o LogLevel=ERROR -o ConnectTimeout=5 -o SendEnv=LANG $who $* -p $PORT $user@127.0.0.1"
}

# client NAME USER [KEY]: an OpenSSH client in tmux session NAME.
client() { sized_client 40 26 "$@"; }

# sized_client COLS ROWS NAME USER [KEY]: the same in a terminal of that size.
sized_client() {
    local cols=$1 rows=$2 name=$3
    shift 3
    # The shell stays a moment after the client: tmux may lose the last
    # bytes of a pane whose program has just ended.
    tm new-session -d -s "$name" -x "$cols" -y "$rows" -e LANG=C.UTF-8 "$(ssh_command "$@"); sleep 1" ||
        fail "tmux would not start"
    tm set -t "=$name:" remain-on-exit on >/dev/null
}

# Targets name a session exactly: a bare name may match a window of another.
screen() { tm capture-pane -p -t "=$1:"; }
# What a client shows, lines that wrapped joined again.
says() { tm capture-pane -p -J -t "=$1:" | grep -qF -- "$2"; }
game_rows() { screen "$1" | sed -n '1,25p'; }
row() { screen "$1" | sed -n "${2}p"; }
row_matches() { [[ $(row "$1" "$2") =~ $3 ]]; }
cursor_on_row() { [[ $(tm display -p -t "=$1:" '#{cursor_flag} #{cursor_y}') == "1 $(($2 - 1))" ]]; }
prompt_ready() { cursor_on_row "$1" 24 && row_matches "$1" 24 "^\\? ?$"; }

# play_to_the_end SECONDS OPENER=PATTERN [CLIENT=PATTERN...]: the game to its
# final screen. The opener goes on at every continue/save prompt; each client
# ends its trader's turn at once when row 1 names it (PATTERN, a regex).
play_to_the_end() {
    local until=$((SECONDS + $1)) opener=${2%%=*} pair
    shift
    until screen "$opener" | grep -q ">>>GAME OVER<<<"; do
        ((SECONDS < until)) || fail "the game did not end in time"
        if row_matches "$opener" 24 "PRESS -C- TO CONTINUE"; then
            key "$opener" C
        else
            for pair in "$@"; do
                if prompt_ready "${pair%%=*}" && row_matches "${pair%%=*}" 1 "^${pair#*=}"; then
                    key "${pair%%=*}" Enter
                    break
                fi
            done
        fi
        sleep 0.05
    done
}
wait_row() { wait_for "${4:-20}" "$1's row $2 to match /$3/" row_matches "$1" "$2" "$3"; }

# A news question has come to rest on the ticker and its prompt waits.
question_ready() { row_matches "$1" 22 "$2" && prompt_ready "$1"; }
wait_question() { wait_for 20 "$1's question /$2/" question_ready "$1" "$2"; }

# A client answers the set-up's two questions for its trader:
# name_trader CLIENT SEAT INITIALS NAME.
name_trader() {
    wait_question "$1" "Input initials for trader +$2"
    type_line "$1" "$3"
    wait_question "$1" "Input name for trader +$2"
    type_line "$1" "$4"
}
key() { tm send-keys -t "=$1:" "$2"; }
dead() { [[ $(tm display -p -t "=$1:" "#{pane_dead}") == 1 ]]; }

# type_line NAME TEXT: one key at a time, each once the last shows, since
# the entry discards type-ahead before each key.
type_line() {
    local name=$1 text=$2 typed="" i
    for ((i = 0; i < ${#text}; i++)); do
        typed+=${text:i:1}
        tm send-keys -t "=$name:" -l "${text:i:1}"
        wait_for 5 "'$typed' echoed on $name's row 24" eval '[[ $(row "$name" 24) == "? $typed" ]]'
    done
    tm send-keys -t "=$name:" Enter
}

# unchanged NAME COMMAND...: after the keys COMMAND sends, NAME's screen
# stays as it was (given the server time to act on them).
unchanged() {
    local name=$1 before after
    shift
    before=$(game_rows "$name")
    "$@"
    sleep 0.5
    after=$(game_rows "$name")
    [[ $before == "$after" ]] || fail "$name's screen changed after: $*"
}

# Every code a test reads is remembered: finish checks that the log holds none.
code_of() {
    local code
    code=$(row "$1" 5 | sed -n 's/.*GAME CODE: \([A-Z0-9]\{6\}\).*/\1/p')
    [[ -n $code ]] && echo "$code" >>"$WORK/codes"
    echo "$code"
}
remember_code() { echo "$1" >>"$WORK/codes"; }

# The log keeps no game's code: anyone who reads it could join the game.
log_holds_no_code() {
    local code
    if grep -Eq 'watch-[A-HJ-NP-Z2-9]{6}|GAME CODE' "$WORK/server.log"; then
        fail "the log holds a code: $(grep -E 'watch-[A-HJ-NP-Z2-9]{6}|GAME CODE' "$WORK/server.log" | head -1)"
    fi
    [[ -f $WORK/codes ]] || return 0
    while read -r code; do
        [[ -n $code ]] && grep -qF -- "$code" "$WORK/server.log" && fail "the log holds the code $code"
    done <"$WORK/codes"
    return 0
}

# to_second_save NAME: client NAME (with key ann) opens a game of ANN and
# a computer trader, starts it, and plays to quarter 2's continue or save
# prompt, whose save is logged; the game's code in $CODE.
to_second_save() {
    local c=$1
    make_key ann
    client "$c" new ann
    wait_row "$c" 5 "GAME CODE: [A-Z0-9]{6}"
    CODE=$(code_of "$c")
    key "$c" +
    wait_row "$c" 14 "2  COMPUTER 1"
    key "$c" S
    name_trader "$c" 1 AN ANN
    # Year 1, quarter 1: the board, the summary, ANN's turn ended at once.
    wait_row "$c" 24 "^ +PRESS -C- TO CONTINUE *$"
    key "$c" C
    wait_row "$c" 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
    key "$c" C
    wait_row "$c" 1 "^ANN\\(AN\\)"
    wait_for 5 "ANN's prompt" prompt_ready "$c"
    key "$c" Enter
    # Quarter 2's summary, at the point where the game is saved.
    wait_row "$c" 24 "^ +PRESS -C- TO CONTINUE *$"
    key "$c" C
    wait_row "$c" 24 "PRESS -C- TO CONTINUE OR S TO SAVE GAME"
    wait_row "$c" 4 "TRADER SUMMARY +YR> 1 +QTR> 2"
    wait_for 5 "the save of quarter 2" logged "saved at year 1 quarter 2"
}

# ann_and_computers NAME N: client NAME (with key ann) opens a game, adds N
# normal computer traders, starts it and names its trader ANN; the game's
# code in $CODE.
ann_and_computers() {
    local c=$1 n
    make_key ann
    client "$c" new ann
    wait_row "$c" 5 "GAME CODE: [A-Z0-9]{6}"
    CODE=$(code_of "$c")
    for ((n = 1; n <= $2; n++)); do
        key "$c" +
        wait_row "$c" $((13 + n)) "$((1 + n))  COMPUTER $n"
    done
    key "$c" S
    name_trader "$c" 1 AN ANN
}

# replays_to RECORD FINAL: the terminal program beside the server replays a
# copy of the store's RECORD at speed 0, with nothing asked of anyone, to
# the final screen FINAL (rows 1-25, as game_rows gave them).
replays_to() {
    local terminal final=$2
    terminal=$(dirname "$SERVER")/quandril
    [[ -x $terminal ]] || fail "no terminal program beside the server"
    cp "$1" "$WORK/game.rec"
    tm new-session -d -s t -x 40 -y 25 \
        "cd '$WORK' && XDG_DATA_HOME='$WORK/tdata' HOME='$WORK' TERM=xterm '$terminal' --replay game.rec --replay-speed 0; sleep 600"
    wait_for 60 "the replay to reach the end" eval 'screen t | grep -q ">>>GAME OVER<<<"'
    wait_for 10 "the replay's final screen to be the game's" eval '[[ $(screen t | sed -n "1,25p") == "$final" ]]'
}

finish() {
    log_holds_no_code
    echo "PASS ($((SECONDS - STARTED)) s)"
    exit 0
}
