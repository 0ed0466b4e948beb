#!/bin/bash
# Batch throughput of the real mezorin-cli: the same files with --jobs 1 and
# --jobs 2 (or JOBS), best of RUNS runs each, and the speed-up.
#
#   bench/batch.sh [FILE...]
#
# Without files it uses the bundled samples (.bis and .png). Each file is
# copied COPIES times under distinct names (default 4). MEZORIN_CLI names the
# program (default build/bin/mezorin-cli).
# The commands are vectorize, join, save and the three exports, as far as this
# build has them; without vectorize the batch opens, renders and saves rasters.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${MEZORIN_CLI:-$here/build/bin/mezorin-cli}
runs=${RUNS:-3}
jobs=${JOBS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/in"
copies=${COPIES:-4}
if [ $# -eq 0 ]; then set -- "$here"/samples/*.bis "$here"/samples/*.png; fi
for f in "$@"; do
    base=$(basename "$f")
    for c in $(seq 1 $copies); do cp "$f" "$work/in/${c}_${base%.*}_${base##*.}.${base##*.}"; done
done
files=("$work"/in/*)

available() {  # available COMMAND...: runs them on the first file
    "$cli" open "${files[0]}" "$@" >/dev/null 2>&1
}
if available vectorize; then
    commands=(vectorize)
    if available vectorize join; then commands+=(join); fi
    commands+=(save '{name}.car' export '{name}.svg' export '{name}.dxf' export '{name}.geojson')
else
    echo "note: this build has no vectorize; measuring open, render and save-raster"
    commands=(render '{name}.png' save-raster '{name}.bis')
fi

best() {  # best JOBS: the shortest wall time of $runs runs, in seconds
    local best=
    for _ in $(seq 1 "$runs"); do
        rm -rf "$work/out"
        local start end
        start=$(date +%s.%N)
        if ! "$cli" --batch "$work/out" --jobs "$1" "${commands[@]}" -- "${files[@]}" >/dev/null; then
            echo "the batch failed" >&2
            exit 1
        fi
        end=$(date +%s.%N)
        best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
    done
    echo "$best"
}

echo "files: ${#files[@]}; commands: ${commands[*]}; cores: $(nproc); $(uptime | sed 's/.*load/load/')"
t1=$(best 1) || exit 1
tn=$(best "$jobs") || exit 1
awk -v a="$t1" -v b="$tn" -v j="$jobs" \
    'BEGIN { printf "--jobs 1: %.2f s   --jobs %s: %.2f s   speed-up %.2f x\n", a, j, b, a / b }'
echo "after: $(uptime | sed 's/.*load/load/')"
