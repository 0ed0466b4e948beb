// DXF export: ASCII, AutoCAD R12 (AC1009), the oldest flavour that every CAD
// program still reads. R12 needs no entity handles and no OBJECTS section;
// the TABLES section declares the line type, the layers and the text style
// that the entities refer to. Colours are set on the layers (1 red, 4 cyan)
// and the entities draw BYLAYER.
#include <string>

#include "io/export.h"
#include "io/export_detail.h"

namespace mz {

namespace {

class DxfWriter {
public:
    // One group: the code right-aligned in three columns, then the value.
    void group(int code, const std::string& value) {
        std::string c = std::to_string(code);
        if (c.size() < 3) out_.append(3 - c.size(), ' ');
        out_ += c;
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void group(int code, int value) { group(code, std::to_string(value)); }
    // A coordinate: integers written as reals.
    void coord(int code, std::int64_t value) { group(code, std::to_string(value) + ".0"); }
    void point(Hbod2D p) {
        coord(10, p.x);
        coord(20, p.y);
        coord(30, 0);
    }

    void polyline(const char* layer, const std::vector<Hbod2D>& vertices) {
        group(0, "POLYLINE");
        group(8, layer);
        group(66, 1);  // vertices follow
        point({0, 0});
        group(70, 0);  // open 2D polyline
        for (const Hbod2D& v : vertices) {
            group(0, "VERTEX");
            group(8, layer);
            point(v);
            group(70, 0);
        }
        group(0, "SEQEND");
        group(8, layer);
    }

    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

void Header(DxfWriter& dxf, const Hmapa& map) {
    dxf.group(0, "SECTION");
    dxf.group(2, "HEADER");
    dxf.group(9, "$ACADVER");
    dxf.group(1, "AC1009");
    dxf.group(9, "$INSBASE");
    dxf.point({0, 0});
    dxf.group(9, "$EXTMIN");
    dxf.point({0, 0});
    dxf.group(9, "$EXTMAX");
    dxf.point({map.width, map.height});
    dxf.group(9, "$LIMMIN");
    dxf.coord(10, 0);
    dxf.coord(20, 0);
    dxf.group(9, "$LIMMAX");
    dxf.coord(10, map.width);
    dxf.coord(20, map.height);
    dxf.group(0, "ENDSEC");
}

void Tables(DxfWriter& dxf) {
    dxf.group(0, "SECTION");
    dxf.group(2, "TABLES");

    dxf.group(0, "TABLE");
    dxf.group(2, "LTYPE");
    dxf.group(70, 1);
    dxf.group(0, "LTYPE");
    dxf.group(2, "CONTINUOUS");
    dxf.group(70, 0);
    dxf.group(3, "Solid line");
    dxf.group(72, 65);
    dxf.group(73, 0);
    dxf.group(40, "0.0");
    dxf.group(0, "ENDTAB");

    struct Layer {
        const char* name;
        int colour;
    };
    static constexpr Layer kLayers[] = {{"0", 7}, {"LINES", 1}, {"CONNECTIONS", 4}};
    dxf.group(0, "TABLE");
    dxf.group(2, "LAYER");
    dxf.group(70, 3);
    for (const Layer& layer : kLayers) {
        dxf.group(0, "LAYER");
        dxf.group(2, layer.name);
        dxf.group(70, 0);
        dxf.group(62, layer.colour);
        dxf.group(6, "CONTINUOUS");
    }
    dxf.group(0, "ENDTAB");

    dxf.group(0, "TABLE");
    dxf.group(2, "STYLE");
    dxf.group(70, 1);
    dxf.group(0, "STYLE");
    dxf.group(2, "STANDARD");
    dxf.group(70, 0);
    dxf.group(40, "0.0");
    dxf.group(41, "1.0");
    dxf.group(50, "0.0");
    dxf.group(71, 0);
    dxf.group(42, "2.5");
    dxf.group(3, "txt");
    dxf.group(4, "");
    dxf.group(0, "ENDTAB");

    dxf.group(0, "ENDSEC");
}

}  // namespace

std::string DxfText(const ExportContent& content) {
    const Hmapa& map = content.map;
    DxfWriter dxf;
    Header(dxf, map);
    Tables(dxf);
    dxf.group(0, "SECTION");
    dxf.group(2, "BLOCKS");
    dxf.group(0, "ENDSEC");

    dxf.group(0, "SECTION");
    dxf.group(2, "ENTITIES");
    // The lines in index order, so the n-th polyline on LINES is line n (a line
    // without vertices, which the vectorizer never builds, is left out).
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const std::vector<Hbod2D> vertices = detail::ExportedVertices(map.lines[static_cast<std::size_t>(n)]);
        if (!vertices.empty()) dxf.polyline("LINES", vertices);
    }
    for (const auto& [k, p] : ExportedLinks(content.connections))
        dxf.polyline("CONNECTIONS", {detail::Shifted(content.connections[k].endPoint),
                                     detail::Shifted(content.connections[p].endPoint)});
    dxf.group(0, "ENDSEC");
    dxf.group(0, "EOF");
    return dxf.take();
}

}  // namespace mz
