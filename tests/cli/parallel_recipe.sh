#!/bin/bash
# The README's two GNU parallel recipes, run on this machine alone (-S :):
# every scan must come out exactly as a direct run of the same commands gives it.
#   parallel_recipe.sh MEZORIN_CLI SAMPLES_DIR
set -euo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
samples=$(cd "$2" && pwd)
command -v parallel >/dev/null || { echo "GNU parallel is not installed (Debian package parallel)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH=$(dirname "$cli"):$PATH

mkdir -p scans/a scans/b expected
cp "$samples"/*.png scans/a/
for f in scans/a/*.png; do cp "$f" "scans/b/copy_$(basename "$f")"; done
count=$(find scans -name '*.png' | wc -l)
[ "$count" -ge 2 ] || { echo "no sample images in $samples" >&2; exit 1; }
for f in $(find scans -name '*.png'); do
    name=$(basename "$f" .png)
    mezorin-cli open "$f" vectorize join save "expected/$name.car" export "expected/$name.csv" >/dev/null
done

same() {  # same FOLDER EXT...: every expected file of these kinds is in FOLDER, byte for byte
    local folder=$1 ext f
    shift
    for ext in "$@"; do
        for f in expected/*."$ext"; do
            cmp "$f" "$folder/$(basename "$f")" || { echo "$folder/$(basename "$f") differs or is missing" >&2; exit 1; }
        done
    done
}

# Shared folder, 20 files per call.
mkdir -p shared
(cd shared && find ../scans -name '*.png' | parallel -S : -j1 -N 20 \
    mezorin-cli --batch out vectorize join save '{name}.car' export '{name}.csv' --)
same shared/out car kon csv

# Each file sent over and the results fetched back.
mkdir -p sent
cp -r scans sent/
(cd sent && find scans -name '*.png' | parallel -S : --transfer --cleanup \
    --return 'out/{/.}.car' --return 'out/{/.}.kon' \
    mezorin-cli --batch out --jobs 1 vectorize join save '{name}.car' -- {} 2>/dev/null)
same sent/out car kon
echo "both recipes: $count files as a direct run gives them"
