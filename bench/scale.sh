#!/bin/bash
# The whole pipeline (open, vectorize, join, save) on the largest rasters, as
# whole processes: wall time, processor time (user + system) and peak resident
# memory (/usr/bin/time).
#   1. a generated 20000 x 28000 contour sheet (an A0 sheet at 600 dpi);
#   2. a raster of 46341 x 46340 = 2147441940 pixels, just under the format's
#      limit of 2147483647, empty but for a 2000 x 2000 patch of contours,
#      also with complete (which keeps a copy of the raster's ink);
#   3. (open and vectorize, then with complete) the one shape with exactly
#      2147483647 pixels, a single row (2147483647 is prime);
#   4. (open and vectorize) a raster of 8 rows and 268435455 columns, short
#      enough that every column shares its words with its neighbours and the
#      seed scan keeps a group a column.
# The rasters are generated into a temporary folder (TMPDIR) and removed.
#
#   bench/scale.sh [BUILD_DIR]      (default build: mezorin-cli and bench_vectorize)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/mezorin-cli
bench=$build/bin/bench_vectorize
for p in "$cli" "$bench"; do [ -x "$p" ] || { echo "missing $p" >&2; exit 1; }; done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian package time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # run LABEL PIXELS COMMAND...: one line with time, peak memory and bytes per pixel
    local label=$1 pixels=$2
    shift 2
    /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null
    read -r seconds user system kb <"$tmp/time"
    awk -v l="$label" -v s="$seconds" -v c="$(awk -v u="$user" -v y="$system" 'BEGIN { print u + y }')" \
        -v k="$kb" -v p="$pixels" \
        'BEGIN { printf "%-44s wall %6.2f s  processor %6.2f s  peak %6.0f MiB  %.3f bytes/pixel\n", l, s, c, k / 1024, k * 1024 / p }'
}

"$bench" --write-sheet "$tmp/sheet.bis" 20000 28000
run "sheet 20000 x 28000: open vectorize join save" 560000000 \
    "$cli" open "$tmp/sheet.bis" vectorize join save "$tmp/sheet.car"
echo "  lines: $((($(wc -l <"$tmp/sheet.car") - 1) / 2))"
rm -f "$tmp/sheet.bis"

"$bench" --write-sparse "$tmp/sparse.bis" 46341 46340
run "46341 x 46340, mostly empty: whole pipeline" 2147441940 \
    "$cli" open "$tmp/sparse.bis" vectorize join save "$tmp/sparse.car"
echo "  lines: $((($(wc -l <"$tmp/sparse.car") - 1) / 2))"
run "46341 x 46340, mostly empty: with complete" 2147441940 \
    "$cli" open "$tmp/sparse.bis" vectorize complete join save "$tmp/sparse.car"
echo "  lines: $((($(wc -l <"$tmp/sparse.car") - 1) / 2))"
rm -f "$tmp/sparse.bis"

"$bench" --write-sparse "$tmp/row.bis" 2147483647 1
run "2147483647 x 1: open vectorize" 2147483647 "$cli" open "$tmp/row.bis" vectorize
run "2147483647 x 1: open vectorize complete" 2147483647 "$cli" open "$tmp/row.bis" vectorize complete
rm -f "$tmp/row.bis"

"$bench" --write-sparse "$tmp/short.bis" 268435455 8
run "268435455 x 8: open vectorize" 2147483640 "$cli" open "$tmp/short.bis" vectorize
