#!/bin/sh
# Regenerates the short H.264 MP4 that the update dialog's video tests play:
# two seconds of a test pattern at 160 x 90. Needs gstreamer1.0-tools and
# gstreamer1.0-plugins-ugly (x264enc); the result is committed, so the build
# and the tests do not need them.
set -eu
out=${1:-"$(dirname "$0")/../../tests/app/updates/dialog/sample_video.mp4"}
gst-launch-1.0 -q videotestsrc num-buffers=30 pattern=ball \
  ! video/x-raw,width=160,height=90,framerate=15/1 \
  ! x264enc speed-preset=veryslow bitrate=40 key-int-max=30 \
  ! video/x-h264,profile=high ! mp4mux ! filesink location="$out"
