#!/bin/bash
# mezorin-cli loads Qt and GDAL only for the commands that need them: --help
# and a run on a selection file load neither; an image GDAL reads loads GDAL
# and not Qt; a selection file with a world file beside it loads GDAL (for its
# georeference); a colour JPEG opened for its inks loads neither, but GDAL
# when a world file beside it may give its georeference; rendering the view
# loads Qt (which also shows that the check sees the loading at all).
#   lazy_loading.sh MEZORIN_CLI SAMPLES_DIR HAVE_QT HAVE_GDAL [COLOUR_JPEG]   (1 or 0 each)
set -euo pipefail
cli=$1
samples=$2
have_qt=${3:-1}
have_gdal=${4:-1}
colour_jpeg=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

loaded=""
run() {  # run ARGS...: sets $loaded to "qt", "gdal", "qt gdal" or ""
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$cli" "$@" >/dev/null
    loaded=""
    if grep -q 'file=libQt6' "$work"/ld.*; then loaded="qt"; fi
    if grep -q 'file=libgdal' "$work"/ld.*; then loaded="${loaded:+$loaded }gdal"; fi
    rm -f "$work"/ld.*
}
expect() {  # expect WHAT DESCRIPTION
    if [ "$loaded" != "$1" ]; then
        echo "FAIL: $2 loaded '${loaded}', expected '$1'" >&2
        exit 1
    fi
}

run --help
expect "" "--help"
run open "$samples/volcano_c10.bis" vectorize complete join save "$work/a.car" export "$work/a.svg"
expect "" "a run on a selection file"
run "$samples/volcano_c10.bis" "$work/whole.car"
expect "" "the whole job on a selection file"
cmp "$work/a.car" "$work/whole.car"

if [ "$have_gdal" = 1 ]; then
    run open "$samples/volcano_c10.png" vectorize complete join save "$work/b.car"
    expect "gdal" "a run on an image"
    cmp "$work/a.car" "$work/b.car" || { echo "FAIL: the image and the selection file gave different lines" >&2; exit 1; }
    cp "$samples/volcano_c10.bis" "$work/geo.bis"
    printf '2\n0\n0\n-2\n100\n200\n' >"$work/geo.wld"
    run open "$work/geo.bis" vectorize save "$work/c.car"
    expect "gdal" "a selection file with a world file beside it"
    if [ -n "$colour_jpeg" ]; then
        cp "$colour_jpeg" "$work/sheet.jpg"
        run -q --ink-colour '#9e5c29' --scale 1 open "$work/sheet.jpg" save-raster "$work/f.bis"
        expect "" "a colour JPEG opened for its inks"
        printf '1\n0\n0\n-1\n500000\n5601700\n' >"$work/sheet.jgw"
        run -q --ink-colour '#9e5c29' --scale 1 open "$work/sheet.jpg" save-raster "$work/g.bis"
        expect "gdal" "a colour JPEG with a world file beside it"
        cmp "$work/f.bis" "$work/g.bis"
    fi
fi
if [ "$have_qt" = 1 ]; then
    run open "$samples/volcano_c10.bis" render "$work/d.png"
    expect "qt" "a run that renders a selection file"
    if [ "$have_gdal" = 1 ]; then
        run open "$samples/volcano_c10.png" render "$work/e.png"
        expect "qt gdal" "a run that renders an image"
    fi
fi
echo "ok"
