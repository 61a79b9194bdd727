#!/bin/sh
# Solo trend-follower games a second on one core, side by side.
#
#   bench/sim_speed.sh SIM [OTHER_SIM] [RUNS]
#   bench/sim_speed.sh SIM --against REV [RUNS]
#
# Runs `SIM --games 2000 --seed 1 --lineup trend` RUNS times (default 7),
# alternating with OTHER_SIM when given, so that both see the same machine
# load, and prints the best and the median games/s of each and their ratio.
# --against REV builds the simulator of git revision REV (Release) in a
# temporary worktree and compares with that.
set -eu

usage() {
    echo "usage: $0 SIM [OTHER_SIM | --against REV] [RUNS]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
sim=$1
shift
other=
if [ $# -ge 2 ] && [ "$1" = --against ]; then
    rev=$2
    shift 2
    tmp=$(mktemp -d)
    trap 'git worktree remove --force "$tmp/src" >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
    git worktree add --detach "$tmp/src" "$rev" >/dev/null
    cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$tmp/build" --target quandril-sim >/dev/null
    other=$tmp/build/quandril-sim
elif [ $# -ge 1 ] && [ -x "$1" ]; then
    other=$1
    shift
fi
runs=${1:-7}

# The games/s figure the simulator prints on stderr.
rate() {
    "$1" --games 2000 --seed 1 --lineup trend 2>&1 >/dev/null | sed -n 's/.*: \([0-9]*\) games\/s.*/\1/p'
}

a=
b=
i=0
while [ "$i" -lt "$runs" ]; do
    a="$a $(rate "$sim")"
    [ -z "$other" ] || b="$b $(rate "$other")"
    i=$((i + 1))
done

summary() {
    echo "$2" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk -v name="$1" '
        { v[NR] = $1 }
        END { printf "%-40s best %6d  median %6d games/s\n", name, v[NR], v[int((NR + 1) / 2)] }'
}

summary "$sim" "$a"
if [ -n "$other" ]; then
    summary "${rev:-$other}" "$b"
    best() { echo "$1" | tr ' ' '\n' | sed '/^$/d' | sort -n | tail -1; }
    awk -v x="$(best "$a")" -v y="$(best "$b")" 'BEGIN { printf "ratio of the best runs: %.2fx\n", x / y }'
fi
