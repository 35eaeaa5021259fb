#!/usr/bin/env bash
# The held-out photo batch read by our scanner, the raw linked reader, zbarimg
# and `zebrant decode --all`: one table per code kind and one per angle.
#   bench/photo-comparison.sh BUILD_DIR [FOLDER [SEED]]
# The photos are written into FOLDER (default: a temporary folder, removed
# afterwards) with the slanted_photos benchmark of BUILD_DIR, unless FOLDER
# holds a batch already (so that both releases can read the same files); SEED
# chooses another batch than the held-out one. `--misses` in ZEBRANT_PHOTO_FLAGS lists
# the codes our scanner missed on standard error.
set -euo pipefail
build=${1:?usage: photo-comparison.sh BUILD_DIR [FOLDER [SEED]]}
photos=$build/bench/slanted_photos
zebrant=$build/tools/zebrant/zebrant
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=${2:-$work/photos}
[ -f "$folder/expected.tsv" ] || "$photos" write "$folder" ${3:+"$3"}

readers=()
# Each reader's findings as "photo<TAB>content" lines.
if command -v zbarimg >/dev/null 2>&1; then
    for file in "$folder"/*.png; do
        zbarimg --raw -q "$file" 2>/dev/null | sed "s|^|$(basename "$file")\t|" || true
    done >"$work/zbarimg.tsv"
    readers+=("zbarimg=$work/zbarimg.tsv")
else
    echo "photo-comparison: no zbarimg (scripts/install-deps.sh --bench installs zbar-tools)" >&2
fi
if [ -x "$zebrant" ]; then
    "$zebrant" decode --all --json "$folder"/*.png 2>/dev/null |
        python3 -c '
import json, os, sys
for line in sys.stdin:
    entry = json.loads(line)
    for barcode in entry.get("barcodes", []):
        if "text" in barcode:
            print(os.path.basename(entry["file"]) + "\t" + barcode["text"])
' >"$work/zebrant.tsv" || true
    readers+=("zebrant decode --all=$work/zebrant.tsv")
fi
# shellcheck disable=SC2086
"$photos" count "$folder" "${readers[@]}" ${ZEBRANT_PHOTO_FLAGS:-}
