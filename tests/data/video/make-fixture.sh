#!/usr/bin/env bash
# Makes code128.mp4 (640 × 360): two seconds of a Code 128 symbol ("ZEBRANT VIDEO 42")
# drawn by the project's own generator, on white, as H.264 in YUV 4:2:0; and
# twocodes.mp4, the same with a QR Code ("ZEBRANT QR 7") on the left and the
# Code 128 on the right.
#   tests/data/video/make-fixture.sh build/tools/zebrant/zebrant
set -euo pipefail
zebrant=${1:?usage: make-fixture.sh PATH_TO_ZEBRANT}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$zebrant" encode --type code128 --scale 2 -o "$work/code.png" "ZEBRANT VIDEO 42"
ffmpeg -loglevel error -y -f lavfi -i color=white:size=640x360:rate=10 -i "$work/code.png" \
    -filter_complex "[0][1]overlay=(W-w)/2:(H-h)/2" -t 2 \
    -c:v libx264 -preset veryslow -crf 18 -pix_fmt yuv420p -movflags +faststart "$here/code128.mp4"
"$zebrant" encode --type qr --scale 4 -o "$work/qr.png" "ZEBRANT QR 7"
ffmpeg -loglevel error -y -f lavfi -i color=white:size=640x360:rate=10 -i "$work/qr.png" -i "$work/code.png" \
    -filter_complex "[0][1]overlay=40:(H-h)/2[left];[left][2]overlay=W-w-24:(H-h)/2" -t 2 \
    -c:v libx264 -preset veryslow -crf 18 -pix_fmt yuv420p -movflags +faststart "$here/twocodes.mp4"
