#!/usr/bin/env bash
# Makes code128-yuv420p10.mp4 (640 × 360): two seconds of a Code 128 symbol
# ("ZEBRANT VIDEO 10") drawn by the project's own generator, on white, as
# H.264 High 10 in 10-bit YUV 4:2:0, which Qt's FFmpeg back end delivers as
# Format_YUV420P10 frames.
#   tests/scanner/data/make-fixture.sh build/tools/zebrant/zebrant
set -euo pipefail
zebrant=${1:?usage: make-fixture.sh PATH_TO_ZEBRANT}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$zebrant" encode --type code128 --scale 2 -o "$work/code.png" "ZEBRANT VIDEO 10"
ffmpeg -loglevel error -y -f lavfi -i color=white:size=640x360:rate=10 -i "$work/code.png" \
    -filter_complex "[0][1]overlay=(W-w)/2:(H-h)/2" -t 2 \
    -c:v libx264 -preset veryslow -crf 18 -pix_fmt yuv420p10le -movflags +faststart "$here/code128-yuv420p10.mp4"
