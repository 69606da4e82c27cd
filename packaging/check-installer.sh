#!/usr/bin/env bash
# Checks the Windows installer under Wine, in a private prefix: a silent install puts Pondwick.exe, the
# uninstaller, the Start-menu entry and the uninstall entry in place; with --run the installed program is
# started and its window "Brisleaf" must appear; a silent uninstall then removes all of it.
# Usage: check-installer.sh SETUP.exe PONDWICK.exe WORKDIR [--run]
set -euo pipefail
setup=$(realpath "$1")
exe=$(realpath "$2")
work=$3
run=${4:-}

# Wine's windows need a display, even the installer's hidden ones: a virtual one unless there is one.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

fail() {
    echo "check-installer: $*" >&2
    exit 1
}
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w

instdir="$WINEPREFIX/drive_c/Program Files/Pondwick"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Brisleaf.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pondwick'

echo "-- silent install"
wine "$setup" /S
wineserver -w
cmp "$exe" "$instdir/Pondwick.exe" || fail "Pondwick.exe not installed"
test -f "$instdir/Uninstall.exe" || fail "no uninstaller"
test -f "$link" || fail "no Start-menu entry"
wine reg query "$key" /v DisplayVersion | grep -q '1\.0\.0\.1' || fail "no uninstall entry"

if [ "$run" = --run ]; then
    echo "-- the installed Pondwick.exe"
    wine "C:\\Program Files\\Pondwick\\Pondwick.exe" >/dev/null 2>&1 &
    if ! timeout 60 xdotool search --sync --name '^Brisleaf$' >/dev/null; then
        fail "the installed Pondwick.exe showed no window Brisleaf"
    fi
    wineserver -k
    wait || true
fi

echo "-- silent uninstall"
wine "$instdir/Uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once; the server knows when it ends.
wineserver -w
for gone in "$instdir/Pondwick.exe" "$instdir/Uninstall.exe" "$instdir" "$link"; do
    [ ! -e "$gone" ] || fail "left after uninstalling: $gone"
done
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is left"
fi
echo "check-installer: all good"
