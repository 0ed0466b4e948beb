#!/bin/bash
# Whole-process time and peak memory of "mezorin-cli open" on 100-megapixel
# scans (a grey PNG, a colour PNG, a tiled GeoTIFF), for one build or, given a
# second one (e.g. configured with -DMEZORIN_GDAL=OFF, reading through Qt), for
# both. The grid of a 10000 x 10000 scan takes 100 MB.
#   bash bench/image_open_memory.sh BUILD [OTHER_BUILD]
set -euo pipefail
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bin/bench_image_open" --make-scans "$dir"
for b in "$@"; do
    for f in mezorin-bench-scan-grey.png mezorin-bench-scan-rgb.png mezorin-bench-scan-grey-tiled.tif; do
        [ -f "$dir/$f" ] || continue
        /usr/bin/time -f "$b $f: %e s wall, %U s user, peak %M KB" "$b/bin/mezorin-cli" open "$dir/$f" 2>&1 >/dev/null | tail -1 || true
    done
done
