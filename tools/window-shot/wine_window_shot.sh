#!/bin/sh
# window-shot.exe under Wine, on the X display of the caller (the Windows
# lane's virtual one): the pages and dialogs that run_under_xvfb.sh shoots on
# Linux, drawn by the Windows build, as OUT_DIR/window_<page>-wine.png beside
# Linux's window_<page>-dark.png, each taken from the screen (the windows'
# device contexts; the system's folder dialog from the desktop around the
# window). Says which of Linux's pictures have no Wine counterpart, and why.
#
#   tools/window-shot/wine_window_shot.sh WINDOWS_BUILD_DIR [OUT_DIR]
#
# Needs WINEPREFIX set to a prepared prefix.
set -eu
build=$1
out=${2:-/tmp/window-shots}
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Wine shows the host's root folder as drive Z:. Output goes through files:
# Wine's desktop process would hold a pipe open after the program ends.
status=0
wine "$build/bin/window-shot.exe" --out "Z:$(cd "$out" && pwd)" --suffix wine >"$scratch/shot.log" 2>&1 || status=$?
tr -d '\r' <"$scratch/shot.log" | sed 's/^/window-shot under Wine: /'
if [ "$status" -ne 0 ]; then
    echo "window-shot.exe under Wine exited $status" >&2
    exit 1
fi

echo "left out under Wine:"
echo "  window_output-live: the live output page runs against the Linux stand-ins of the output chain (vantrel-output-demo)"
echo "  window_update-offer, window_update-offer-media, window_update-video-*, window_update-download-*: the offer comes over HTTPS from the test's own server, and TLS fails inside Wine's Schannel (tests/wine_skips.txt)"
for picture in output local-4k recording settings tray-menu exit-dialog naming-dialog naming-editor \
    update-held-download-before update-held-download-after \
    naming-editor-drag naming-editor-error confirm-4k-enable confirm-4k-restore recording-notes folder-picker \
    combo-popup output-keyboard-started output-keyboard-stopped; do
    [ -f "$out/window_$picture-wine.png" ] || echo "  window_$picture: window-shot.exe wrote no picture of it"
done
