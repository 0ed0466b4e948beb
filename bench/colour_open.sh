#!/bin/bash
# Opening and classifying a 65-megapixel colour JPEG against libjpeg-turbo's
# own decoder: topo_volcano.jpg tiled 4 x 4 (9600 x 6800) is made in a
# temporary folder, then, in turns, `djpeg` decodes it to nothing and
# `mezorin-cli --ink-colour '#9e5c29' --scale 1 open` opens it (decode,
# colour classes, membership, the raster), ROUNDS times each; prints every
# run's wall and user time and peak memory, the medians and their ratio, and
# the peak memory beyond the raster (65280000 bits, 7969 KB).
# Then the whole job on topo_volcano.jpg itself (working scale chosen).
#   bash bench/colour_open.sh BUILD [ROUNDS]
# Needs djpeg and cjpeg (libjpeg-turbo-progs) and Debian's python3-numpy.
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
sheet=$here/tests/data/topo_volcano.jpg
dir=$(mktemp -d /tmp/mezorin-colour-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
djpeg -ppm "$sheet" >"$dir/one.ppm"
/usr/bin/python3 - "$dir/one.ppm" "$dir/tiled.ppm" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
image = np.frombuffer(pixels, dtype=np.uint8).reshape(h, w, 3)
tiled = np.tile(image, (4, 4, 1))
with open(sys.argv[2], 'wb') as out:
    out.write(b'P6\n%d %d\n255\n' % (tiled.shape[1], tiled.shape[0]))
    out.write(tiled.tobytes())
PY
cjpeg -quality 90 "$dir/tiled.ppm" >"$dir/topo_volcano_4x4.jpg"
rm "$dir/one.ppm" "$dir/tiled.ppm"
big=$dir/topo_volcano_4x4.jpg
echo "$(basename "$big"): $(stat -c %s "$big") bytes, 9600 x 6800"

measure() {  # label command...: prints "label wall user peakKB"
    local label=$1
    shift
    /usr/bin/time -f "$label %e %U %M" "$@" 2>&1 >/dev/null | tail -1
}
: >"$dir/runs"
for i in $(seq "$rounds"); do
    measure djpeg djpeg -outfile /dev/null "$big" | tee -a "$dir/runs"
    measure mezorin "$build/bin/mezorin-cli" -q --ink-colour '#9e5c29' --scale 1 open "$big" | tee -a "$dir/runs"
done
/usr/bin/python3 - "$dir/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    label, wall, user, peak = line.split()
    runs.setdefault(label, []).append((float(wall), float(user), int(peak)))
d = statistics.median(r[0] for r in runs['djpeg'])
m = statistics.median(r[0] for r in runs['mezorin'])
peak = max(r[2] for r in runs['mezorin'])
print(f"median wall: djpeg {d:.2f} s, mezorin-cli open {m:.2f} s, ratio {m / d:.2f}")
print(f"mezorin-cli peak {peak} KB = raster 7969 KB + {(peak - 7969) / 1024:.1f} MB")
PY

echo "whole job on $(basename "$sheet"):"
/usr/bin/time -f "%e s wall, %U s user, peak %M KB" "$build/bin/mezorin-cli" --ink-colour '#9e5c29' "$sheet" "$dir/topo.gpkg"
