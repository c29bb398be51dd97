#!/bin/sh
# vantrel.exe under Wine, on the X display of the caller (the Windows lane's
# virtual one), in its own per-user folders: checks that it starts and shows
# its window, shoots the window into the screenshot set, and checks that a
# second start hands over to the first (which comes forward) and exits 0.
#
#   tools/window-shot/wine_vantrel.sh WINDOWS_BUILD_DIR [OUT_DIR]
#
# Needs WINEPREFIX set to a prepared prefix; xwd (x11-apps), xwininfo (x11-utils).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
out=${2:-/tmp/window-shots}
mkdir -p "$out"
scratch=$(mktemp -d)
first=
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Wine shows the host's root folder as drive Z:.
VANTREL_LOCAL_APPDATA=Z:$scratch/local VANTREL_ROAMING_APPDATA=Z:$scratch/roaming \
VANTREL_OBJECT_NAMESPACE=wine-shot-$$ VANTREL_TEST_ACTIVATION_MARKER=Z:$scratch/activated
export VANTREL_LOCAL_APPDATA VANTREL_ROAMING_APPDATA VANTREL_OBJECT_NAMESPACE VANTREL_TEST_ACTIVATION_MARKER
mkdir -p "$scratch/local" "$scratch/roaming"

wine "$build/bin/vantrel.exe" >"$scratch/first.log" 2>&1 &
first=$!
window=
size=
for _ in $(seq 600); do
    # The largest window named "Vantrel" that is no tray icon.
    set -- $(xwininfo -root -tree 2>/dev/null | awk '/"Vantrel":/ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) {
            split($i, g, /[x+]/); if (g[1] >= 100 && g[1] * g[2] > best) { best = g[1] * g[2]; id = $1; size = g[1] "x" g[2] } } }
        END { if (id) print id, size }')
    if [ $# -eq 2 ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        window=$1
        size=$2
        break
    fi
    if ! kill -0 "$first" 2>/dev/null; then
        echo "vantrel.exe under Wine ended before showing its window:" >&2
        cat "$scratch/first.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "vantrel.exe under Wine showed no window within a minute" >&2
    exit 1
fi
echo "vantrel.exe under Wine: window $size"
# Painted once it is viewable; the dump waits for the first frame to settle.
sleep 2
xwd -id "$window" -silent >"$scratch/window.xwd"
python3 "$here/xwd_to_png.py" "$scratch/window.xwd" "$out/window_vantrel-wine.png"
echo "vantrel.exe under Wine: $out/window_vantrel-wine.png"

# The second start: hands over and exits 0, and the first comes forward.
status=0
wine "$build/bin/vantrel.exe" >"$scratch/second.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "a second vantrel.exe exited $status instead of 0:" >&2
    cat "$scratch/second.log" >&2
    exit 1
fi
for _ in $(seq 300); do
    grep -q 'activated visible' "$scratch/activated" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q 'activated visible' "$scratch/activated" 2>/dev/null; then
    echo "the first vantrel.exe never heard the second start" >&2
    exit 1
fi
kill -0 "$first" || { echo "the first vantrel.exe ended on the second start" >&2; exit 1; }
echo "vantrel.exe under Wine: a second start handed over and exited 0"
