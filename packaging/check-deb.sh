#!/usr/bin/env bash
# Checks the Debian package on this machine: lintian, the desktop entry, the AppStream data, the systemd units,
# then installs it, runs the installed program (its options, its window on a virtual display), purges it and
# checks that nothing of it is left but the netdev group, which Debian keeps. Needs root (or sudo).
# Usage: check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

work=$(mktemp -d)
cleanup() {
    if [ -x /usr/bin/pondwick-sim ]; then
        for dir in "$work/sim" "$work/unchosen-sim"; do
            PONDWICK_SIM_DIR="$dir" /usr/bin/pondwick-sim stop >/dev/null 2>&1 || true
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "check-deb: $*" >&2
    exit 1
}

echo "-- lintian"
# Every tag is shown; errors and warnings fail. Deliberate ones carry an override with its reason.
lintian --info --display-info --fail-on error,warning "$deb"

echo "-- desktop entry, AppStream data, units"
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/pondwick.desktop"
appstreamcli validate --no-net --explain "$work"/tree/usr/share/metainfo/*.metainfo.xml
for size in 16 24 32 48 64 256; do
    test -s "$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/pondwick.png" || fail "no ${size}px icon"
done
units=("$work"/tree/lib/systemd/system/pondwick-hostd.*)
if [ -e "${units[0]}" ]; then
    # Checked where they will be, against the files they name: after the installation below.
    has_units=yes
else
    # No service in this build: the units are checked against a stand-in program in a copy.
    has_units=no
    echo "check-deb: this package has no pondwick-hostd; checking the units with a stand-in for it"
    mkdir -p "$work/units"
    cp "$here/systemd/pondwick-hostd.socket" "$work/units/"
    sed -E 's#^(ExecStart|ExecStopPost)=.*#\1=/bin/true#' "$here/systemd/pondwick-hostd.service" \
        >"$work/units/pondwick-hostd.service"
    systemd-analyze verify --man=no "$work/units/pondwick-hostd.socket" "$work/units/pondwick-hostd.service"
fi

echo "-- install"
if dpkg-query -W -f='${Status}' pondwick 2>/dev/null | grep -q installed; then
    "${sudo[@]}" dpkg --purge pondwick >/dev/null
fi
# The network as it is, to see that installing changes none of it.
network_state() {
    ip -o link show | sed 's/ qlen [0-9]*//'
    ip -o addr show
    cat /proc/sys/net/ipv4/ip_forward
    if command -v nft >/dev/null; then "${sudo[@]}" nft list tables; fi
}
network_state >"$work/network.before"
"${sudo[@]}" dpkg -i "$deb" >/dev/null
network_state >"$work/network.after"
diff -u "$work/network.before" "$work/network.after" || fail "installing changed the network"
dpkg -L pondwick | sort >"$work/files"

# Our arp and netsh live only in the program's own folder, never on anyone's search path.
if grep -E '/(usr/)?s?bin/(arp|netsh)$' "$work/files"; then
    fail "the package puts arp or netsh on the search path"
fi
# No path of the build tree is compiled into what is installed: the programs find their tools and services
# beside themselves, or not at all.
build_tree="$(cd "$here/.." && pwd)/build/"
while read -r file; do
    if [[ $file == /usr/libexec/* ]] && [ -f "$file" ] && grep -q -F "$build_tree" "$file"; then
        fail "$file holds a path of the build tree"
    fi
done <"$work/files"
if [ "$has_units" = yes ]; then
    systemd-analyze verify /lib/systemd/system/pondwick-hostd.socket /lib/systemd/system/pondwick-hostd.service
    # The sandbox as shipped: systemd's rating of it, 4.0 or lower (tests/linux/unit.sh checks the build's).
    systemd-analyze security --offline=true --threshold=40 /lib/systemd/system/pondwick-hostd.service >"$work/exposure" ||
        { cat "$work/exposure" >&2; fail "the service's unit is rated above 4.0"; }
    getent group netdev >/dev/null || fail "no netdev group after installing"
    # The administrator's command: found on root's search path (sudo's too), and it is the service. An
    # unknown option stops it before it touches anything.
    [ "$(PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v pondwick-hostd)" = /usr/sbin/pondwick-hostd ] ||
        fail "pondwick-hostd is not on root's search path"
    [ "$(readlink -f /usr/sbin/pondwick-hostd)" = "$(readlink -f /usr/libexec/pondwick/pondwick-hostd)" ] ||
        fail "/usr/sbin/pondwick-hostd is not the service"
    status=0
    /usr/sbin/pondwick-hostd --no-such-option 2>"$work/hostd-usage" || status=$?
    [ "$status" -eq 2 ] && grep -q 'usage: pondwick-hostd' "$work/hostd-usage" ||
        fail "pondwick-hostd --no-such-option: exit $status, $(cat "$work/hostd-usage")"
fi

echo "-- the installed program"
[ "$(pondwick --version)" = "pondwick 1.0.0.1" ] || fail "pondwick --version: $(pondwick --version)"
pondwick --help | grep -q '^Usage: pondwick' || fail "pondwick --help"
status=0
pondwick --no-such-option 2>"$work/usage" || status=$?
[ "$status" -eq 2 ] && grep -q '^Usage: pondwick' "$work/usage" || fail "an unknown option: exit $status"
man -l /usr/share/man/man1/pondwick.1.gz >/dev/null

# Nothing names a machine, so the installed program is this computer's, through pondwick-hostd: its tools
# pass by a simulated service that runs and fail on the service's socket (here one that is not there), where
# a build tree's would use the simulated one. Only the program's own environment and config file are read.
unchosen=(env -u PONDWICK_ENVIRONMENT HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    PONDWICK_SIM_DIR="$work/unchosen-sim" PONDWICK_HOSTD_SOCKET="$work/no-hostd.sock")
mkdir -p "$work/home"
mkdir -m 700 "$work/unchosen-sim"
PONDWICK_SIM_DIR="$work/unchosen-sim" /usr/bin/pondwick-sim start >/dev/null
status=0
"${unchosen[@]}" /usr/libexec/pondwick/tools/netsh wlan set hostednetwork mode=allow 2>"$work/unchosen" ||
    status=$?
[ "$status" -ne 0 ] && grep -q 'not running and cannot be started' "$work/unchosen" ||
    fail "with nothing chosen, the installed tools did not look for pondwick-hostd: exit $status, $(cat "$work/unchosen")"
# environment=sim in the config file is the other way back to the simulated machine.
mkdir -p "$work/home/.config/pondwick"
echo environment=sim >"$work/home/.config/pondwick/pondwick.conf"
"${unchosen[@]}" /usr/libexec/pondwick/tools/netsh wlan set hostednetwork mode=allow >/dev/null ||
    fail "environment=sim did not choose the simulated machine"
PONDWICK_SIM_DIR="$work/unchosen-sim" /usr/bin/pondwick-sim stop >/dev/null

# The window on a virtual display, on a simulated machine of this check's own (--simulated): it must start
# the installed service (beside the program) and run the installed tools (first on its own search path).
export PONDWICK_SIM_DIR="$work/sim"
mkdir -m 700 "$PONDWICK_SIM_DIR"
(
    unset QT_QPA_PLATFORM PONDWICK_ENVIRONMENT
    cd /
    PONDWICK_EXIT_WHEN_SHOWN=1 PONDWICK_DEBUG=1 timeout 60 \
        xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/pondwick --simulated 2>"$work/window.log"
) || { cat "$work/window.log" >&2; fail "the installed window did not show"; }
service=$(pgrep -f -x "/usr/libexec/pondwick/pondwick-simd.*" | head -n 1 || true)
[ -n "$service" ] || { cat "$work/window.log" >&2; fail "the window did not start the installed simulated service"; }
/usr/bin/pondwick-sim status >/dev/null

echo "-- purge"
# The simulated service still runs: removing the package ends it.
"${sudo[@]}" dpkg --purge pondwick >/dev/null
if kill -0 "$service" 2>/dev/null; then
    fail "the simulated service outlived the package"
fi
left=()
while read -r file; do
    # Every file goes, and our own folders; folders that other packages share stay (a merged-/usr system's
    # /lib is a link to such a folder).
    if { [ -L "$file" ] && [ ! -d "$file" ]; } || [ -f "$file" ]; then
        left+=("$file")
    elif [ -d "$file" ] && [[ $file == */pondwick || $file == */pondwick/* ]]; then
        left+=("$file")
    fi
done <"$work/files"
for extra in /var/lib/pondwick /run/pondwick /etc/pondwick /etc/systemd/system/sockets.target.wants/pondwick-hostd.socket \
    /var/lib/systemd/deb-systemd-helper-enabled/pondwick-hostd.socket.dsh-also \
    /var/lib/systemd/deb-systemd-helper-masked/pondwick-hostd.socket; do
    [ -e "$extra" ] && left+=("$extra")
done
[ ${#left[@]} -eq 0 ] || fail "left after purging: ${left[*]}"
echo "check-deb: all good"
