#!/bin/bash
# Map exports in every common format written onto what is not a plain new
# file: a private device node, a FIFO, a symbolic link, another user's
# read-only file, a full file system and a file size limit. An export never
# replaces, never truncates and never reports success falsely.
#   exports_onto_special_files.sh MEZORIN_CLI INPUT
# Needs root for device nodes, mounts and a second user; what the machine
# cannot do is skipped with a message (exit 0 when all of it is skipped).
set -uo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
input=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
command -v ogrinfo >/dev/null || { echo "ogrinfo is not installed (Debian package gdal-bin)" >&2; exit 1; }

work=$(mktemp -d)
mounted=
cleanup() {
    [ -n "$mounted" ] && umount "$mounted"
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
cd "$work"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
skip() { echo "skipped: $*"; }

# A georeference in metres, so that KML and GeoJSON (longitude and latitude)
# have a coordinate system to reproject from.
printf '1.0\n0.0\n0.0\n-1.0\n500000.5\n5601699.5\n' >"$work/sheet.wld"
geo=(--world "$work/sheet.wld" --srs EPSG:32633)

# export FILE [env...]: one run of the program, its messages in $work/err.
run_export() {
    "$cli" "${geo[@]}" open "$input" vectorize join export "$1" >"$work/out" 2>"$work/err"
}

# The format's extension and the first file an export to out.EXT makes.
formats=(gpkg shp geojson fgb gml kml dxf)
first_file() { # DIR EXT [NAME]
    case $2 in
        shp | geojson | fgb) echo "$1/${3:-out}_lines.$2" ;; # one layer a file
        *) echo "$1/${3:-out}.$2" ;;
    esac
}
# Files other than those named, left in DIR: temporaries, locks.
leftovers() { # DIR NAME...
    local dir=$1 f keep
    shift
    for f in $(ls -A "$dir"); do
        keep=
        for k in "$@"; do [ "$f" = "$k" ] && keep=1; done
        [ -z "$keep" ] && echo "$f"
    done
}
# Whether OGR reads FILE as a vector data set (a map export, complete).
readable() { ogrinfo -ro -so -al "$1" >/dev/null 2>&1; }

# A reference export of each format, written normally.
mkdir ref
for ext in "${formats[@]}"; do
    run_export "ref/out.$ext" || { fail "the reference $ext export: $(cat err)"; continue; }
    readable "$(first_file ref "$ext")" || fail "the reference $ext export is not readable"
done

# --- A private device node: written straight into, never replaced. /dev/full
# --- refuses every byte: the export must fail and say so.
if mknod "$work/probe" c 1 3 2>/dev/null; then
    rm -f "$work/probe"
    for ext in "${formats[@]}"; do
        for dev in "null 1 3 0" "full 1 7 1"; do
            read -r name major minor mustfail <<<"$dev"
            d="dev_${name}_$ext"
            mkdir "$d"
            target=$(first_file "$d" "$ext")
            mknod "$target" c "$major" "$minor"
            run_export "$d/out.$ext"
            status=$?
            [ -c "$target" ] && [ "$(stat -c %t,%T "$target")" = "$(printf %x,%x "$major" "$minor")" ] ||
                fail "$ext onto a $name device: the node was replaced"
            if [ "$mustfail" = 1 ]; then
                [ $status -ne 0 ] || fail "$ext onto a $name device reported success"
                grep -q "No space left on device" err || fail "$ext onto a $name device: no reason given: $(cat err)"
            else
                [ $status -eq 0 ] || fail "$ext onto a $name device failed: $(cat err)"
            fi
        done
    done
else
    skip "device nodes (mknod is not permitted here)"
fi

# --- A FIFO: written into for the reader waiting on it, never replaced.
for ext in "${formats[@]}"; do
    d="fifo_$ext"
    mkdir "$d"
    target=$(first_file "$d" "$ext")
    mkfifo "$target"
    timeout 120 cat "$target" >"$d.got" &
    reader=$!
    timeout 120 "$cli" "${geo[@]}" open "$input" vectorize join export "$d/out.$ext" >out 2>err
    status=$?
    # A reader left waiting on a FIFO the export replaced would wait forever.
    [ -p "$target" ] || kill $reader 2>/dev/null
    wait $reader
    [ $status -eq 0 ] || fail "$ext onto a FIFO failed: $(cat err)"
    [ -p "$target" ] || fail "$ext onto a FIFO: the FIFO was replaced"
    cmp -s "$d.got" "$(first_file ref "$ext")" || [ "$ext" = gpkg ] ||
        fail "$ext onto a FIFO: the reader got other bytes than a normal export"
    [ -s "$d.got" ] || fail "$ext onto a FIFO: the reader got nothing"
done

# --- A symbolic link to a file elsewhere, mode 640: the file is written, the
# --- link stays, the mode stays.
for ext in "${formats[@]}"; do
    d="link_$ext"
    mkdir -p "$d" "$d.real"
    target=$(first_file "$d" "$ext")
    real="$d.real/$(basename "$target")"
    echo "earlier" >"$real"
    chmod 640 "$real"
    ln -s "../$real" "$target"
    run_export "$d/out.$ext" || fail "$ext onto a link failed: $(cat err)"
    [ -L "$target" ] || fail "$ext onto a link: the link was replaced"
    [ "$(stat -c %a "$real")" = 640 ] || fail "$ext onto a link: the mode became $(stat -c %a "$real")"
    readable "$target" || fail "$ext onto a link: the link's file is no complete export"
done

# --- Another user's read-only file in a folder that user may change: refused,
# --- left as it was.
if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    for ext in "${formats[@]}"; do
        d="theirs_$ext"
        mkdir "$d"
        cp ref/out* "$d/"
        target=$(first_file "$d" "$ext")
        chmod 644 "$d"/*
        chown 65534:65534 "$d"
        before=$(sha256sum "$target")
        setpriv --reuid=65534 --regid=65534 --clear-groups \
            "$cli" "${geo[@]}" open "$input" vectorize join export "$d/out.$ext" >out 2>err
        status=$?
        [ $status -ne 0 ] || fail "$ext onto another user's read-only file reported success"
        grep -q "Permission denied" err || fail "$ext onto another user's read-only file: no reason given: $(cat err)"
        [ "$(sha256sum "$target")" = "$before" ] || fail "$ext onto another user's read-only file: it changed"
        [ "$(stat -c %u "$target")" = 0 ] || fail "$ext onto another user's read-only file: its owner changed"
        [ -z "$(ls -A "$d" | grep '^\.')" ] || fail "$ext onto another user's read-only file: left $(ls -A "$d" | grep '^\.')"
    done
else
    skip "another user's file (setpriv cannot change the user here)"
fi

# --- A full file system: an earlier export stays as it was, nothing is left
# --- behind, and the failure names the file; a success must be complete.
fs="$work/fs"
mkdir "$fs"
if mount -t tmpfs -o size=16m tmpfs "$fs" 2>/dev/null; then
    mounted=$fs
    for ext in "${formats[@]}"; do
        for room in 0 16; do
            d="$fs/${ext}_$room"
            mkdir "$d"
            run_export "$d/out.$ext" || { fail "$ext: the earlier export on the small file system: $(cat err)"; continue; }
            names=$(ls -A "$d")
            mkdir -p "$work/before"
            rm -f "$work/before"/*
            cp "$d"/* "$work/before/"
            # Fill the file system, then give back ROOM kilobytes.
            dd if=/dev/zero of="$fs/filler" bs=64k status=none 2>/dev/null
            [ "$room" -gt 0 ] && truncate -s "-${room}K" "$fs/filler"
            run_export "$d/out.$ext"
            status=$?
            if [ $status -eq 0 ]; then
                readable "$(first_file "$d" "$ext")" || fail "$ext on a full file system reported success, the file is not complete"
            else
                grep -q "out" err && grep -q "No space left on device" err ||
                    fail "$ext on a full file system: the message names no file or reason: $(cat err)"
                for f in $names; do
                    cmp -s "$d/$f" "$work/before/$f" || fail "$ext on a full file system: $f changed"
                done
            fi
            left=$(leftovers "$d" $names)
            [ -z "$left" ] || fail "$ext on a full file system left $left"
            # A new name on the full file system: fails, leaves nothing.
            run_export "$d/new.$ext" && ! readable "$(first_file "$d" "$ext" new)" &&
                fail "$ext to a new name on a full file system reported success"
            rm -f "$fs/filler"
            rm -f "$d"/new*
            left=$(leftovers "$d" $names)
            [ -z "$left" ] || fail "$ext on a full file system left $left"
            rm -rf "$d"
        done
    done
    umount "$fs" && mounted=
else
    skip "a full file system (cannot mount a tmpfs here)"
fi

# --- A file size limit (ulimit -f): the command fails with a message instead
# --- of being killed, leaves the earlier export and no temporary file.
for ext in "${formats[@]}"; do
    d="limit_$ext"
    mkdir "$d"
    cp ref/out* "$d/"
    names=$(ls -A "$d")
    before=$(cat "$d"/* | sha256sum)
    (ulimit -f 2 && exec "$cli" "${geo[@]}" open "$input" vectorize join export "$d/out.$ext") >out 2>err
    status=$?
    [ $status -eq 1 ] || fail "$ext beyond the file size limit: exit status $status (1 expected): $(cat err)"
    grep -q "File too large" err || fail "$ext beyond the file size limit: no reason given: $(cat err)"
    [ "$(cat "$d"/* | sha256sum)" = "$before" ] || fail "$ext beyond the file size limit: the earlier export changed"
    left=$(leftovers "$d" $names)
    [ -z "$left" ] || fail "$ext beyond the file size limit left $left"
done

# The same for a save, the pair left as it was.
mkdir limit_save
"$cli" open "$input" vectorize join save limit_save/out.car >out 2>err || fail "the earlier save: $(cat err)"
before=$(cat limit_save/* | sha256sum)
(ulimit -f 2 && exec "$cli" open "$input" vectorize join save limit_save/out.car) >out 2>err
status=$?
[ $status -eq 1 ] && grep -q "File too large" err || fail "a save beyond the file size limit: exit status $status: $(cat err)"
[ "$(cat limit_save/* | sha256sum)" = "$before" ] || fail "a save beyond the file size limit changed the pair"
[ "$(ls -A limit_save | tr '\n' ' ')" = "out.car out.kon " ] || fail "a save beyond the file size limit left $(ls -A limit_save)"

if [ $failures -ne 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "every export held"
