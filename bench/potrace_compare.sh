#!/bin/sh
# The whole pipeline of one raster side by side with Debian's potrace tracing
# the same raster, as whole processes, alternating in one run:
#   mezorin-cli open FILE.bis vectorize join save OUT.car
#   potrace -s -o OUT.svg FILE.pbm
# Each runs RUNS times (default 3); the best wall time, the best processor
# time (user + system) and the largest peak resident memory of each are
# printed, with the ratios.
#
#   bench/potrace_compare.sh [BUILD_DIR [FILE.bis]]
#
# BUILD_DIR defaults to build (a release build with mezorin-cli and
# bench_vectorize). Without FILE the generated 8000 x 6000 contour raster of
# bench_vectorize is used.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/mezorin-cli
bench=$build/bin/bench_vectorize
runs=${RUNS:-3}
[ -x "$cli" ] || { echo "missing $cli: build the target mezorin-cli" >&2; exit 1; }
command -v potrace >/dev/null || { echo "potrace is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (Debian package time)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ $# -ge 2 ]; then
    bis=$2
else
    [ -x "$bench" ] || { echo "missing $bench: build the target bench_vectorize" >&2; exit 1; }
    bis=$tmp/contours.bis
    "$bench" --write-bis "$bis"
fi
python3 "$root/bench/bis_to_pbm.py" "$bis" "$tmp/raster.pbm"

# measure NAME COMMAND...: appends "NAME seconds kilobytes" to the log
measure() {
    name=$1; shift
    /usr/bin/time -f "$name %e %U %S %M" -a -o "$tmp/log" "$@" >/dev/null
}
i=0
while [ $i -lt "$runs" ]; do
    measure mezorin "$cli" open "$bis" vectorize join save "$tmp/out.car"
    measure potrace potrace -s -o "$tmp/out.svg" "$tmp/raster.pbm"
    i=$((i + 1))
done
echo "raster: $bis ($(head -c 8 "$bis" | od -An -tu4 | awk '{print $2 " x " $1}'))"
python3 - "$tmp/log" <<'PY'
import sys
best = {}
for line in open(sys.argv[1]):
    name, s, user, system, kb = line.split()
    t, c, m = best.get(name, (1e9, 1e9, 0))
    best[name] = (min(t, float(s)), min(c, float(user) + float(system)), max(m, int(kb)))
(mt, mc, mm), (pt, pc, pm) = best["mezorin"], best["potrace"]
print(f"mezorin-cli open vectorize join save: wall {mt:.2f} s, processor {mc:.2f} s, peak {mm / 1024:.0f} MiB")
print(f"potrace -s:                            wall {pt:.2f} s, processor {pc:.2f} s, peak {pm / 1024:.0f} MiB")
print(f"mezorin / potrace: wall {mt / pt:.3f}, processor {mc / pc:.3f}, memory {mm / pm:.3f}")
PY
