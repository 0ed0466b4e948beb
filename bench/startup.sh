#!/bin/bash
# Start-up of mezorin-cli: the best wall time and the best processor time
# (user + system) of RUNS runs (default 20) of
#   mezorin-cli --help
#   mezorin-cli open SAMPLE.bis vectorize join save OUT.car   (a small raster)
#   mezorin-cli open SAMPLE.png vectorize join save OUT.car   (the same as an image: Qt is loaded)
#
#   bench/startup.sh [BUILD_DIR]     (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build}/bin/mezorin-cli
runs=${RUNS:-20}
[ -x "$cli" ] || { echo "missing $cli" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$runs" "$cli" "$root/samples/volcano_c10.bis" "$root/samples/volcano_c10.png" "$tmp" <<'PY'
import resource, subprocess, sys, time
runs, cli, bis, png, tmp = int(sys.argv[1]), *sys.argv[2:]
def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
def best(label, args):
    wall = proc = None
    for _ in range(runs):
        c, t = cpu(), time.perf_counter()
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        t, c = time.perf_counter() - t, cpu() - c
        wall = t if wall is None else min(wall, t)
        proc = c if proc is None else min(proc, c)
    print(f"{label:44s} wall {wall * 1000:6.1f} ms   processor {proc * 1000:6.1f} ms")
best("mezorin-cli --help", [cli, "--help"])
best("open volcano_c10.bis vectorize join save", [cli, "open", bis, "vectorize", "join", "save", tmp + "/a.car"])
best("open volcano_c10.png vectorize join save", [cli, "open", png, "vectorize", "join", "save", tmp + "/b.car"])
best("/bin/true (process start-up of this machine)", ["/bin/true"])
PY
