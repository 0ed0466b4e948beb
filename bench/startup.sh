#!/bin/bash
# Start-up of mezorin-cli, timed by hyperfine (mean ± deviation, and the best
# run) over RUNS runs (default 30) after 3 warm-up runs:
#   mezorin-cli --help                                        (loads neither Qt nor GDAL)
#   mezorin-cli open SAMPLE.bis vectorize join save OUT.car   (a small raster: neither)
#   mezorin-cli open SAMPLE.png vectorize join save OUT.car   (the same as an image: GDAL)
#   mezorin-cli open SAMPLE.bis render OUT.png                (the view: Qt)
#   /bin/true                                                 (process start-up of this machine)
#
#   bench/startup.sh [BUILD_DIR]     (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build}/bin/mezorin-cli
runs=${RUNS:-30}
[ -x "$cli" ] || { echo "missing $cli" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bis=$root/samples/volcano_c10.bis
png=$root/samples/volcano_c10.png
hyperfine -N --warmup 3 --runs "$runs" --export-json "$tmp/times.json" --style none \
    -n "mezorin-cli --help" "$cli --help" \
    -n "open volcano_c10.bis vectorize join save" "$cli open $bis vectorize join save $tmp/a.car" \
    -n "open volcano_c10.png vectorize join save" "$cli open $png vectorize join save $tmp/b.car" \
    -n "open volcano_c10.bis render" "$cli open $bis render $tmp/c.png" \
    -n "/bin/true" "/bin/true" >/dev/null
python3 - "$tmp/times.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:44s} mean {r['mean'] * 1000:6.1f} ms ± {r['stddev'] * 1000:4.1f}   best {r['min'] * 1000:6.1f} ms"
          f"   processor {(r['user'] + r['system']) * 1000:6.1f} ms")
PY
