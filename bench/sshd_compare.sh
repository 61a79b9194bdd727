#!/bin/sh
# The game's server beside the usual way of hosting a terminal game, on the
# same workload: OpenSSH's sshd with a ForceCommand that puts both players
# of a game into one tmux session running the game (one session, and one
# tmux server, a game).
#
#   bench/sshd_compare.sh BUILD [GAMES [SECONDS [KEYS_PER_SECOND]]]
#
# BUILD is a build folder with quandril, quandril-server and
# bench/quandril_server_load. Plays GAMES games (100) of two clients for
# SECONDS seconds (60) at KEYS_PER_SECOND keys a second a game (2) against
# each in turn, then prints both reports and the ratios (sshd+tmux over the
# game's server): key-to-frame median and p99, memory per game (PSS),
# processor per game-hour and connection set-up.
#
# Needs OpenSSH's server and tmux (Debian: apt-get install openssh-server
# tmux). sshd runs from a scratch configuration on a free loopback port,
# with its host key, authorized_keys and the games' files in a scratch
# folder under $TMPDIR, all removed at the end; run as root, it also needs
# /run/sshd, its privilege separation folder, made here if missing and
# removed again if empty.
set -eu

usage() {
    echo "usage: $0 BUILD [GAMES [SECONDS [KEYS_PER_SECOND]]]" >&2
    exit 2
}
[ $# -ge 1 ] && [ $# -le 4 ] || usage
build=$(cd "$1" && pwd)
games=${2:-100}
seconds=${3:-60}
kps=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../data/QUANDAT1.DAT
bench=$build/bench/quandril_server_load
for f in "$build/quandril" "$build/quandril-server" "$bench" "$data"; do
    [ -e "$f" ] || { echo "$0: $f is missing" >&2; exit 2; }
done
sshd=$(command -v sshd || true)
[ -n "$sshd" ] || sshd=/usr/sbin/sshd
for tool in "$sshd" tmux ssh-keygen; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$0: $tool is missing: apt-get install openssh-server tmux" >&2
        exit 2
    }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quandril-sshd-XXXXXX")
madeRun=
cleanup() {
    # The bench stops what it started; should it have died, whatever still
    # runs from the scratch folder (sshd, tmux, the games) goes by its pid.
    for p in /proc/[0-9]*; do
        grep -qsF "$scratch" "$p/cmdline" && kill -9 "${p#/proc/}" 2>/dev/null
    done
    rm -rf "$scratch"
    if [ -n "$madeRun" ]; then rmdir /run/sshd 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
if [ "$(id -u)" = 0 ] && [ ! -d /run/sshd ]; then
    mkdir -m 0755 /run/sshd
    madeRun=1
fi

ssh-keygen -q -t ed25519 -N '' -C quandril-bench-host -f "$scratch/host_key"
ssh-keygen -q -t ed25519 -N '' -C quandril-bench-client -f "$scratch/client_key"
cp "$scratch/client_key.pub" "$scratch/authorized_keys"
mkdir "$scratch/games" "$scratch/tmux"
printf 'set -g status off\n' >"$scratch/tmux.conf"

# The client asks for "GAME SEED" as its command: the first player of a game
# starts its tmux session, the second attaches to it.
cat >"$scratch/play.sh" <<PLAY
#!/bin/sh
set -f
set -- \$SSH_ORIGINAL_COMMAND
case "\${1:-x}\${2:-x}" in *[!0-9]*) echo "no game asked for" >&2; exit 1 ;; esac
export HOME="$scratch/games/\$1" XDG_DATA_HOME="$scratch/games/\$1"
mkdir -p "\$HOME"
exec tmux -S "$scratch/tmux/\$1" -f "$scratch/tmux.conf" new-session -A -s game -x 40 -y 25 \
    "exec '$build/quandril' --seed \$2 --speed 0 --mute --no-panel"
PLAY
chmod 755 "$scratch/play.sh"

cat >"$scratch/sshd_config" <<CONF
HostKey $scratch/host_key
PidFile none
AuthorizedKeysFile $scratch/authorized_keys
StrictModes no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin prohibit-password
ForceCommand $scratch/play.sh
PermitTTY yes
AllowTcpForwarding no
AllowAgentForwarding no
X11Forwarding no
PrintMotd no
PrintLastLog no
UseDNS no
MaxStartups 1000
LogLevel ERROR
CONF

"$bench" --keys-per-second "$kps" --seconds "$seconds" "$build/quandril-server" "$data" "$games" >"$scratch/ours.txt" || true
"$bench" --keys-per-second "$kps" --seconds "$seconds" --sshd "$scratch/sshd_config" --identity "$scratch/client_key" \
    "$sshd" "$data" "$games" >"$scratch/theirs.txt" || true
grep -v '^result ' "$scratch/ours.txt" || true
grep -v '^result ' "$scratch/theirs.txt" || true
grep -h '^result ' "$scratch/ours.txt" "$scratch/theirs.txt" | awk -v games="$games" -v kps="$kps" '
    {
        side = ($2 == "target=quandril-server") ? "ours" : "theirs"
        for (i = 3; i <= NF; i++) { split($i, kv, "="); v[side, kv[1]] = kv[2] }
        seen[side] = 1
    }
    function ratio(k) { return v["ours", k] > 0 ? sprintf("%.1f", v["theirs", k] / v["ours", k]) : "-" }
    function row(name, k, unit) {
        printf "%-26s %12s %12s %8s\n", name, v["ours", k] unit, v["theirs", k] unit, ratio(k)
    }
    END {
        if (!seen["ours"] || !seen["theirs"]) { print "a side gave no result" > "/dev/stderr"; exit 1 }
        printf "\n%d games of two clients at %s keys a second a game\n", games, kps
        printf "%-26s %12s %12s %8s\n", "", "quandril", "sshd+tmux", "ratio"
        row("key to frame, median", "median_ms", " ms")
        row("key to frame, p99", "p99_ms", " ms")
        row("memory per game (PSS)", "pss_kb_per_game", " KB")
        row("processor per game-hour", "cpu_s_per_game_hour", " s")
        row("connect, median", "connect_median_ms", " ms")
        row("connect, p99", "connect_p99_ms", " ms")
        if (v["ours", "failed"] + v["theirs", "failed"] + v["ours", "differ"] + v["theirs", "differ"] > 0) {
            print "some games failed or differ from headless: see above" > "/dev/stderr"; exit 1
        }
    }'
