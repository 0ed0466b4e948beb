// Measures the map exports on the corpus (/work/shared/corpus or the folder
// given as the first argument), reading every export back with GDAL/OGR:
//
//   alignment   each export of geo_czechia.tif (GeoTIFF), geo_czechia_world.png
//               (world file) and geo_czechia.png (no georeference), its lines
//               rasterised back onto the input's own grid by GDALRasterize:
//               the share of drawn pixels that are ink
//   lonlat      the GeoTIFF's lines as RFC 7946 GeoJSON (longitude, latitude)
//               against geo_czechia.gt_lonlat.json: precision and recall
//               within one stroke width
//   merged      the merged lines of the contour cases against their ground
//               truth: how many follow one true contour, how many mix two, and
//               how longest_join / largest_turn_gon single out the mixed ones
//   simplify    vertices of the lines and merged lines before and after --simplify
//   time        export of volcano_big's layers to GeoPackage (best and median of 5)
//
// Usage: bench_gis_measure [CORPUS_DIR [alignment|lonlat|merged|simplify|time]]
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "gis/ogr_export.h"
#include "rasterio/gdal_image_support.h"
#include "session/commands.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Pt {
    double x = 0.0;
    double y = 0.0;
};
using Polyline = std::vector<Pt>;

class QuietHost : public mz::CommandHost {
public:
    QuietHost() : images_(nullptr, mz::GdalImageSupport::FixedChoice(std::nullopt, false), nullptr) {}
    mz::Progress& progress() override { return progress_; }
    mz::ImageSupport& images() override { return images_; }
    void showMessage(const std::string& text) override { last = text; }
    std::string last;

private:
    mz::Progress progress_;
    mz::GdalImageSupport images_;
};

// One input taken through the whole pipeline, ready to export. The runner is built from session,
// state and host, so these three must stay declared before it.
struct Run {
    mz::Session session;
    mz::CommandState state;
    QuietHost host;
    mz::CommandRunner runner{session, state, host};
    mz::OgrMapExport writer;

    explicit Run(const std::string& input) {
        // The option points at this object's own writer, so it has to be set before the first
        // exportTo and is valid only as long as the Run lives.
        runner.options.mapExport = &writer;
        // Each step works on the result of the one before; the measurements below start from the
        // joined map.
        runner.open(input);
        runner.vectorize();
        runner.join();
    }
};

// Reads one polyline per feature, and optionally one or two numeric fields into parallel vectors.
// A null layerName takes the first layer. A file that can't be opened gives an empty result, which
// the callers then report as zero counts.
std::vector<Polyline> ReadLayer(const std::string& path, const char* layerName, std::vector<double>* field = nullptr,
                                const char* fieldName = nullptr, std::vector<double>* field2 = nullptr,
                                const char* fieldName2 = nullptr) {
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR));
    std::vector<Polyline> out;
    if (!ds) return out;
    OGRLayer* layer = layerName ? ds->GetLayerByName(layerName) : ds->GetLayer(0);
    for (auto& f : *layer) {
        Polyline line;
        const OGRGeometry* g = f->GetGeometryRef();
        // wkbFlatten drops the Z and M flags, so lines with heights pass as well; any other
        // geometry type leaves the polyline empty.
        if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbLineString)
            for (const auto& p : *g->toLineString()) line.push_back({p.getX(), p.getY()});
        // Pushed even when empty, so that index n means the same feature in the result and in both
        // field vectors. Merged depends on this when it pairs lines with their joins and turns.
        out.push_back(line);
        if (field) field->push_back(f->GetFieldAsDouble(fieldName));
        if (field2) field2->push_back(f->GetFieldAsDouble(fieldName2));
    }
    return out;
}

// Points every `step` along the polylines.
std::vector<std::pair<Pt, int>> Samples(const std::vector<Polyline>& lines, double step) {
    // Each sample carries the index of its polyline. An empty polyline gives no samples, a single
    // point gives one.
    std::vector<std::pair<Pt, int>> out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Polyline& l = lines[n];
        if (l.size() == 1) out.push_back({l[0], static_cast<int>(n)});
        for (std::size_t i = 1; i < l.size(); ++i) {
            const double dx = l[i].x - l[i - 1].x, dy = l[i].y - l[i - 1].y;
            // Rounding up keeps the spacing at or below the step: a segment of length 5 with step
            // 2 gets k = 3, points 1.67 apart. The minimum of 1 keeps a zero-length segment from
            // dividing by zero.
            const int k = std::max(1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy) / step)));
            // Only the first segment emits its start point; later ones begin at j = 1, so a shared
            // vertex is not counted twice.
            for (int j = i == 1 ? 0 : 1; j <= k; ++j)
                out.push_back({{l[i - 1].x + dx * j / k, l[i - 1].y + dy * j / k}, static_cast<int>(n)});
        }
    }
    return out;
}

// Nearest polyline within a radius, through a grid of segments.
class SegmentIndex {
public:
    // Enters each segment in every cell its bounding box touches, which may be more than the line
    // crosses but never fewer. With cells of 8, a segment from (3, 3) to (20, 5) lands in columns
    // 0 to 2 of row 0. The polylines are kept by reference and must outlive the index.
    SegmentIndex(const std::vector<Polyline>& lines, double cell) : lines_(lines), cell_(cell) {
        for (std::size_t n = 0; n < lines.size(); ++n)
            for (std::size_t i = 1; i < lines[n].size(); ++i) {
                const Pt a = lines[n][i - 1], b = lines[n][i];
                for (long cx = Key(std::min(a.x, b.x)); cx <= Key(std::max(a.x, b.x)); ++cx)
                    for (long cy = Key(std::min(a.y, b.y)); cy <= Key(std::max(a.y, b.y)); ++cy)
                        grid_[{cx, cy}].push_back({static_cast<int>(n), static_cast<int>(i)});
            }
    }
    // The polyline nearest to p within r, and its distance; -1 when none.
    std::pair<int, double> nearest(Pt p, double r) const {
        int best = -1;
        // Starting at r makes the radius the first bound to beat, so without a hit the result is
        // -1 together with r itself.
        double bestD = r;
        // A segment within r has a point inside the square p ± r, so its bounding box touches one
        // of these cells. For p = (10, 10), r = 4 and cells of 8, columns and rows 0 to 1 are
        // searched.
        for (long cx = Key(p.x - r); cx <= Key(p.x + r); ++cx)
            for (long cy = Key(p.y - r); cy <= Key(p.y + r); ++cy) {
                const auto it = grid_.find({cx, cy});
                if (it == grid_.end()) continue;
                for (const auto& [n, i] : it->second) {
                    const double d = Distance(p, lines_[static_cast<std::size_t>(n)][static_cast<std::size_t>(i - 1)],
                                              lines_[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)]);
                    // The comparison includes equality, so a segment at exactly r still counts;
                    // between equally near segments the one examined last wins. A segment met
                    // again in another cell changes nothing but the work.
                    if (d <= bestD) bestD = d, best = n;
                }
            }
        return {best, bestD};
    }

private:
    // floor, not a plain cast, keeps all cells the same size across zero: -3 with cells of 8 falls
    // in cell -1, where truncation would put it in cell 0.
    long Key(double v) const { return static_cast<long>(std::floor(v / cell_)); }
    static double Distance(Pt p, Pt a, Pt b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // Position of the foot of the perpendicular along the segment, clamped next to the end
        // points. From a = (0, 0) to b = (10, 0), p = (13, 4) gives t = 1.3, clamped to 1, and a
        // distance of 5. A zero-length segment counts as its point a.
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
        return std::sqrt(ex * ex + ey * ey);
    }
    const std::vector<Polyline>& lines_;
    double cell_;
    // Cell to (polyline, i) pairs, where i is the segment's end vertex; it runs from vertex i - 1
    // to i.
    std::map<std::pair<long, long>, std::vector<std::pair<int, int>>> grid_;
};

// Keeps the file's order and units: a polyline's index serves as the contour's identity in Merged,
// and LonLat converts the degrees to pixels itself.
std::vector<Polyline> GroundTruth(const Json& gt, bool lonlat) {
    std::vector<Polyline> out;
    for (const Json& poly : gt["polylines"]) {
        Polyline line;
        for (const Json& p : poly["points"]) line.push_back({p[0].get<double>(), p[1].get<double>()});
        (void)lonlat;
        out.push_back(line);
    }
    return out;
}

// ---- alignment ----------------------------------------------------------

void Alignment(const fs::path& corpus, const fs::path& out) {
    std::printf("alignment: share of the rasterised export's pixels on ink (lines layer)\n");
    for (const char* name : {"geo_czechia.tif", "geo_czechia_world.png", "geo_czechia.png"}) {
        const std::string input = (corpus / name).string();
        Run run(input);
        const std::string gpkg = (out / (fs::path(name).stem().string() + "_align.gpkg")).string();
        run.runner.exportTo(gpkg);

        GDALDatasetUniquePtr in(GDALDataset::Open(input.c_str(), GDAL_OF_RASTER));
        const int w = in->GetRasterXSize(), h = in->GetRasterYSize();
        // Stands in for a missing georeference: x is the column and y the negated row, so row 10
        // starts at y = -10. It has to agree with the coordinates the export gives such a raster,
        // or the lines would be burnt off the ink.
        std::array<double, 6> t{0, 1, 0, 0, 0, -1};
        if (run.session.georef.geoTransform) t = *run.session.georef.geoTransform;
        std::vector<unsigned char> ink(static_cast<std::size_t>(w) * h);
        // Only the first band is read, and values below 128 count as ink further down. A failed
        // read leaves the whole function, so the remaining rasters are not measured either.
        if (in->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, w, h, ink.data(), w, h, GDT_Byte, 0, 0) != CE_None) return;

        GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
        GDALDatasetUniquePtr burnt(mem->Create("", w, h, 1, GDT_Byte, nullptr));
        // Giving the empty raster the input's transform makes drawn and ink comparable pixel by
        // pixel with the same index.
        burnt->SetGeoTransform(t.data());
        GDALDatasetUniquePtr vec(GDALDataset::Open(gpkg.c_str(), GDAL_OF_VECTOR));
        char* argv[] = {const_cast<char*>("-burn"), const_cast<char*>("1"), const_cast<char*>("-l"),
                        const_cast<char*>("lines"), nullptr};
        GDALRasterizeOptions* options = GDALRasterizeOptionsNew(argv, nullptr);
        GDALDatasetH target = burnt.get();
        int error = 0;
        // Burns into the dataset that is already open, hence no destination path. The options
        // belong to the caller and are freed right after.
        GDALRasterize(nullptr, target, GDALDataset::ToHandle(vec.get()), options, &error);
        GDALRasterizeOptionsFree(options);
        std::vector<unsigned char> drawn(ink.size());
        if (burnt->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, w, h, drawn.data(), w, h, GDT_Byte, 0, 0) != CE_None)
            return;
        long total = 0, onInk = 0, nearInk = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!drawn[static_cast<std::size_t>(y) * w + x]) continue;
                ++total;
                if (ink[static_cast<std::size_t>(y) * w + x] < 128) ++onInk;
                bool near = false;
                // The 3 × 3 neighbourhood includes the pixel itself, so the count near ink is
                // never below the count on ink. The search ends at the first hit.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        // The bounds are tested before the array is read, so pixels at the
                        // raster's border just have fewer neighbours.
                        near =
                            xx >= 0 && yy >= 0 && xx < w && yy < h && ink[static_cast<std::size_t>(yy) * w + xx] < 128;
                    }
                if (near) ++nearInk;
            }
        std::printf("  %-24s georef=%-3s drawn %7ld px, on ink %6.2f %%, within 1 px of ink %6.2f %%\n", name,
                    run.session.georef.geoTransform ? "yes" : "no", total, 100.0 * onInk / std::max(1L, total),
                    100.0 * nearInk / std::max(1L, total));
    }
}

// ---- lon/lat --------------------------------------------------------------

void LonLat(const fs::path& corpus, const fs::path& out) {
    Run run((corpus / "geo_czechia.tif").string());
    const std::string geojson = (out / "czechia.geojson").string();
    run.runner.exportTo(geojson);
    // The lines are read from a file with "_lines" in its name, not from the path handed to
    // exportTo.
    const std::vector<Polyline> exported = ReadLayer((out / "czechia_lines.geojson").string(), nullptr);
    std::ifstream gtFile(corpus / "geo_czechia.gt_lonlat.json");
    const Json gt = Json::parse(gtFile);
    std::vector<Polyline> truth = GroundTruth(gt, true);
    const double width = gt.value("stroke_width_px", 4.0);
    // Both into the raster's pixel plane (spherical Mercator, k pixels per degree).
    const double k = 1500.0 / 7.0;
    // Latitude to Mercator y, scaled to degrees like the longitude, so the same k serves both
    // axes; the equator maps to 0.
    auto merc = [](double lat) {
        return std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360)) * 180 / std::numbers::pi;
    };
    auto toPixels = [&](std::vector<Polyline> lines) {
        // Longitude 12 and latitude 51.35 are the raster's top-left corner, and y turns to grow
        // downwards. The half pixel puts pixel centres on whole numbers: longitude 12 gives -0.5,
        // the left edge of column 0, and longitude 19 gives 1499.5.
        for (Polyline& l : lines)
            for (Pt& p : l) p = {(p.x - 12) * k - 0.5, (merc(51.35) - merc(p.y)) * k - 0.5};
        return lines;
    };
    const std::vector<Polyline> e = toPixels(exported), g = toPixels(truth);
    // Both indexes refer to e and g, which therefore have to be named variables that live on, not
    // temporaries.
    const SegmentIndex gIndex(g, 8), eIndex(e, 8);
    long hitE = 0, allE = 0, hitG = 0, allG = 0;
    // Export samples are looked up in the truth for precision, then truth samples in the export
    // for recall. Invented lines lower the first, missed lines the second.
    for (const auto& [p, n] : Samples(e, 1.0)) ++allE, hitE += gIndex.nearest(p, width).first >= 0;
    for (const auto& [p, n] : Samples(g, 1.0)) ++allG, hitG += eIndex.nearest(p, width).first >= 0;
    std::printf("lonlat: geo_czechia.tif -> RFC 7946 GeoJSON vs geo_czechia.gt_lonlat.json, within %.0f px:\n", width);
    std::printf("  precision %.2f %% of %ld export samples, recall %.2f %% of %ld truth samples\n",
                100.0 * hitE / std::max(1L, allE), allE, 100.0 * hitG / std::max(1L, allG), allG);
}

// ---- merged lines against the contours ----------------------------------

void Merged(const fs::path& corpus, const fs::path& out, const char* name) {
    Run run((corpus / (std::string(name) + ".bis")).string());
    const std::string gpkg = (out / (std::string(name) + ".gpkg")).string();
    run.runner.exportTo(gpkg);
    std::vector<double> longest, turn;
    std::vector<Polyline> merged = ReadLayer(gpkg, "merged", &longest, "longest_join", &turn, "largest_turn_gon");
    // The export's y points up, with pixel edges on whole numbers: (10.5, -20.5) becomes (10, 20),
    // the centre of a pixel in the truth's coordinates.
    for (Polyline& l : merged)
        for (Pt& p : l) p = {p.x - 0.5, -p.y - 0.5};  // to pixel-centre coordinates, y down
    std::ifstream gtFile(corpus / (std::string(name) + ".gt.json"));
    const Json gt = Json::parse(gtFile);
    const std::vector<Polyline> truth = GroundTruth(gt, false);
    const double width = gt.value("stroke_width", 4.0);
    const SegmentIndex index(truth, 8);

    int one = 0, mixed = 0, unmatched = 0, single = 0;
    struct Item {
        bool mixed;
        double longest, turn;
    };
    std::vector<Item> items;
    for (std::size_t m = 0; m < merged.size(); ++m) {
        // Samples per true contour. Each sample votes for its nearest contour only, and those
        // farther than 1.5 stroke widths from any contour don't vote, so the shares below are of
        // matched samples.
        std::map<int, int> votes;
        int matched = 0, all = 0;
        for (const auto& [p, n] : Samples({merged[m]}, 2.0)) {
            ++all;
            const int g = index.nearest(p, 1.5 * width).first;
            if (g >= 0) ++votes[g], ++matched;
        }
        // Lines without any match are left out of the items, so they influence neither the medians
        // nor the thresholds.
        if (matched == 0) {
            ++unmatched;
            continue;
        }
        std::vector<int> counts;
        for (const auto& [g, c] : votes) counts.push_back(c);
        // Reverse iterators sort in descending order, which makes counts[1] the runner-up. With
        // 300 matched samples, a split of 260 and 40 is mixed (40 ≥ 30), one of 280 and 20 is not.
        std::sort(counts.rbegin(), counts.rend());
        // Mixed: a second contour takes at least 10 % of the samples and 10 samples (20 px).
        const bool isMixed = counts.size() > 1 && counts[1] >= 10 && counts[1] >= 0.1 * matched;
        (isMixed ? mixed : one)++;
        // Counted among the matched lines only, since unmatched ones have already been skipped.
        if (longest[m] == 0) ++single;
        items.push_back({isMixed, longest[m], turn[m]});
    }
    std::printf(
        "merged: %s: %zu merged lines (%d without a join), %d follow one contour, %d mix two or more, %d "
        "match none\n",
        name, merged.size(), single, one, mixed, unmatched);
    // The member pointer selects which field is judged, so both measures go through the same split
    // and search.
    auto report = [&](const char* what, double Item::*value) {
        std::vector<double> pure, mix;
        for (const Item& it : items) (it.mixed ? mix : pure).push_back(it.*value);
        // Takes its vector by value, so sorting doesn't disturb the caller's. An even count gives
        // the upper of the two middle values, an empty list 0.
        auto median = [](std::vector<double> v) {
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // The threshold that best singles out the mixed ones (largest TPR - FPR).
        double bestT = 0, bestJ = -1, bestTpr = 0, bestFpr = 0;
        // The mixed values are the only cuts worth trying: raising a threshold to the next mixed
        // value loses no mixed line and can only drop pure ones. Without mixed lines the loop
        // doesn't run, and the flag prints as 0 with 0 %.
        std::vector<double> cuts = mix;
        for (double t : cuts) {
            const double tpr = mix.empty() ? 0 : std::count_if(mix.begin(), mix.end(), [&](double v) {
                                                     return v >= t;
                                                 }) / static_cast<double>(mix.size());
            const double fpr = pure.empty() ? 0 : std::count_if(pure.begin(), pure.end(), [&](double v) {
                                                      return v >= t;
                                                  }) / static_cast<double>(pure.size());
            // Mixed {5, 9} against pure {1, 2, 3, 6}: the cut 5 scores 1 - 0.25 = 0.75, the cut 9
            // scores 0.5 - 0, so 5 is kept. On equal scores the cut tried first stays.
            if (tpr - fpr > bestJ) bestJ = tpr - fpr, bestT = t, bestTpr = tpr, bestFpr = fpr;
        }
        std::printf("  %-17s median pure %8.2f mixed %8.2f; flag >= %.2f: %.0f %% of mixed, %.0f %% of pure\n", what,
                    median(pure), median(mix), bestT, 100 * bestTpr, 100 * bestFpr);
    };
    report("longest_join", &Item::longest);
    report("largest_turn_gon", &Item::turn);
}

// ---- simplification and timing ------------------------------------------

long SumVertices(const std::string& gpkg, const char* layer) {
    std::vector<double> v;
    // Sums the "vertices" attribute written by the export rather than counting geometry points;
    // the polylines returned are dropped.
    ReadLayer(gpkg, layer, &v, "vertices");
    long sum = 0;
    for (double x : v) sum += static_cast<long>(x);
    return sum;
}

void Simplify(const fs::path& corpus, const fs::path& out) {
    std::printf("simplify: vertices of lines / merged lines (tolerance in map units; pixels for the .bis cases)\n");
    struct Case {
        const char* file;
        std::vector<double> tolerances;
    };
    const Case cases[] = {{"geo_czechia.tif", {519.49, 1038.98}},
                          {"volcano_c10.bis", {1, 2}},
                          {"volcano_big.bis", {1, 2}},
                          {"hershey_cities.bis", {1, 2}}};
    for (const Case& c : cases) {
        // A fresh Run per case also resets the options, so the tolerance left by the previous case
        // doesn't reach this one's unsimplified baseline.
        Run run((corpus / c.file).string());
        const std::string base = (out / "simplify.gpkg").string();
        run.runner.exportTo(base);
        std::printf("  %-20s none: %7ld / %7ld", c.file, SumVertices(base, "lines"), SumVertices(base, "merged"));
        for (double t : c.tolerances) {
            run.runner.options.mapExportOptions.simplify = t;
            // Every export goes to the same path, so its vertices have to be summed before the
            // next tolerance is exported.
            run.runner.exportTo(base);
            std::printf("  T=%-7g: %7ld / %7ld", t, SumVertices(base, "lines"), SumVertices(base, "merged"));
        }
        std::printf("\n");
    }
}

void Timing(const fs::path& corpus, const fs::path& out) {
    // Reading, tracing and joining happen here, outside the timed loop.
    Run run((corpus / "volcano_big.bis").string());
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run.runner.exportTo((out / "volcano_big.gpkg").string());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // After sorting, index 0 is the best and index 2 the median of five; a different number of
    // runs needs a different index there.
    std::sort(seconds.begin(), seconds.end());
    std::printf("time: volcano_big (%d lines, %d ends) to GeoPackage: best %.3f s, median %.3f s\n",
                run.session.theMap.lineCount, run.session.connections.connectionCount, seconds[0], seconds[2]);
}

}  // namespace

int main(int argc, char** argv) {
    // The drivers must be registered before any dataset is opened or the MEM driver is looked up.
    GDALAllRegister();
    // Silences GDAL's own error output, so failures show only in return values and in the figures
    // printed.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    const fs::path corpus = argc > 1 ? argv[1] : "/work/shared/corpus";
    // Two files stand for the whole corpus. Their absence ends the program with 0, so a machine
    // without the corpus doesn't count as a failure.
    if (!fs::exists(corpus / "geo_czechia.tif") || !fs::exists(corpus / "volcano_big.bis")) {
        std::printf("gis_measure: no corpus in %s (give its folder as the first argument); nothing measured\n",
                    corpus.c_str());
        return 0;
    }
    const fs::path out = fs::temp_directory_path() / "mezorin-gis-measure";
    fs::create_directories(out);
    // An empty name runs everything; a name that matches none of the tests below runs nothing and
    // still returns 0.
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "alignment") Alignment(corpus, out);
    if (only.empty() || only == "lonlat") LonLat(corpus, out);
    if (only.empty() || only == "merged") {
        Merged(corpus, out, "volcano_c10");
        Merged(corpus, out, "volcano_big");
    }
    if (only.empty() || only == "simplify") Simplify(corpus, out);
    if (only.empty() || only == "time") Timing(corpus, out);
    // Removes the folder with all exports in it, so nothing that should be kept may be written
    // there.
    fs::remove_all(out);
    return 0;
}
