#!/usr/bin/python3
"""Reads an SVG or DXF export back with a real parser and prints its geometry
as JSON, for the C++ tests to compare:

  {"lines": [[[x, y], ...], ...], "connections": [[[x, y], [x, y]], ...], ...}

SVG is read with xml.etree (lines: <polyline> in group "lines", labels: <text>
in group "labels", connections: <line> in group "connections", raster: the
size in the embedded PNG's header). DXF is read with ezdxf, which also audits
the document; the layers and the audit's error count are reported.
"""
import base64
import json
import struct
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"


def number(text):
    value = float(text)
    return int(value) if value.is_integer() else value


def read_svg(path):
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg":
        raise SystemExit("not an SVG root: " + root.tag)
    groups = {g.get("id"): g for g in root.iter(SVG + "g")}
    out = {"format": "svg", "width": number(root.get("width")), "height": number(root.get("height")),
           "viewBox": [number(v) for v in root.get("viewBox").split()]}
    out["lines"] = []
    out["line_ids"] = []
    out["line_stroke"] = groups["lines"].get("stroke")
    for poly in groups["lines"].iter(SVG + "polyline"):
        pts = [[number(c) for c in p.split(",")] for p in poly.get("points").split()]
        out["lines"].append(pts)
        out["line_ids"].append(poly.get("id"))
    out["labels"] = [{"text": t.text, "x": number(t.get("x")), "y": number(t.get("y"))}
                     for t in groups["labels"].iter(SVG + "text")]
    out["label_fill"] = groups["labels"].get("fill")
    out["connection_stroke"] = groups["connections"].get("stroke")
    out["connections"] = [[[number(l.get("x1")), number(l.get("y1"))], [number(l.get("x2")), number(l.get("y2"))]]
                          for l in groups["connections"].iter(SVG + "line")]
    out["raster"] = None
    for image in root.iter(SVG + "image"):
        href = image.get(XLINK + "href")
        prefix = "data:image/png;base64,"
        if not href.startswith(prefix):
            raise SystemExit("raster is not an embedded PNG")
        png = base64.b64decode(href[len(prefix):], validate=True)
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            raise SystemExit("embedded raster is not a PNG")
        width, height = struct.unpack(">II", png[16:24])
        out["raster"] = {"width": width, "height": height, "x": number(image.get("x")), "y": number(image.get("y")),
                         "png_hex": png.hex()}
    return out


def read_dxf(path):
    import ezdxf
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    out = {"format": "dxf", "version": doc.dxfversion, "audit_errors": len(auditor.errors),
           "layers": sorted(layer.dxf.name for layer in doc.layers),
           "layer_colours": {layer.dxf.name: layer.dxf.color for layer in doc.layers},
           "lines": [], "connections": [], "other": []}
    for entity in doc.modelspace():
        kind = entity.dxftype()
        if kind == "POLYLINE":
            pts = [[number(repr(v.dxf.location.x)), number(repr(v.dxf.location.y))] for v in entity.vertices]
        elif kind == "LWPOLYLINE":
            pts = [[number(repr(x)), number(repr(y))] for x, y in entity.get_points("xy")]
        else:
            out["other"].append(kind)
            continue
        layer = entity.dxf.layer.upper()
        if layer == "LINES":
            out["lines"].append(pts)
        elif layer == "CONNECTIONS":
            out["connections"].append(pts)
        else:
            out["other"].append(kind + " on " + layer)
    return out


def main():
    path = sys.argv[1]
    kind = path.rsplit(".", 1)[-1].lower()
    result = read_svg(path) if kind == "svg" else read_dxf(path)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
