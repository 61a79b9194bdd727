#!/usr/bin/env bash
# Builds the Debian packages from the build tree, checks their control
# fields and their file lists (Debian's games layout), unpacks them and
# starts the packaged game in a real terminal (tmux) from an empty
# directory: it must find its reference data inside the unpacked tree and
# reach the news screen. Where the server is built, its package too: the
# unpacked server, beside the unpacked game, opens a game for an OpenSSH
# client on a loopback port, which it can only do with the game's data; its
# systemd unit passes systemd-analyze verify and is rated 2.0 or lower by
# systemd-analyze security.
# Then builds the packages twice more from copies of the sources in two
# other directories, one after the other, as a release build with
# SOURCE_DATE_EPOCH set: the two must be the same to the byte, and lintian
# must find nothing in them (where lintian is installed).
# Usage: package_test.sh BUILD_DIR CPACK SOURCE_DIR CMAKE [HAVE_SERVER [HAVE_WEB_DOOR]]
# (HAVE_SERVER ON where the build has quandril-server, HAVE_WEB_DOOR where
# it has the browsers' door)
set -u
build=$1
cpack=${2:-cpack}
source_dir=${3:-$(dirname "$0")/..}
cmake=${4:-cmake}
case ${5:-OFF} in
    ON | on | TRUE | true | 1) server=ON ;;
    *) server=OFF ;;
esac
case ${6:-OFF} in
    ON | on | TRUE | true | 1) web_door=ON ;;
    *) web_door=OFF ;;
esac

for tool in dpkg-deb "$cpack" tmux readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
socket="quandril-package-$$"
server_pid=""
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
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
# The game's package, and the server's where it is built: nothing else.
(cd "$work/out" && ls -- *.deb 2>/dev/null | sed 's/_.*//') >"$work/packages"
{
    echo quandril
    [[ $server == ON ]] && echo quandril-server
} | sort >"$work/packages-expected"
diff -u "$work/packages-expected" <(sort "$work/packages") || fail "the packages made are not the expected ones"
deb=$(echo "$work"/out/quandril_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quandril ]] || fail "package name: $(field Package)"
[[ $(field Section) == games ]] || fail "section: $(field Section)"
[[ -n $(field Version) && -n $(field Maintainer) && -n $(field Description) ]] || fail "control fields missing"

# Every file in its place, and nothing else.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
cat >"$work/expected" <<'LIST'
usr/games/quandril
usr/share/applications/quandril.desktop
usr/share/doc/quandril/changelog.gz
usr/share/doc/quandril/copyright
usr/share/doc/quandril/investors-guide.md
usr/share/games/quandril/QUANDAT1.DAT
usr/share/icons/hicolor/48x48/apps/quandril.png
usr/share/icons/hicolor/scalable/apps/quandril.svg
usr/share/lintian/overrides/quandril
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
# The server's library is the server's alone.
grep -q libssh <<<"$(field Depends)" && fail "the game's package depends on libssh: $(field Depends)"
readelf -d "$root/usr/games/quandril" | grep -q 'NEEDED.*\[libssh' && fail "the packaged game links libssh"
cmp -s "$root/usr/share/games/quandril/QUANDAT1.DAT" "$(dirname "$0")/../data/QUANDAT1.DAT" ||
    fail "the packed QUANDAT1.DAT is not the shipped one"
grep -qx "Terminal=true" "$root/usr/share/applications/quandril.desktop" || fail "the .desktop file lacks Terminal=true"
grep -q "<project_license>MIT</project_license>" "$root/usr/share/metainfo/org.quandril.Quandril.metainfo.xml" ||
    fail "the metainfo does not name the licence"
grep -q "MIT\|Expat" "$root/usr/share/doc/quandril/copyright" || fail "the copyright file does not name the licence"
grep -qx "Icon=quandril" "$root/usr/share/applications/quandril.desktop" || fail "the .desktop file names no icon"
# The changelog is NEWS in Debian's form, its newest entry this version's.
changelog=$(gzip -dc "$root/usr/share/doc/quandril/changelog.gz") || fail "the changelog is not gzip"
[[ $(head -1 <<<"$changelog") == "quandril ($(field Version)) unstable; urgency=medium" ]] ||
    fail "the changelog's first line: $(head -1 <<<"$changelog")"
grep -q "^ -- $(field Maintainer)  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] 20[0-9][0-9] 00:00:00 +0000\$" <<<"$changelog" ||
    fail "the changelog is not signed by the maintainer with a date: $changelog"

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
tm kill-server >/dev/null 2>&1

# --- the server's package, unpacked beside the game's as dpkg installs them ---
server_checked=" (no server built)"
if [[ $server == ON ]]; then
    sdeb=$(echo "$work"/out/quandril-server_*.deb)
    sfield() { dpkg-deb -f "$sdeb" "$1"; }
    version=$(field Version)
    [[ $(sfield Package) == quandril-server ]] || fail "the server's package name: $(sfield Package)"
    [[ $(sfield Section) == games && $(sfield Version) == "$version" ]] ||
        fail "the server's section or version: $(sfield Section) $(sfield Version)"
    [[ -n $(sfield Maintainer) && -n $(sfield Description) ]] || fail "the server's control fields missing"
    sdepends=$(sfield Depends)
    # The data it reads is the game's package's, of this very version.
    grep -qF "quandril (= $version)" <<<"$sdepends" || fail "the server does not depend on quandril (= $version): $sdepends"
    if command -v dpkg-shlibdeps >/dev/null; then
        libs="libssh libc6 libstdc++6"
        [[ $web_door == ON ]] && libs+=" libwebsockets"
        for lib in $libs; do
            grep -q "\b$lib" <<<"$sdepends" || fail "the server's package does not depend on $lib: $sdepends"
        done
    fi
    [[ -z $(sfield Recommends) ]] || fail "the server recommends what the game plays sound with: $(sfield Recommends)"

    dpkg-deb --fsys-tarfile "$sdeb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/server-files"
    cat >"$work/server-expected" <<'LIST'
etc/default/quandril-server
usr/games/quandril-server
usr/lib/systemd/system/quandril-server.service
usr/share/doc/quandril-server/changelog.gz
usr/share/doc/quandril-server/copyright
usr/share/lintian/overrides/quandril-server
usr/share/man/man6/quandril-server.6.gz
LIST
    # The page the browsers' door serves, beside the game's data.
    if [[ $web_door == ON ]]; then
        printf 'usr/share/games/quandril/web/%s\n' host.js index.html net.js touch.js >>"$work/server-expected"
        sort -o "$work/server-expected" "$work/server-expected"
    fi
    diff -u "$work/server-expected" "$work/server-files" || fail "the server package's files differ from the games layout"

    dpkg-deb -x "$sdeb" "$root" || fail "dpkg-deb -x of the server failed"
    sbin="$root/usr/games/quandril-server"
    [[ -x $sbin ]] || fail "the server's binary is not executable"
    readelf -d "$sbin" | grep -q 'NEEDED.*\[libstdc++\.so' || fail "the packaged server carries its own C++ runtime"
    grep -q "MIT\|Expat" "$root/usr/share/doc/quandril-server/copyright" || fail "the server's copyright does not name the licence"
    schangelog=$(gzip -dc "$root/usr/share/doc/quandril-server/changelog.gz") || fail "the server's changelog is not gzip"
    [[ $schangelog == "$changelog" ]] || fail "the server's changelog is not the game's sources' own"
    sman=$(gzip -dc "$root/usr/share/man/man6/quandril-server.6.gz") || fail "the server's man page is not gzip"
    grep -q '^\.TH QUANDRIL-SERVER 6 .*"quandril '"$version"'"' <<<"$sman" || fail "the server's man page's version"

    # The service: its options a conffile of the host's, its unit enabled by
    # no script of the package, and systemd's own checks of it.
    [[ $(dpkg-deb -I "$sdeb" conffiles 2>/dev/null) == "/etc/default/quandril-server" ]] ||
        fail "/etc/default/quandril-server is not the package's one conffile: $(dpkg-deb -I "$sdeb" conffiles 2>&1)"
    dpkg-deb -e "$sdeb" "$work/server-control" || fail "dpkg-deb -e of the server failed"
    for script in postinst preinst prerm postrm; do
        [[ ! -e $work/server-control/$script ]] || fail "the server's package has a $script: it must not enable the service"
    done
    unit="$root/usr/lib/systemd/system/quandril-server.service"
    grep -qx 'ExecStart=/usr/games/quandril-server $QUANDRIL_SERVER_OPTIONS' "$unit" || fail "the unit's ExecStart"
    grep -qx 'EnvironmentFile=-/etc/default/quandril-server' "$unit" || fail "the unit does not read /etc/default/quandril-server"
    grep -qx 'QUANDRIL_SERVER_OPTIONS=""' "$root/etc/default/quandril-server" || fail "the default options"
    for setting in DynamicUser=yes StateDirectory=quandril-server NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
        PrivateTmp=yes PrivateDevices=yes MemoryDenyWriteExecute=yes SystemCallFilter=@system-service \
        CapabilityBoundingSet= 'RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX' LimitNOFILE=16384; do
        grep -qx -- "$setting" "$unit" || fail "the unit lacks $setting"
    done
    systemd_checked=" (systemd-analyze not installed)"
    if command -v systemd-analyze >/dev/null; then
        # The unit as packaged, its program the unpacked one (verify checks
        # that the program is there and executable).
        mkdir -p "$work/units"
        sed "s|^ExecStart=/usr/games/|ExecStart=$root/usr/games/|" "$unit" >"$work/units/quandril-server.service"
        systemd-analyze verify --man=no "$work/units/quandril-server.service" >"$work/verify.txt" 2>&1 ||
            { cat "$work/verify.txt"; fail "systemd-analyze verify finds fault with the unit"; }
        [[ ! -s $work/verify.txt ]] || { cat "$work/verify.txt"; fail "systemd-analyze verify has something to say"; }
        systemd-analyze security --offline=true --threshold=20 "$work/units/quandril-server.service" >"$work/security.txt" 2>&1 ||
            { cat "$work/security.txt"; fail "the unit's exposure is over 2.0"; }
        exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' "$work/security.txt")
        [[ -n $exposure ]] || { cat "$work/security.txt"; fail "systemd-analyze security gave no exposure level"; }
        systemd_checked=", its unit verified and rated $exposure"
    fi

    [[ $("$sbin" --version 2>&1) == "quandril-server $version" ]] || fail "the server's --version: $("$sbin" --version 2>&1)"
    "$sbin" --help >"$work/server-help.txt" 2>&1 || fail "the server's --help failed"
    grep -q -- "--listen ADDR:PORT" "$work/server-help.txt" || fail "the server's --help: $(cat "$work/server-help.txt")"

    # A game started: the server has read the game's reference data from
    # the unpacked game (without it the game stops before its first question).
    if command -v ssh >/dev/null; then
        slog="$work/server.log"
        XDG_DATA_HOME="$work/server-data" "$sbin" --allow-root --listen 127.0.0.1:0 --speed 0 2>"$slog" &
        server_pid=$!
        port=""
        for _ in $(seq 1 100); do
            port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$slog")
            [[ -n $port ]] && break
            sleep 0.1
        done
        [[ -n $port ]] || { cat "$slog"; fail "the packaged server did not listen"; }
        tm new-session -d -s s -x 40 -y 26 -e LANG=C.UTF-8 \
            "ssh -F /dev/null -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o PubkeyAuthentication=no \
                 -o LogLevel=ERROR -o ConnectTimeout=5 -p $port new@127.0.0.1; sleep 30" || fail "tmux would not start"
        client() { tm capture-pane -p -t s; }
        for _ in $(seq 1 100); do
            client | grep -q "GAME CODE:" && break
            sleep 0.1
        done
        client | grep -q "GAME CODE:" || { client; cat "$slog"; fail "the packaged server showed no lobby"; }
        tm send-keys -t s S
        for _ in $(seq 1 200); do
            client | grep -q "Input initials" && break
            grep -q "stopped:" "$slog" && break
            sleep 0.1
        done
        client | grep -q "Input initials" || { client; cat "$slog"; fail "the packaged server's game did not start"; }
        tm kill-server >/dev/null 2>&1
        kill "$server_pid"
        wait "$server_pid" 2>/dev/null
        server_pid=""
        server_checked=", its server runs a game$systemd_checked"
    else
        server_checked=", its server answers (no ssh to play a game with)$systemd_checked"
    fi
fi

# --- the same package from the same sources, wherever and whenever built ---
# The sources as the checkout has them (git's files, committed or not).
if ! command -v git >/dev/null || ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    echo "PASS: the package has its files in the games layout and its game starts$server_checked"
    echo "SKIP: the two builds compared need a git checkout of the sources"
    exit 0
fi
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# The maintainer comes from the packager (DEBFULLNAME and DEBEMAIL, else
# git's user); a machine that knows none gets one for this test.
if [[ -z ${DEBEMAIL:-} ]] && [[ -z $(git config user.email) ]]; then
    export DEBFULLNAME="Package Test" DEBEMAIL="package-test@example.org"
fi
build_copy() {
    local dir=$1
    mkdir -p "$dir/src"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
        tar -x -C "$dir/src" || fail "copying the sources to $dir"
    {
        "$cmake" -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DBUILD_TESTING=OFF -DQUANDRIL_BUILD_SIM=OFF -DQUANDRIL_BUILD_SERVER="$server" &&
            "$cmake" --build "$dir/build" -j 4 &&
            (cd "$dir/build" && "$cpack" -G DEB -B "$dir/out")
    } >"$dir.log" 2>&1 || {
        tail -30 "$dir.log"
        fail "the build in $dir failed"
    }
}
build_copy "$work/first"
sleep 1  # a second later, so that any time stamp taken from the clock differs
build_copy "$work/second-build-elsewhere"
first=()
for package in $(cat "$work/packages-expected"); do
    one=$(echo "$work"/first/out/"$package"_*.deb)
    other=$(echo "$work"/second-build-elsewhere/out/"$package"_*.deb)
    [[ -f $one && -f $other ]] || fail "a build made no $package package"
    if ! cmp "$one" "$other"; then
        command -v diffoscope >/dev/null && diffoscope --text - "$one" "$other" | head -60
        fail "two builds of the same sources made different $package packages"
    fi
    first+=("$one")
done

if command -v lintian >/dev/null; then
    # Every tag, to the pedantic and the informational ones; the package's
    # overrides (with their reasons) are the only ones kept quiet.
    lintian --pedantic --display-info --display-experimental "${first[@]}" >"$work/lintian.txt" 2>&1
    grep -v "running with root privileges" "$work/lintian.txt" >"$work/tags.txt"
    [[ ! -s $work/tags.txt ]] || { cat "$work/tags.txt"; fail "lintian has something to say"; }
    echo "PASS: the packages have their files in the games layout, the game starts$server_checked, two builds are the same, lintian is silent"
else
    echo "PASS: the packages have their files in the games layout, the game starts$server_checked, two builds are the same (lintian not installed)"
fi
