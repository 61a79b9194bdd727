#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control fields
# and its file list (Debian's games layout), unpacks it and starts the
# packaged game in a real terminal (tmux) from an empty directory: it must
# find its reference data inside the unpacked tree and reach the news screen.
# Usage: package_test.sh BUILD_DIR CPACK
set -u
build=$1
cpack=${2:-cpack}

for tool in dpkg-deb "$cpack" tmux readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
socket="quandril-package-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Packed into a directory of its own, so that other runs cannot meet it.
(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "not exactly one package: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quandril ]] || fail "package name: $(field Package)"
[[ $(field Section) == games ]] || fail "section: $(field Section)"
[[ -n $(field Version) && -n $(field Maintainer) && -n $(field Description) ]] || fail "control fields missing"

# Every file in its place, and nothing else.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
usr/games/quandril
usr/share/applications/quandril.desktop
usr/share/doc/quandril/copyright
usr/share/doc/quandril/investors-guide.md
usr/share/games/quandril/QUANDAT1.DAT
usr/share/man/man6/quandril.6.gz
usr/share/metainfo/org.quandril.Quandril.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the games layout"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
[[ -x $root/usr/games/quandril ]] || fail "the binary is not executable"
# The system's C++ runtime, so that Debian's updates of it reach the game.
readelf -d "$root/usr/games/quandril" | grep -q 'NEEDED.*\[libstdc++\.so' ||
    fail "the packaged game carries its own C++ runtime: configure with -DQUANDRIL_STATIC_CXX_RUNTIME=OFF"
if [[ -n $(field Depends) ]]; then
    grep -q 'libstdc++6' <<<"$(field Depends)" || fail "the package does not depend on libstdc++6: $(field Depends)"
fi
cmp -s "$root/usr/share/games/quandril/QUANDAT1.DAT" "$(dirname "$0")/../data/QUANDAT1.DAT" ||
    fail "the packed QUANDAT1.DAT is not the shipped one"
grep -qx "Terminal=true" "$root/usr/share/applications/quandril.desktop" || fail "the .desktop file lacks Terminal=true"
grep -q "<project_license>MIT</project_license>" "$root/usr/share/metainfo/org.quandril.Quandril.metainfo.xml" ||
    fail "the metainfo does not name the licence"
grep -q "MIT\|Expat" "$root/usr/share/doc/quandril/copyright" || fail "the copyright file does not name the licence"

# The man page names the package's own paths and the version.
man=$(gzip -dc "$root/usr/share/man/man6/quandril.6.gz") || fail "the man page is not gzip"
grep -q '^\.TH QUANDRIL 6 .*"quandril '"$(field Version)"'"' <<<"$man" || fail "the man page's version"
grep -q "/usr/share/games/quandril/QUANDAT1.DAT" <<<"$man" || fail "the man page does not name the data's path"
grep -q "/usr/share/doc/quandril/investors-guide.md" <<<"$man" || fail "the man page does not name the guide's path"

# --help names the files where this unpacked tree has them.
"$root/usr/games/quandril" --help >"$work/help.txt" 2>&1 || fail "--help failed"
grep -qF "$root/usr/share/games/quandril/QUANDAT1.DAT" "$work/help.txt" || fail "--help: data path: $(cat "$work/help.txt")"
grep -qF "$root/usr/share/doc/quandril/investors-guide.md" "$work/help.txt" || fail "--help: guide path"

# From an empty working directory, in a real terminal.
empty="$work/empty"
mkdir "$empty"
tm new-session -d -s q -x 40 -y 25 -c "$empty" -e LANG=C.UTF-8 \
    "'$root/usr/games/quandril' --mute --mono; echo EXITED \$?; sleep 30" || fail "tmux would not start"
screen() { tm capture-pane -p -t q; }
for _ in $(seq 1 200); do
    screen | grep -q "saved game" && break
    sleep 0.1
done
screen | grep -q "saved game" || { screen; fail "the packaged game did not reach the continuation question"; }
screen | grep -q "Q U A N D R I L" || fail "the news screen did not come up"
screen | grep -q "EXITED" && { screen; fail "the packaged game ended at start-up"; }
[[ -z $(ls -A "$empty") ]] || fail "the game wrote into the working directory: $(ls -A "$empty")"
echo "PASS: the package has its files in the games layout and its game starts"
