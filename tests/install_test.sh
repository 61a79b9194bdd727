#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every file lands
# in its usual place, and starts the installed game in a real terminal
# (tmux) from an empty directory: it must find its reference data under the
# prefix and reach the continuation question of the news screen.
# Usage: install_test.sh BUILD_DIR CMAKE
set -u
build=$1
cmake=${2:-cmake}

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
session="quandril-install-$$"
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "cmake --install failed"
}

for f in bin/quandril share/quandril/QUANDAT1.DAT share/man/man6/quandril.6 share/doc/quandril/investors-guide.md \
    share/doc/quandril/LICENSE share/doc/quandril/NEWS share/applications/quandril.desktop \
    share/metainfo/org.quandril.Quandril.metainfo.xml share/icons/hicolor/scalable/apps/quandril.svg \
    share/icons/hicolor/48x48/apps/quandril.png; do
    [ -s "$prefix/$f" ] || fail "$f was not installed"
done
# The desktop's files are the package's own.
cmp -s "$prefix/share/applications/quandril.desktop" "$(dirname "$0")/../packaging/quandril.desktop" ||
    fail "the installed .desktop file is not the package's"
# The man page names the files where this install put them, not where the
# build was configured to put them.
sed -n '/^\.SH FILES/,/^\.SH SEE/p' "$prefix/share/man/man6/quandril.6" >"$work/files-section"
grep -qF "$prefix/share/quandril/QUANDAT1.DAT" "$work/files-section" ||
    fail "the man page's FILES do not name the data under $prefix: $(cat "$work/files-section")"
grep -qF "$prefix/share/doc/quandril/investors-guide.md" "$work/files-section" ||
    fail "the man page's FILES do not name the guide under $prefix"
grep -q "/usr/local" "$prefix/share/man/man6/quandril.6" && fail "the man page still names /usr/local"
grep -qF "$prefix/share/man/man6/quandril.6" "$build/install_manifest.txt" ||
    fail "the man page is not in the install manifest"
[ -x "$prefix/bin/quandril" ] || fail "bin/quandril is not executable"
cmp -s "$prefix/share/quandril/QUANDAT1.DAT" "$(dirname "$0")/../data/QUANDAT1.DAT" ||
    fail "the installed QUANDAT1.DAT is not the shipped one"

"$prefix/bin/quandril" --help >"$work/help.txt" 2>&1 || fail "--help failed"
grep -q "investors guide" "$work/help.txt" || fail "--help does not point to the investors guide"
grep -q "quandril(6)" "$work/help.txt" || fail "--help does not point to the man page"

# An empty working directory: no data file, no saved game.
empty="$work/empty"
mkdir "$empty"
tmux new-session -d -s "$session" -x 40 -y 25 -c "$empty" \
    "'$prefix/bin/quandril' --mute; echo EXITED \$?; sleep 30"

screen() { tmux capture-pane -p -t "$session"; }
wait_for() {
    for _ in $(seq 1 100); do
        if screen | grep -q -- "$1"; then return 0; fi
        sleep 0.1
    done
    echo "--- screen:"
    screen
    fail "timed out waiting for: $1"
}

wait_for "COLOR MONITOR"
tmux send-keys -t "$session" n
wait_for "saved game"
screen | grep -q "Q U A N D R I L" || fail "the news screen did not come up"
if screen | grep -q "EXITED"; then screen; fail "the game ended at start-up"; fi
[ -z "$(ls -A "$empty")" ] || fail "the game wrote into the working directory: $(ls -A "$empty")"
echo "PASS: installed game started from an empty directory"
