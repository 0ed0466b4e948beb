#!/usr/bin/python3
"""Crossings made by --simplify: the pairs of lines (and of merged lines) of a
map export that meet in the simplified export but not in the plain one, read
back with OGR (GEOS's Intersects), with the vertices kept.

    bench/simplify_crossings.py PLAIN.gpkg SIMPLIFIED.gpkg

Both exports from the same run of the same raster, e.g.
    mezorin-cli open scan.bis vectorize join export plain.gpkg
    mezorin-cli --simplify 20 open scan.bis vectorize join export simple.gpkg
"""
import sys
from collections import defaultdict
from osgeo import ogr

def load(path, layer, key):
    ds = ogr.Open(path)
    out = {}
    for f in ds.GetLayerByName(layer):
        out[f.GetField(key)] = f.GetGeometryRef().Clone()
    return out

def meeting_pairs(geoms, cell):
    grid = defaultdict(list)
    env = {}
    for k, g in geoms.items():
        x0, x1, y0, y1 = g.GetEnvelope()
        env[k] = (x0, x1, y0, y1)
        for gx in range(int(x0 // cell), int(x1 // cell) + 1):
            for gy in range(int(y0 // cell), int(y1 // cell) + 1):
                grid[(gx, gy)].append(k)
    seen = set()
    pairs = set()
    for ks in grid.values():
        for i in range(len(ks)):
            for j in range(i + 1, len(ks)):
                a, b = min(ks[i], ks[j]), max(ks[i], ks[j])
                if (a, b) in seen: continue
                seen.add((a, b))
                ea, eb = env[a], env[b]
                if ea[1] < eb[0] or eb[1] < ea[0] or ea[3] < eb[2] or eb[3] < ea[2]: continue
                if geoms[a].Intersects(geoms[b]): pairs.add((a, b))
    return pairs

plain, simple = sys.argv[1], sys.argv[2]
for layer, key in (("lines", "line"), ("merged", "merged")):
    p = load(plain, layer, key); s = load(simple, layer, key)
    xs = [g.GetEnvelope() for g in p.values()]
    span = max(max(e[1] for e in xs) - min(e[0] for e in xs), max(e[3] for e in xs) - min(e[2] for e in xs))
    cell = span / 64
    before = meeting_pairs(p, cell); after = meeting_pairs(s, cell)
    vp = sum(g.GetPointCount() for g in p.values()); vs = sum(g.GetPointCount() for g in s.values())
    print(f"{layer}: {len(p)} features, vertices {vp} -> {vs}; meeting pairs before {len(before)}, after {len(after)}, new {len(after - before)}")
