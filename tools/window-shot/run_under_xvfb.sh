#!/bin/sh
# Shoots the main window, its dialogs and popups from the screen of a virtual
# X display with a tray host, the way a user's desktop shows it (the output
# page also while the output is live), and checks that vantrel itself opens at
# 860 x 720. Every picture is the X server's pixels of a window; window-shot
# fails when a window does not show on the screen as it painted itself.
# (Do not judge the screen by `xwd -root`: with a Qt program's windows on it,
# xwd takes its multi-visual path and writes black where a dialog is.)
#
#   tools/window-shot/run_under_xvfb.sh [BUILD_DIR] [OUT_DIR]
#
# Needs the Debian packages xvfb, trayer, x11-utils and x11-apps (scripts/deps.txt).
set -eu
build=${1:-build}
out=${2:-/tmp/window-shots}
display=:${WINDOW_SHOT_DISPLAY:-97}

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tray=
vantrel=
scratch=$(mktemp -d)
cleanup() {
    [ -n "$vantrel" ] && kill "$vantrel" 2>/dev/null || true
    [ -n "$tray" ] && kill "$tray" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
tray=$!

"$build/bin/window-shot" --out "$out"
# The update dialog with a real offer from a loopback update server.
"$build/bin/window-shot" --update-offer --out "$out"

# The output page while the output runs and a reader takes frames, against the stand-ins.
if ! "$build/bin/vantrel-output-demo" --folder "$scratch/live" --window-shot "$out" >"$scratch/live.log" 2>&1; then
    cat "$scratch/live.log" >&2
    exit 1
fi

# vantrel itself, in its own per-user folder, measured from the outside.
VANTREL_LOCAL_APPDATA=$scratch/local VANTREL_ROAMING_APPDATA=$scratch/roaming VANTREL_REGISTRY_DIR=$scratch/registry \
VANTREL_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config VANTREL_OBJECT_NAMESPACE=window-shot-$$ \
    "$build/bin/vantrel" &
vantrel=$!
geometry=
for _ in $(seq 100); do
    # The tray icon's window carries the same name: take the largest that is no icon.
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Vantrel":/ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) {
            split($i, g, /[x+]/); if (g[1] >= 100 && g[1] * g[2] > best) { best = g[1] * g[2]; size = g[1] "x" g[2]; id = $1 } } }
        END { if (id) print size, id }')
    [ -n "$geometry" ] && break
    sleep 0.1
done
window=${geometry#* }
geometry=${geometry% *}
echo "vantrel window: ${geometry:-not found}"
[ "$geometry" = "860x720" ]
# The window as the desktop shows it, beside the one vantrel.exe shows under
# Wine (window_vantrel-wine.png, from the Windows lane).
sleep 1
xwd -id "$window" -silent >"$scratch/vantrel.xwd"
python3 "$(dirname "$0")/xwd_to_png.py" "$scratch/vantrel.xwd" "$out/window_vantrel-linux.png"
