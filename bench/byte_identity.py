#!/usr/bin/python3
"""Byte-identity of two builds: runs the mezorin-cli of each build folder on
every raster of a corpus with the same command lists and compares every file
written (.car, .kon, SVG, the map exports, the rendered PNG, the raster saved
back). Files must be equal byte for byte; a GeoPackage may differ only in the
time stamps SQLite and GDAL write into it (gpkg_contents.last_change and the
file header), so its tables are compared row by row instead.

    bench/byte_identity.py BUILD_BEFORE BUILD_AFTER [CORPUS_FOLDER]

Prints one line per input and command list, and "identical: N files" or the
files that differ; exits 1 when any differ.
"""

import os
import pathlib
import sqlite3
import subprocess
import sys
import tempfile

# Each command list runs once per input, after "open INPUT"; OUT stands for the
# output folder, and a list with IN (the input) in it runs without the open.
COMMAND_LISTS = {
    "pipeline": ["vectorize", "join", "save", "OUT/r.car", "export", "OUT/r.svg", "export", "OUT/r.gpkg",
                 "export", "OUT/r.shp", "export", "OUT/r.geojson", "export", "OUT/r.dxf", "export", "OUT/r.fgb",
                 "export", "OUT/r.gml", "export", "OUT/r.kml", "render", "OUT/r.png"],
    "filters": ["repair", "thin-auto", "thin", "save-raster", "OUT/f.bis", "vectorize", "join", "save",
                "OUT/f.car", "export", "OUT/f.svg"],
    "svg-raster": ["--svg-raster", "vectorize", "export", "OUT/s.svg"],
    "complete": ["vectorize", "complete", "join", "save", "OUT/c.car", "export", "OUT/c.geojson"],
    # IN: the whole job (IN OUT, no open).
    "whole-job": ["IN", "OUT/w.car"],
}
INPUT_SUFFIXES = (".bis", ".png", ".tif", ".jpg")


def run(build, words, out):
    program = pathlib.Path(build) / "bin" / "mezorin-cli"
    args = [str(program), "-q", "--no-progress"]
    # Options first, then the open and the commands.
    options = [w for w in words if w.startswith("--")]
    commands = [w.replace("OUT", out) for w in words if not w.startswith("--")]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(args + options + commands, capture_output=True, env=env, timeout=1800)
    return result.returncode, (result.stdout + result.stderr).replace(out.encode(), b"OUT")


def geopackage_rows(path):
    connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    tables = [r[0] for r in connection.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
    content = {}
    for table in tables:
        columns = [r[1] for r in connection.execute(f'PRAGMA table_info("{table}")')]
        kept = [c for c in columns if not (table == "gpkg_contents" and c == "last_change")]
        select = ", ".join(f'"{c}"' for c in kept)
        content[table] = (kept, sorted(connection.execute(f'SELECT {select} FROM "{table}"').fetchall(), key=repr))
    schema = sorted(connection.execute("SELECT type, name, sql FROM sqlite_master").fetchall(), key=repr)
    connection.close()
    return schema, content


def same(a, b):
    if a.read_bytes() == b.read_bytes():
        return True
    if a.suffix == ".gpkg":
        return geopackage_rows(a) == geopackage_rows(b)
    return False


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    before, after = sys.argv[1], sys.argv[2]
    corpus = pathlib.Path(sys.argv[3] if len(sys.argv) == 4 else "/work/shared/corpus")
    inputs = sorted(p for p in corpus.iterdir() if p.suffix in INPUT_SUFFIXES and not p.name.endswith("_world.png"))
    compared = 0
    differ = []
    with tempfile.TemporaryDirectory(prefix="mezorin-identity-") as tmp:
        for source in inputs:
            for name, words in COMMAND_LISTS.items():
                outs = []
                for side, build in (("before", before), ("after", after)):
                    out = pathlib.Path(tmp) / side / source.name / name
                    out.mkdir(parents=True)
                    options = [w for w in words if w.startswith("--")]
                    rest = [w for w in words if not w.startswith("--")]
                    if "IN" in rest:
                        rest = [str(source) if w == "IN" else w for w in rest]
                    else:
                        rest = ["open", str(source)] + rest
                    status, text = run(build, options + rest, str(out))
                    outs.append((out, status, text))
                (out_a, status_a, text_a), (out_b, status_b, text_b) = outs
                files_a = sorted(p.relative_to(out_a) for p in out_a.rglob("*") if p.is_file())
                files_b = sorted(p.relative_to(out_b) for p in out_b.rglob("*") if p.is_file())
                problems = []
                if status_a != status_b or text_a != text_b:
                    problems.append(f"exit {status_a} / {status_b}, messages {'equal' if text_a == text_b else 'differ'}")
                if files_a != files_b:
                    problems.append(f"files {[str(f) for f in files_a]} / {[str(f) for f in files_b]}")
                for f in sorted(set(files_a) & set(files_b)):
                    compared += 1
                    if not same(out_a / f, out_b / f):
                        problems.append(f"{f} differs")
                print(f"{source.name} {name}: {len(files_a)} files, exit {status_a}"
                      + ("" if not problems else ": " + "; ".join(problems)), flush=True)
                if problems:
                    differ.append(f"{source.name} {name}")
    if differ:
        print(f"DIFFERENT: {', '.join(differ)} ({compared} files compared)")
        return 1
    print(f"identical: {compared} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
