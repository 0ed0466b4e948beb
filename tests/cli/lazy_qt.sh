#!/bin/bash
# mezorin-cli loads Qt only for the commands that need it: a run on a
# selection file must not load any Qt library, and a run that renders the
# view must (which also shows that the check sees the loading at all). Images
# that GDAL reads need no Qt either.
#   lazy_qt.sh MEZORIN_CLI SAMPLES_DIR
set -euo pipefail
cli=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

loads_qt() {  # loads_qt ARGS...: whether the run loaded a Qt library
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$cli" "$@" >/dev/null
    grep -q 'file=libQt6' "$work"/ld.*
    local found=$?
    rm -f "$work"/ld.*
    return $found
}

if loads_qt open "$samples/volcano_c10.bis" vectorize join save "$work/a.car" export "$work/a.svg"; then
    echo "FAIL: a run on a selection file loaded Qt" >&2; exit 1
fi
if ! loads_qt open "$samples/volcano_c10.png" vectorize join save "$work/b.car" render "$work/b.png"; then
    echo "FAIL: a run that renders did not load Qt (or the check does not see it)" >&2; exit 1
fi
cmp "$work/a.car" "$work/b.car" || { echo "FAIL: the image and the selection file gave different lines" >&2; exit 1; }
