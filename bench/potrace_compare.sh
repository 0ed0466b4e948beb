#!/bin/sh
# Times the whole vectorization of one raster side by side with Debian's
# potrace tracing the same raster to SVG, and prints the ratio.
#
#   bench/potrace_compare.sh [BUILD_DIR [FILE.bis]]
#
# BUILD_DIR defaults to build-rel (configure it with -DCMAKE_BUILD_TYPE=Release
# and build the target bench_vectorize). Without FILE the generated 8000 x 6000
# contour raster of bench_vectorize is used. Both sides are timed as whole
# processes, reading their input file included; each runs three times and the
# best run counts.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-rel}
bench=$build/bin/bench_vectorize
[ -x "$bench" ] || { echo "missing $bench: build the target bench_vectorize" >&2; exit 1; }
command -v potrace >/dev/null || { echo "potrace is not installed" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ $# -ge 2 ]; then
    bis=$2
else
    bis=$tmp/contours.bis
    "$bench" --write-bis "$bis"
fi
python3 "$root/bench/bis_to_pbm.py" "$bis" "$tmp/raster.pbm"

now() { date +%s.%N; }
best() {  # best of three runs of the command, in seconds
    b=""
    for _ in 1 2 3; do
        t0=$(now); "$@" >/dev/null; t1=$(now)
        b=$(python3 -c "import sys; t=$t1-$t0; b='$b'; print(t if b=='' else min(t, float(b)))")
    done
    echo "$b"
}

potrace_s=$(best potrace -s -o "$tmp/raster.svg" "$tmp/raster.pbm")
ours_s=$(best "$bench" --once "$bis")
"$bench" --once "$bis"
python3 - "$potrace_s" "$ours_s" <<'PY'
import sys
p, o = float(sys.argv[1]), float(sys.argv[2])
print(f"potrace -s (PBM -> SVG): {p:.3f} s")
print(f"mezorin (read .bis + vectorize): {o:.3f} s")
print(f"ratio potrace / mezorin: {p / o:.2f}")
PY
