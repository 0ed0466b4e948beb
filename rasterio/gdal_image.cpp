/*
 * Opens an image with GDAL, settles once how its bands become grey or colour, then streams the
 * stored rows in strips. The constructor fills State with the layout, level tables, transparent
 * colour, orientation and strip height. Passes such as luminance step through the rows by
 * stripRows and call readLuminance or readRgb, which fetch samples and convert them. With an ink
 * classifier set, readLuminance takes its levels from readRgb and the classifier. The passes share
 * State's dataset, RGB strip and JPEG reader, so those of one image must run one after another.
 */
#include "rasterio/gdal_image.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

#include "io/file_names.h"
#include "ink/ink_raster.h"
#include "ink/working_scale.h"
#include "io/file_util.h"
#include "io/raster_file_kind.h"
#include "rasterio/gdal_files.h"
#include "rasterio/gdal_setup.h"
#include "jpegio/jpeg_rows.h"

namespace mz {

namespace {

namespace fs = std::filesystem;

// The largest signed 32-bit number, 2147483647; the constructor compares it with a 64-bit product
// of the sides.
constexpr std::int64_t kMaxPixels = std::numeric_limits<std::int32_t>::max();
// Rows spread into the column-major grid together.
constexpr int kBandRows = 64;

// GDAL's drivers for the image types this program reads, the one (or two)
// for the type the file's signature tells. Others are never asked: some of
// them (XYZ, CSV and the like) claim files that are no images, and the VRT
// driver takes any file with "<VRTDataset" in its first bytes, whose sources
// it then opens, so only a file that begins as a VRT goes to it.
std::vector<const char*> DriversFor(RasterFileKind kind) {
    // GDALOpenEx takes the names as a null-terminated array, so each list carries its own final
    // null.
    switch (kind) {
        case RasterFileKind::Png: return {"PNG", nullptr};
        case RasterFileKind::Jpeg: return {"JPEG", nullptr};
        case RasterFileKind::Tiff: return {"GTiff", nullptr};
        case RasterFileKind::Bmp: return {"BMP", nullptr};
        case RasterFileKind::Pnm: return {"PNM", nullptr};
        case RasterFileKind::Gif: return {"GIF", "BIGGIF", nullptr};
        case RasterFileKind::WebP: return {"WEBP", nullptr};
        case RasterFileKind::Jpeg2000: return {"JP2OpenJPEG", nullptr};
        case RasterFileKind::Vrt: return {"VRT", nullptr};
        case RasterFileKind::Selection: break;
    }
    // An empty list allows no driver, and the open then fails. A null pointer in its place would
    // let GDAL try all its drivers.
    return {nullptr};
}

// The samples the converters take for one pixel: 1 for Grey, 2 for GreyAlpha, 3 for Rgb and 4 for
// Rgba, interleaved, with alpha last.
enum class Layout { Grey, GreyAlpha, Rgb, Rgba };

// A VRT larger than this is not read (they are a few kilobytes).
constexpr std::int64_t kVrtBytes = 16 << 20;

// Whether GDAL's VRT reader would take the file: "<VRTDataset" in its first
// 1024 bytes.
bool LooksLikeVrt(const std::string& path) {
    char head[1024];
    // Stays 0 when the file cannot be opened; the view below is then empty and the answer false.
    // Only the first `got` bytes of `head` are ever set.
    std::size_t got = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    return std::string_view(head, got).find("<VRTDataset") != std::string_view::npos;
}

// Refuses a VRT that reaches beyond its own folder: every source must be a
// regular file in the VRT's folder (links resolved), of an image type this
// program reads (or a VRT, checked in turn), and no band may be a raw band
// (a file's bytes taken as pixels). Throws MezorinError naming `name`.
void CheckVrtSources(const std::string& path, const std::string& name, int depth = 0) {
    // Throws on every call, so the code after a refusal may rely on what was tested, for instance
    // that `text` holds a value.
    auto refuse = [&](const Message& why) {
        throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: %2"), name, why));
    };
    bool refused = false;
    const std::optional<std::string> text = ReadRegularFile(path, kVrtBytes, refused);
    if (!text) refuse(Message(MZ_TEXT("Message", "the VRT or one of its sources is no regular file of a sane size")));
    // The file being opened has depth 0. VRTs that name themselves or each other would recurse
    // without end; the limit stops such a chain at its tenth file, at depth 9.
    if (depth > 8) refuse(Message(MZ_TEXT("Message", "its VRT sources nest too deeply")));
    std::error_code ec;
    // Made canonical so that it can be compared with the canonical parent of each source, also
    // when the folder itself is reached through a link.
    const fs::path folder = fs::canonical(fs::absolute(fs::path(path), ec).parent_path(), ec);
    // Parsing starts at the root element where it is found, past whatever bytes come before it;
    // otherwise the whole text is parsed.
    const std::size_t at = text->find("<VRTDataset");
    std::unique_ptr<CPLXMLNode, decltype(&CPLDestroyXMLNode)> root(
        CPLParseXMLString(text->c_str() + (at == std::string::npos ? 0 : at)), &CPLDestroyXMLNode);
    if (!root) return;  // GDAL reports what it cannot parse
    // Each entry is the first of a list of siblings. The inner loop follows psNext and pushes the
    // first child of every element, so the whole tree is walked without recursion and a source is
    // found at any depth.
    std::vector<const CPLXMLNode*> pending{root.get()};
    while (!pending.empty()) {
        const CPLXMLNode* node = pending.back();
        pending.pop_back();
        for (const CPLXMLNode* n = node; n != nullptr; n = n->psNext) {
            if (n->eType != CXT_Element) continue;
            // CPLGetXMLValue finds the name as an attribute or as a child element, and EQUAL
            // ignores case, so either way of writing it is caught.
            const char* subClass = CPLGetXMLValue(n, "subClass", "");
            if (EQUAL(subClass, "VRTRawRasterBand"))
                refuse(Message(MZ_TEXT("Message",
                                       "a VRT band that takes a file's bytes as pixels (a raw band) is "
                                       "not read")));
            if (EQUAL(n->pszValue, "SourceFilename") || EQUAL(n->pszValue, "SourceDataset")) {
                // With a null path the call gives the element's own text, here the name of the
                // source.
                const std::string source = CPLGetXMLValue(n, nullptr, "");
                const bool relative = EQUAL(CPLGetXMLValue(n, "relativeToVRT", "0"), "1");
                // An absolute source replaces `folder` in this join, and a name not marked as
                // relative is resolved against the working directory. Both still have to pass the
                // test of the parent folder below.
                const fs::path at = relative ? folder / source : fs::path(source);
                std::error_code ec2;
                // Resolves links and "..", so a link in the folder that leads elsewhere shows its
                // real place. It sets ec2 when the file does not exist.
                const fs::path real = fs::canonical(at, ec2);
                // Only direct children of the folder pass: for a VRT in /d the source sub/a.png
                // has the parent /d/sub and is refused. Names that begin with /vsi belong to
                // GDAL's virtual file systems and are refused before their path counts.
                if (source.empty() || source.rfind("/vsi", 0) == 0 || ec2 || real.parent_path() != folder ||
                    !fs::is_regular_file(real, ec2))
                    refuse(Message(MZ_TEXT("Message",
                                           "its VRT source %1 is not a file in the VRT's own folder; a VRT may "
                                           "read only files beside it"),
                                   Quoted(source)));
                // GDAL opens a source with any of its readers, the VRT reader
                // included wherever "<VRTDataset" is in the first bytes: such a
                // source is checked as a VRT whatever its signature.
                const RasterFileKind kind = RasterFileKindOf(real.string());
                if (kind == RasterFileKind::Vrt || LooksLikeVrt(real.string()))
                    CheckVrtSources(real.string(), name, depth + 1);
                else if (kind == RasterFileKind::Selection)
                    refuse(Message(MZ_TEXT("Message", "its VRT source %1 is no image of a type this program reads"),
                                   Quoted(source)));
                // Nor does GDAL get a sibling list for a source: what lies
                // beside it by its name must be a regular file.
                const std::string stem = Lowered(real.stem().string()) + ".";
                std::error_code ec3;
                // For a source a.tif this looks at every name that begins with "a." in any case,
                // such as A.TFW. stat follows links, so a link to a device counts as a device.
                for (fs::directory_iterator it(folder, ec3), end; !ec3 && it != end; it.increment(ec3)) {
                    const std::string beside = it->path().filename().string();
                    struct stat st {};
                    if (Lowered(beside).rfind(stem, 0) == 0 && ::stat(it->path().c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
                        refuse(Message(MZ_TEXT("Message", "%1 beside its VRT source %2 is not a regular file"),
                                       Quoted(it->path().string()), Quoted(source)));
                }
            }
            if (n->psChild != nullptr) pending.push_back(n->psChild);
        }
    }
}

// The Orientation tag (274) of a TIFF file's first image, 1 when it has none.
// GDAL reads the stored rows and does not report the tag.
int TiffOrientation(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint8_t head[16] = {};
    // Every way of failing to read the tag gives 1, the same answer as a file without one, so an
    // odd header never stops an open.
    if (!in.read(reinterpret_cast<char*>(head), 8)) return 1;
    const bool little = head[0] == 'I';
    // Builds a number in the file's byte order, lowest byte first. The tag 274 is 0x0112: stored
    // as 01 12 in big-endian order, p[1] gives 18 and p[0] adds 256; in little-endian order the
    // bytes are 12 01 and are taken as they come.
    auto number = [little](const std::uint8_t* p, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[little ? i : bytes - 1 - i]) << (8 * i);
        return v;
    };
    const bool big = number(head + 2, 2) == 43;  // BigTIFF: 8-byte offsets and counts
    // In a classic TIFF the directory's offset is in bytes 4 to 7. A BigTIFF has other fields
    // there and its 8-byte offset in bytes 8 to 15, hence the second read.
    std::uint64_t ifd = number(head + 4, 4);
    if (big) {
        if (!in.read(reinterpret_cast<char*>(head + 8), 8)) return 1;
        ifd = number(head + 8, 8);
    }
    const int countBytes = big ? 8 : 2;
    // A classic entry is 2 bytes of tag, 2 of type, 4 of count and 4 of value, 12 in all; in a
    // BigTIFF count and value take 8 bytes each, which makes 20.
    const int entryBytes = big ? 20 : 12;
    std::uint8_t buffer[20];
    in.seekg(static_cast<std::streamoff>(ifd));
    if (!in.read(reinterpret_cast<char*>(buffer), countBytes)) return 1;
    // The cap bounds the loop when a damaged file claims a huge number of entries.
    const std::uint64_t entries = std::min<std::uint64_t>(number(buffer, countBytes), 4096);
    for (std::uint64_t i = 0; i < entries; ++i) {
        if (!in.read(reinterpret_cast<char*>(buffer), entryBytes)) return 1;
        if (number(buffer, 2) != 274) continue;
        if (number(buffer + 2, 2) != 3) return 1;  // of type SHORT
        // A single SHORT is stored in the entry itself, in the first two bytes of the value field:
        // that field begins at byte 8 of a classic entry and at byte 12 of a BigTIFF one.
        const int value = static_cast<int>(number(buffer + (big ? 12 : 8), 2));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace

// What the constructor learned about the file, together with the readers that use it. The passes
// hold it as const; only the mutable members, scratch space and the running JPEG decoder, change
// while rows are read.
struct GdalImage::State {
    std::string name;
    MessageSink* diagnostics = nullptr;
    // Needed after the open as well: libjpeg opens the file a second time by this name, and
    // georeference() looks for a .prj beside it.
    std::string path;
    GDALDatasetH dataset = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int orientation = 1;  // EXIF / TIFF: 1 as stored, 2..8 mirrored and turned
    // The sample type of band 1, which is either GDT_Byte or GDT_UInt16 once the constructor is
    // through. Strips are read in this type.
    GDALDataType type = GDT_Byte;
    Layout layout = Layout::Grey;
    std::vector<int> bands;                     // read in this order: grey or R, G, B, then alpha
    std::array<std::uint8_t, 256> greyLevel{};  // 8-bit grey sample or palette index -> luminance
    std::array<Rgb, 256> paletteColour{};       // palette index -> colour over white
    bool hasPalette = false;
    InkClassifier* ink = nullptr;                 // levels of ink membership in place of luminance
    std::optional<std::array<int, 3>> colourKey;  // PNG tRNS: this colour is transparent
    int stripRows = 1;
    bool plainGrey = false;                      // one 8-bit band whose samples are the luminance
    bool jpeg = false;                           // read by GDAL's JPEG driver
    mutable std::unique_ptr<JpegRows> jpegRows;  // the rows of a colour JPEG, decoded straight

    // Reads rows [y0, y0 + rows) of a colour JPEG as RGB straight through
    // libjpeg where they come in order from the top; false where GDAL is to
    // read them (another file, another order, damaged data).
    bool readJpegRows(int y0, int rows, std::uint8_t* out) const {
        // A decoder only moves downwards, so each pass gets a new one when it asks for row 0. A
        // strip that does not follow the last one goes to GDAL, and after a failure so do the
        // others until a pass begins again at row 0.
        if (!jpeg) return false;
        if (y0 == 0) jpegRows = JpegRows::Open(path, sourceWidth, sourceHeight);
        if (!jpegRows || jpegRows->nextRow() != y0) return false;
        if (jpegRows->read(rows, out)) return true;
        // Part of `out` may be written by now; the caller then has GDAL read the same rows over
        // it.
        jpegRows.reset();
        return false;
    }

    // Orientations 5 to 8 swap the axes, so stored rows become columns as shown.
    bool turned() const { return orientation >= 5; }

    [[noreturn]] void fail(const GdalErrorScope& errors, const char* what) const {
        throw MezorinError(
            Message(MZ_TEXT("Message", "cannot read the image %1: %2"), name, errors.failure(Message(what))));
    }

    // Reads rows [y0, y0 + rows) of the stored image as luminance.
    void readLuminance(int y0, int rows, std::vector<std::uint8_t>& samples, std::vector<std::uint8_t>& out,
                       const GdalErrorScope& errors) const {
        // readRgb leaves three bytes a pixel in the shared strip `rgb`, and the classifier turns
        // each triple into one level. The callers go on as if that were luminance, so a histogram
        // or threshold then works on ink levels.
        if (ink != nullptr) {
            readRgb(y0, rows, samples, rgb, errors);
            out.resize(rgb.size() / 3);
            ink->classify(rgb.data(), out.size(), out.data());
            return;
        }
        const int nb = static_cast<int>(bands.size());
        const int bytes = type == GDT_UInt16 ? 2 : 1;
        const auto count = static_cast<std::size_t>(sourceWidth) * static_cast<std::size_t>(rows);
        if (plainGrey) {
            // 8-bit grey samples are the luminance: read straight into place.
            out.resize(count);
            const CPLErr result =
                GDALDatasetRasterIOEx(dataset, GF_Read, 0, y0, sourceWidth, rows, out.data(), sourceWidth, rows,
                                      GDT_Byte, 1, const_cast<int*>(bands.data()), 1, sourceWidth, 1, nullptr);
            if (result != CE_None) fail(errors, MZ_TEXT("Message", "damaged or truncated"));
            return;
        }
        samples.resize(count * static_cast<std::size_t>(nb * bytes));
        out.resize(count);
        // Samples are read interleaved by pixel: the next band is `bytes` further on, the next
        // pixel `nb * bytes`. Three 16-bit bands give 2 and 6 bytes, and a row of 1000 pixels
        // takes 6000.
        const GSpacing pixelSpace = nb * bytes;
        const CPLErr result = GDALDatasetRasterIOEx(dataset, GF_Read, 0, y0, sourceWidth, rows, samples.data(),
                                                    sourceWidth, rows, type, nb, const_cast<int*>(bands.data()),
                                                    pixelSpace, pixelSpace * sourceWidth, bytes, nullptr);
        if (result != CE_None) fail(errors, MZ_TEXT("Message", "damaged or truncated"));
        // The converter is given the samples unreduced, with the reduction as a function, because
        // the transparent colour has to be compared with the stored values.
        if (type == GDT_UInt16) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(samples.data());
            convert(s, count, out.data(), [](std::uint16_t v) { return Reduce16(v); });
        } else {
            convert(samples.data(), count, out.data(), [](std::uint8_t v) { return static_cast<int>(v); });
        }
    }

    // Mutable so that const readers can fill it. It is kept between strips to reuse its memory,
    // and colourClasses and colourPreview use it too, so its content lasts only until the next
    // strip is read.
    mutable std::vector<std::uint8_t> rgb;  // a strip as interleaved RGB, for the ink

    // Reads rows [y0, y0 + rows) of the stored image as interleaved 8-bit
    // RGB laid over white, by the same rules as the luminance.
    void readRgb(int y0, int rows, std::vector<std::uint8_t>& samples, std::vector<std::uint8_t>& out,
                 const GdalErrorScope& errors) const {
        const int nb = static_cast<int>(bands.size());
        const int bytes = type == GDT_UInt16 ? 2 : 1;
        const auto count = static_cast<std::size_t>(sourceWidth) * static_cast<std::size_t>(rows);
        out.resize(3 * count);
        // Only here are the stored samples already the result: there is no alpha to lay over
        // white, no transparent colour to look for and no 16-bit value to reduce.
        if (layout == Layout::Rgb && type == GDT_Byte && !colourKey) {
            // libjpeg is tried first; on false the GDAL read below fills the whole strip, whatever
            // was written before.
            if (readJpegRows(y0, rows, out.data())) return;
            // The common colour scan: straight into place.
            const CPLErr result = GDALDatasetRasterIOEx(dataset, GF_Read, 0, y0, sourceWidth, rows, out.data(),
                                                        sourceWidth, rows, GDT_Byte, 3, const_cast<int*>(bands.data()),
                                                        3, 3 * static_cast<GSpacing>(sourceWidth), 1, nullptr);
            if (result != CE_None) fail(errors, MZ_TEXT("Message", "damaged or truncated"));
            return;
        }
        samples.resize(count * static_cast<std::size_t>(nb * bytes));
        const GSpacing pixelSpace = nb * bytes;
        const CPLErr result = GDALDatasetRasterIOEx(dataset, GF_Read, 0, y0, sourceWidth, rows, samples.data(),
                                                    sourceWidth, rows, type, nb, const_cast<int*>(bands.data()),
                                                    pixelSpace, pixelSpace * sourceWidth, bytes, nullptr);
        if (result != CE_None) fail(errors, MZ_TEXT("Message", "damaged or truncated"));
        if (type == GDT_UInt16)
            convertRgb(reinterpret_cast<const std::uint16_t*>(samples.data()), count, out.data(),
                       [](std::uint16_t v) { return Reduce16(v); });
        else
            convertRgb(samples.data(), count, out.data(), [](std::uint8_t v) { return static_cast<int>(v); });
    }

    // The colour counterpart of convert: it takes the same samples and the same choice of layout
    // but writes three bytes a pixel. A change to how one of them treats palette, alpha or
    // transparent colour belongs in the other as well, or the colours and the luminance of an
    // image part ways.
    template <class Sample, class Reduce>
    void convertRgb(const Sample* s, std::size_t count, std::uint8_t* out, Reduce reduce) const {
        auto put = [out](std::size_t i, int r, int g, int b) {
            out[3 * i] = static_cast<std::uint8_t>(r);
            out[3 * i + 1] = static_cast<std::uint8_t>(g);
            out[3 * i + 2] = static_cast<std::uint8_t>(b);
        };
        // Compares the first `n` stored samples with the key, so a grey pixel is tested against
        // its first entry only.
        auto keyed = [this](const Sample* p, int n) {
            if (!colourKey) return false;
            for (int k = 0; k < n; ++k)
                if (static_cast<int>(p[k]) != (*colourKey)[static_cast<std::size_t>(k)]) return false;
            return true;
        };
        for (std::size_t i = 0; i < count; ++i) {
            switch (layout) {
                case Layout::Grey: {
                    if (keyed(s + i, 1)) {
                        put(i, 255, 255, 255);
                    } else if (hasPalette) {
                        // A palette is set up for 8-bit samples only; the mask keeps the index
                        // inside the table for either type this template is built with. The colour
                        // already lies over white.
                        const Rgb c = paletteColour[static_cast<std::size_t>(s[i]) & 255];
                        put(i, c.r, c.g, c.b);
                    } else {
                        const int v = reduce(s[i]);
                        // greyLevel is indexed by the stored 8-bit sample and holds spread 1-, 2-
                        // and 4-bit levels. A 16-bit sample has no such table, and its reduced
                        // value is used as it is.
                        const int g = type == GDT_Byte ? greyLevel[static_cast<std::size_t>(v)] : v;
                        put(i, g, g, g);
                    }
                    break;
                }
                case Layout::GreyAlpha: {
                    const int raw = reduce(s[2 * i]);
                    // The level is looked up first and laid over white after that, since the table
                    // expects the stored sample and not a mixed one.
                    const int g = OverWhite(type == GDT_Byte ? greyLevel[static_cast<std::size_t>(raw)] : raw,
                                            reduce(s[2 * i + 1]));
                    put(i, g, g, g);
                    break;
                }
                case Layout::Rgb: {
                    const Sample* p = s + 3 * i;
                    if (keyed(p, 3))
                        put(i, 255, 255, 255);
                    else
                        put(i, reduce(p[0]), reduce(p[1]), reduce(p[2]));
                    break;
                }
                case Layout::Rgba: {
                    const Sample* p = s + 4 * i;
                    // Alpha goes through the same reduction as the colours, so that both are on
                    // the 8-bit scale when they are mixed.
                    const int a = reduce(p[3]);
                    put(i, OverWhite(reduce(p[0]), a), OverWhite(reduce(p[1]), a), OverWhite(reduce(p[2]), a));
                    break;
                }
            }
        }
    }

    // Writes one level a pixel. A transparent pixel becomes 255, the white it is shown on.
    template <class Sample, class Reduce>
    void convert(const Sample* s, std::size_t count, std::uint8_t* out, Reduce reduce) const {
        const bool haveKey = colourKey.has_value();
        const std::array<int, 3> key = colourKey.value_or(std::array<int, 3>{});
        // The comparison uses the samples before `reduce`: several 16-bit values can share one
        // 8-bit level, and only the exact key is transparent.
        auto keyed = [haveKey, &key](const Sample* p, int n) {
            if (!haveKey) return false;
            for (int k = 0; k < n; ++k)
                if (static_cast<int>(p[k]) != key[static_cast<std::size_t>(k)]) return false;
            return true;
        };
        // The layout is chosen outside the loops, once a strip instead of once a pixel.
        switch (layout) {
            case Layout::Grey:
                for (std::size_t i = 0; i < count; ++i) {
                    const int v = reduce(s[i]);
                    out[i] = keyed(s + i, 1) ? 255
                                             : (type == GDT_Byte ? greyLevel[static_cast<std::size_t>(v)]
                                                                 : static_cast<std::uint8_t>(v));
                }
                break;
            case Layout::GreyAlpha:
                for (std::size_t i = 0; i < count; ++i) {
                    const int raw = reduce(s[2 * i]);
                    const int g = type == GDT_Byte ? greyLevel[static_cast<std::size_t>(raw)] : raw;
                    // Grey is passed as three equal components, so the one mixing rule serves grey
                    // and colour alike.
                    out[i] = static_cast<std::uint8_t>(LuminanceOver(g, g, g, reduce(s[2 * i + 1])));
                }
                break;
            case Layout::Rgb:
                for (std::size_t i = 0; i < count; ++i) {
                    const Sample* p = s + 3 * i;
                    out[i] = keyed(p, 3)
                                 ? 255
                                 : static_cast<std::uint8_t>(Luminance(reduce(p[0]), reduce(p[1]), reduce(p[2])));
                }
                break;
            case Layout::Rgba:
                for (std::size_t i = 0; i < count; ++i) {
                    const Sample* p = s + 4 * i;
                    out[i] = static_cast<std::uint8_t>(
                        LuminanceOver(reduce(p[0]), reduce(p[1]), reduce(p[2]), reduce(p[3])));
                }
                break;
        }
    }

    // Where the stored pixel (x, y) is shown (EXIF / TIFF orientation).
    std::pair<int, int> shown(int x, int y) const {
        // The results lie in a w x h image for orientations 1 to 4 and in an h x w one for 5 to 8.
        // With orientation 6 and a stored image of 4 x 3, pixel (0, 0) goes to (2, 0), the upper
        // right corner, and (3, 0) to (2, 3), the lower right one: a quarter turn clockwise.
        const int w = sourceWidth, h = sourceHeight;
        switch (orientation) {
            case 2: return {w - 1 - x, y};
            case 3: return {w - 1 - x, h - 1 - y};
            case 4: return {x, h - 1 - y};
            case 5: return {y, x};
            case 6: return {h - 1 - y, x};
            case 7: return {h - 1 - y, w - 1 - x};
            case 8: return {y, w - 1 - x};
            default: return {x, y};
        }
    }
};

// The order matters. What the path leads to is checked before GDAL sees it, the type and number of
// bands come before the layout, the layout and level tables before the shortcut for plain grey,
// and the list of bands before the strip height, which depends on the bytes in a row.
GdalImage::GdalImage(const std::string& path, const std::string& name, MessageSink* diagnostics)
    : state_(std::make_unique<State>()) {
    ReadyGdal();
    State& s = *state_;
    s.name = name;
    s.diagnostics = diagnostics;
    s.path = path;
    GdalErrorScope errors(diagnostics);
    // Only the file given, a regular file, is opened: no name GDAL would take
    // for a network address, a virtual file system or a connection string.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Kept before the message is built, as the calls for that may change errno.
        const int err = errno;
        throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: %2"), name, ErrnoMessage(err)));
    }
    if (!S_ISREG(st.st_mode))
        throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: it is not a regular file"), name));
    const RasterFileKind kind = RasterFileKindOf(path);
    // GDAL opens the sources of a VRT by itself, beyond the checks made here, so they have to be
    // looked at before the open.
    if (kind == RasterFileKind::Vrt) CheckVrtSources(path, name);
    const std::vector<const char*> drivers = DriversFor(kind);
    // Holds the names GDAL may read beside the image and has to stay alive until GDALOpenEx
    // returns, since List() only lends its array.
    const CPLStringList siblings = SidecarsOf(path, diagnostics);
    s.dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, drivers.data(),
                           nullptr, siblings.List());
    if (s.dataset == nullptr)
        throw MezorinError(
            Message(MZ_TEXT("Message", "cannot open %1: %2"), name,
                    errors.failure(Message(MZ_TEXT("Message", "not an image of a type this program reads")))));
    const std::string driver = GDALGetDriverShortName(GDALGetDatasetDriver(s.dataset));

    s.sourceWidth = GDALGetRasterXSize(s.dataset);
    s.sourceHeight = GDALGetRasterYSize(s.dataset);
    // Widened before the multiplication: 46341 x 46341 is 2147488281, just above the limit and
    // more than an int holds.
    if (static_cast<std::int64_t>(s.sourceWidth) * s.sourceHeight > kMaxPixels)
        throw MezorinError(Message(
            MZ_TEXT("Message", "cannot open %1: the image is %2 x %3 pixels, beyond the limit of 2147483647 pixels"),
            name, s.sourceWidth, s.sourceHeight));
    const int count = GDALGetRasterCount(s.dataset);
    if (count < 1) throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: the file holds no image"), name));

    GDALRasterBandH first = GDALGetRasterBand(s.dataset, 1);
    s.type = GDALGetRasterDataType(first);
    if (s.type != GDT_Byte && s.type != GDT_UInt16)
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot open %1: its pixels are of type %2; images with 8- or "
                                           "16-bit unsigned samples are read"),
                                   name, GDALGetDataTypeName(s.type)));
    int alpha = 0;
    // Starts at the second band, so the first is taken as grey or red whatever it is said to be. 0
    // stands for no alpha, and of several alpha bands the last one counts.
    for (int b = 2; b <= count; ++b)
        if (GDALGetRasterColorInterpretation(GDALGetRasterBand(s.dataset, b)) == GCI_AlphaBand) alpha = b;
    // The type read from band 1 is used for the whole strip, so the bands that carry grey or
    // colour must share it.
    for (int b = 1; b <= std::min(count, 3); ++b)
        if (GDALGetRasterDataType(GDALGetRasterBand(s.dataset, b)) != s.type)
            throw MezorinError(
                Message(MZ_TEXT("Message", "cannot open %1: its bands have different sample types"), name));

    // The table starts as the identity; a palette or a small bit depth replaces it below.
    for (int v = 0; v < 256; ++v) s.greyLevel[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
    GDALColorTableH palette = GDALGetRasterColorTable(first);
    // From three bands on, the first three are taken as red, green and blue without asking for
    // their colour interpretation.
    if (count >= 3) {
        s.layout = alpha > 3 ? Layout::Rgba : Layout::Rgb;
        s.bands = {1, 2, 3};
    } else {
        // A second band that is not alpha is left out, and the image is read as grey from its
        // first band.
        s.layout = alpha == 2 ? Layout::GreyAlpha : Layout::Grey;
        s.bands = {1};
        if (palette != nullptr && s.type == GDT_Byte) {
            const GDALPaletteInterp interp = GDALGetPaletteInterpretation(palette);
            if (interp != GPI_RGB && interp != GPI_Gray)
                throw MezorinError(
                    Message(MZ_TEXT("Message", "cannot open %1: its colour table is not RGB or grey"), name));
            // An 8-bit sample cannot point past entry 255, so a longer table is cut there.
            const int entries = std::min(GDALGetColorEntryCount(palette), 256);
            s.greyLevel.fill(0);  // indices beyond the table are black
            s.paletteColour.fill(Rgb{0, 0, 0});
            s.hasPalette = true;
            for (int i = 0; i < entries; ++i) {
                const GDALColorEntry* e = GDALGetColorEntry(palette, i);
                // A grey palette has its level in c1 alone. c4 is the entry's alpha and is used up
                // here, so the converters need not know that a palette had transparent entries.
                const int lum = interp == GPI_Gray ? LuminanceOver(e->c1, e->c1, e->c1, e->c4)
                                                   : LuminanceOver(e->c1, e->c2, e->c3, e->c4);
                s.greyLevel[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lum);
                // The same entry as a colour for readRgb. For a grey palette c1 serves as all
                // three components, so both tables describe one appearance.
                const int r = e->c1, g = interp == GPI_Gray ? e->c1 : e->c2, b = interp == GPI_Gray ? e->c1 : e->c3;
                s.paletteColour[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(OverWhite(r, e->c4)),
                                                                static_cast<std::uint8_t>(OverWhite(g, e->c4)),
                                                                static_cast<std::uint8_t>(OverWhite(b, e->c4))};
            }
        } else if (const char* nbits = GDALGetMetadataItem(first, "NBITS", "IMAGE_STRUCTURE");
                   nbits != nullptr && s.type == GDT_Byte) {
            // 1-, 2- and 4-bit grey spread over the 8-bit range.
            const int bits = std::atoi(nbits);
            if (bits >= 1 && bits < 8) {
                // With 2 bits `top` is 3 and the samples 0, 1, 2, 3 become 0, 85, 170, 255; with 1
                // bit they become 0 and 255. Larger samples are held at `top`, so the table has a
                // valid level for all 256 indices.
                const int top = (1 << bits) - 1;
                for (int v = 0; v < 256; ++v)
                    s.greyLevel[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::min(v, top) * 255 / top);
            }
        }
    }
    if (alpha != 0) s.bands.push_back(alpha);

    // A PNG's transparent colour: GDAL gives it as the no-data value.
    if (driver == "PNG" && alpha == 0 && palette == nullptr) {
        // Without alpha there are one or three bands, which fit the three slots. For a grey image
        // the last two stay 0 and are not compared.
        std::array<int, 3> key{};
        bool all = true;
        for (std::size_t k = 0; k < s.bands.size(); ++k) {
            int has = 0;
            const double v = GDALGetRasterNoDataValue(GDALGetRasterBand(s.dataset, s.bands[k]), &has);
            // The range is tested before the conversion to int. A value with a fraction equals no
            // sample, and one band without a usable value means that there is no transparent
            // colour at all.
            if (!has || v < 0 || v > 65535 || v != static_cast<int>(v))
                all = false;
            else
                key[k] = static_cast<int>(v);
        }
        if (all) s.colourKey = key;
    }

    // The orientation: the TIFF tag, or a JPEG's EXIF field.
    if (driver == "GTiff") {
        s.orientation = TiffOrientation(path);
    } else if (driver == "JPEG") {
        // Lets readRgb try libjpeg. Whether the file suits that reader shows only when the first
        // strip is asked for.
        s.jpeg = true;
        if (const char* value = GDALGetMetadataItem(s.dataset, "EXIF_Orientation", nullptr)) {
            const int o = std::atoi(value);
            // A missing or unusable value leaves the orientation at 1, as stored.
            if (o >= 1 && o <= 8) s.orientation = o;
        }
    }

    bool identity = true;
    // Looks at the table's content and not at its origin, so a palette that is a plain grey ramp
    // also gets the short way.
    for (int v = 0; v < 256; ++v) identity = identity && s.greyLevel[static_cast<std::size_t>(v)] == v;
    s.plainGrey = s.layout == Layout::Grey && s.type == GDT_Byte && identity && !s.colourKey;

    int blockWidth = 0, blockHeight = 0;
    GDALGetBlockSize(first, &blockWidth, &blockHeight);
    // The bytes of one stored row over all the bands read: 10000 pixels of three 16-bit bands take
    // 60000. Never below 1.
    const std::int64_t rowBytes =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(s.sourceWidth) * static_cast<std::int64_t>(s.bands.size()) *
                                      (s.type == GDT_UInt16 ? 2 : 1));
    // Strips of whole blocks read each block once (with GDAL's block cache,
    // rasterio/gdal_setup.cpp, the memory an open takes beyond the grid);
    // blocks taller than a strip are kept while the strips go through them.
    s.stripRows = StripRows(rowBytes, blockHeight, s.sourceHeight);
    // When a block is taller than a strip, several strips need the same blocks, and the cache is
    // sized for one full row of them: with blocks of 512 rows that is 512 * rowBytes. Otherwise no
    // block is needed twice and 0 is passed.
    FitBlockCache(blockHeight > s.stripRows ? rowBytes * blockHeight : 0);
}

GdalImage::~GdalImage() {
    if (state_->dataset != nullptr) {
        // Closing can make GDAL report errors as well, so a scope is in place for it.
        GdalErrorScope errors(state_->diagnostics);
        GDALClose(state_->dataset);
    }
}

// Both sizes are those of the image as shown. Code that reads rows has to use sourceWidth and
// sourceHeight instead, which differ from these when the image is turned.
int GdalImage::width() const { return state_->turned() ? state_->sourceHeight : state_->sourceWidth; }
int GdalImage::height() const { return state_->turned() ? state_->sourceWidth : state_->sourceHeight; }

// The pass for every orientation: strips come in stored order, and each pixel is put where it is
// shown. The histogram is counted from the strips as they are read, since turning an image does
// not change how often a level occurs.
LuminanceGrid GdalImage::luminance(LuminanceHistogram& histogram, Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    LuminanceGrid grid(width(), height());
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    // Cleared at the start and set only after the last strip, so a pass that throws leaves zeros
    // and no partial counts.
    histogram.fill(0);
    HistogramCounter counter;
    const auto w = static_cast<std::size_t>(s.sourceWidth);
    std::vector<std::uint8_t> raw, strip;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readLuminance(y0, rows, raw, strip, errors);
        counter.add(strip.data(), strip.size());
        if (s.orientation == 1) {
            // Spread into the columns a band of rows at a time, so that both
            // the strip and the grid are walked in cache-sized runs.
            for (int b0 = 0; b0 < rows; b0 += kBandRows) {
                const int b1 = std::min(rows, b0 + kBandRows);
                for (int x = 0; x < s.sourceWidth; ++x) {
                    // Points at row y0 of the column, so that `r` counts rows within the strip for
                    // the source and the target alike.
                    std::uint8_t* column = grid[x] + y0;
                    const std::uint8_t* in = strip.data() + static_cast<std::size_t>(x);
                    for (int r = b0; r < b1; ++r) column[r] = in[static_cast<std::size_t>(r) * w];
                }
                progress.setPosition(y0 + b1);
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* in = strip.data() + static_cast<std::size_t>(r) * w;
                for (int x = 0; x < s.sourceWidth; ++x) {
                    // For orientations 5 to 8 the pair comes back with the axes exchanged, which
                    // fits the grid because width() and height() exchange them too.
                    const auto [gx, gy] = s.shown(x, y0 + r);
                    grid[gx][gy] = in[x];
                }
            }
            progress.setPosition(y0 + rows);
        }
    }
    histogram = counter.total();
    return grid;
}

namespace {

// A preview of a w x h image scaled to fit maxWidth x maxHeight, the aspect
// ratio kept, at least one pixel each way; its levels all 0 until filled.
// Empty for an empty image or box.
LuminancePreview SizedPreview(std::int64_t w, std::int64_t h, int maxWidth, int maxHeight) {
    LuminancePreview preview;
    if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0) return preview;
    // An image of 4000 x 1000 in a box of 800 x 600 first gets the full height, which asks for a
    // width of 2400. That is too wide, so the width becomes 800 and the height 800 * 1000 / 4000 =
    // 200.
    std::int64_t pw = maxHeight * w / h, ph = maxHeight;
    if (pw > maxWidth) {
        pw = maxWidth;
        ph = maxWidth * h / w;
    }
    // A very long image can round to nothing: 10000 x 10 in a box of 100 x 100 gives a height of
    // 100 * 10 / 10000 = 0, raised to 1 here.
    preview.width = static_cast<int>(std::max<std::int64_t>(1, pw));
    preview.height = static_cast<int>(std::max<std::int64_t>(1, ph));
    preview.luminance.assign(static_cast<std::size_t>(preview.width) * static_cast<std::size_t>(preview.height), 0);
    return preview;
}

// The image pixel (along one axis of `size` pixels) under the centre of
// preview pixel `p` of `count`.
std::int32_t PreviewSample(int p, int count, std::int64_t size) {
    // For 4 preview pixels over 10 image pixels this gives 1, 3, 6 and 8. As 2 * p + 1 is less
    // than 2 * count, the result stays below `size`. `size` makes the product 64-bit.
    return static_cast<std::int32_t>((2 * p + 1) * size / (2 * count));
}

}  // namespace

// histogramAndPreview, thresholded, scaledThresholded and inkRead place pixels by their stored row
// and column and do not turn them, so their results match the image as shown only when this is
// true.
bool GdalImage::streamable() const { return state_->orientation == 1; }

// Gives the histogram and the preview in one pass without holding the image: each preview row is
// filled at the moment its source row is in the strip.
LuminanceHistogram GdalImage::histogramAndPreview(LuminancePreview& preview, int maxWidth, int maxHeight,
                                                  Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    // The preview's size and the pixels it samples, as PreviewOf takes them.
    const std::int64_t w = s.sourceWidth, h = s.sourceHeight;
    preview = SizedPreview(w, h, maxWidth, maxHeight);
    std::vector<std::int32_t> columns;  // the source column of each preview column
    // For each stored row, the preview rows that sample it. Most lists are empty when the image is
    // shrunk; when it is enlarged, one row serves several: with 2 rows shown as 4, row 0 has
    // preview rows 0 and 1.
    std::vector<std::vector<std::int32_t>> rowsAt(static_cast<std::size_t>(std::max<std::int64_t>(h, 0)));
    for (int px = 0; px < preview.width; ++px) columns.push_back(PreviewSample(px, preview.width, w));
    for (int py = 0; py < preview.height; ++py)
        rowsAt[static_cast<std::size_t>(PreviewSample(py, preview.height, h))].push_back(py);
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    HistogramCounter counter;
    const auto sw = static_cast<std::size_t>(s.sourceWidth);
    std::vector<std::uint8_t> raw, strip;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readLuminance(y0, rows, raw, strip, errors);
        // All pixels are counted, not just those the preview samples.
        counter.add(strip.data(), strip.size());
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* in = strip.data() + static_cast<std::size_t>(r) * sw;
            for (const std::int32_t py : rowsAt[static_cast<std::size_t>(y0 + r)])
                for (int px = 0; px < preview.width; ++px)
                    preview.luminance[static_cast<std::size_t>(py) * static_cast<std::size_t>(preview.width) +
                                      static_cast<std::size_t>(px)] = in[columns[static_cast<std::size_t>(px)]];
        }
        progress.setPosition(y0 + rows);
    }
    return counter.total();
}

PixelGrid GdalImage::thresholded(const ThresholdChoice& choice, Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    // Threshold and inversion are worked out once for the 256 possible levels, which leaves one
    // lookup a pixel.
    const std::array<std::uint8_t, 256> table = StrokeTable(choice.threshold, choice.invert);
    PixelGrid grid(s.sourceWidth, s.sourceHeight);
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    const auto w = static_cast<std::size_t>(s.sourceWidth);
    std::vector<std::uint8_t> raw, strip;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readLuminance(y0, rows, raw, strip, errors);
        // The same walk in bands of kBandRows as in luminance: the grid is stored by columns and
        // the strip by rows, and short runs keep both in the cache.
        for (int b0 = 0; b0 < rows; b0 += kBandRows) {
            const int b1 = std::min(rows, b0 + kBandRows);
            for (int x = 0; x < s.sourceWidth; ++x) {
                auto column = grid[x];
                const std::uint8_t* in = strip.data() + static_cast<std::size_t>(x);
                for (int r = b0; r < b1; ++r) column[y0 + r] = table[in[static_cast<std::size_t>(r) * w]];
            }
            progress.setPosition(y0 + b1);
        }
    }
    return grid;
}

// The classifier is borrowed: it is never deleted here and has to outlive the passes that use it.
// Null brings back plain luminance. It acts through readLuminance, so passes that read RGB
// directly, such as colourClasses, do not notice it.
void GdalImage::setInk(InkClassifier* classifier) { state_->ink = classifier; }

PixelGrid GdalImage::scaledThresholded(const ThresholdChoice& choice, int scale, Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    PixelGrid grid(s.sourceWidth * scale, s.sourceHeight * scale);
    // Takes the stored rows and fills `grid`, which is `scale` times as large each way.
    ScaledThreshold scaled(s.sourceWidth, s.sourceHeight, scale, choice.threshold, choice.invert, grid);
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    const auto w = static_cast<std::size_t>(s.sourceWidth);
    std::vector<std::uint8_t> raw, strip;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readLuminance(y0, rows, raw, strip, errors);
        // addRow is given no row number, so the rows must come from the top, each of them once,
        // with finish() after the last.
        for (int r = 0; r < rows; ++r) scaled.addRow(strip.data() + static_cast<std::size_t>(r) * w);
        progress.setPosition(y0 + rows);
    }
    scaled.finish();
    return grid;
}

PixelGrid GdalImage::inkRead(const std::vector<Rgb>& inks, int scale, const std::string& name, InkScale& used,
                             Progress& progress) {
    const State& s = *state_;
    // Lives outside the lambda so that its memory is reused from call to call.
    std::vector<std::uint8_t> raw;
    // Lends ReadInkImage the strip reader, so that it needs to know nothing of GDAL. It chooses
    // the rows itself: those of a colour JPEG go through libjpeg as long as they are asked for in
    // order from row 0.
    auto read = [&](int y0, int rows, std::vector<std::uint8_t>& out) {
        // The scope covers a single read and not the work done between the reads.
        const GdalErrorScope errors(s.diagnostics);
        s.readRgb(y0, rows, raw, out, errors);
    };
    return ReadInkImage(read, s.sourceWidth, s.sourceHeight, s.stripRows, inks, scale, name, used, progress);
}

std::vector<ColourClass> GdalImage::colourClasses(Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    // Built without inks, because it is used here only to learn which colours occur.
    InkClassifier classifier({});
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    std::vector<std::uint8_t> raw;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readRgb(y0, rows, raw, s.rgb, errors);
        classifier.learn(s.rgb.data(), s.rgb.size() / 3);
        progress.setPosition(y0 + rows);
    }
    // Comes after the last strip and before classes(), so that the classes rest on the whole
    // image.
    classifier.finish();
    return classifier.classes();
}

// An image with three or more bands counts as coloured without a look at its pixels. For a palette
// the entries decide, even ones no pixel uses; the black filler behind a short table does not
// count as a colour.
bool GdalImage::coloured() const {
    const State& s = *state_;
    if (s.layout == Layout::Rgb || s.layout == Layout::Rgba) return true;
    if (!s.hasPalette) return false;
    return std::any_of(s.paletteColour.begin(), s.paletteColour.end(),
                       [](const Rgb& c) { return c.r != c.g || c.g != c.b; });
}

ColourPreview GdalImage::colourPreview(int maxWidth, int maxHeight, Progress& progress) {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    // The sizes as shown, since the preview is laid out that way even though the rows arrive in
    // stored order.
    const std::int64_t w = width(), h = height();
    // Only its sides and number of pixels are used, so that both kinds of preview follow one rule
    // for their size.
    const LuminancePreview sized = SizedPreview(w, h, maxWidth, maxHeight);
    ColourPreview preview;
    preview.width = sized.width;
    preview.height = sized.height;
    preview.pixels.assign(sized.luminance.size(), Rgb{255, 255, 255});
    // The preview columns and rows that sample each column and row as shown.
    std::vector<std::vector<int>> columnsAt(static_cast<std::size_t>(std::max<std::int64_t>(w, 0)));
    // Two lists, for columns and for rows, because a turned image reaches a preview row from many
    // stored rows. The pixels cannot be picked by stored row alone as in histogramAndPreview.
    std::vector<std::vector<int>> rowsAt(static_cast<std::size_t>(std::max<std::int64_t>(h, 0)));
    for (int px = 0; px < preview.width; ++px)
        columnsAt[static_cast<std::size_t>(PreviewSample(px, preview.width, w))].push_back(px);
    for (int py = 0; py < preview.height; ++py)
        rowsAt[static_cast<std::size_t>(PreviewSample(py, preview.height, h))].push_back(py);
    InkClassifier classifier({});
    progress.setPosition(0);
    progress.setMax(s.sourceHeight);
    std::vector<std::uint8_t> raw;
    for (int y0 = 0; y0 < s.sourceHeight; y0 += s.stripRows) {
        const int rows = std::min(s.stripRows, s.sourceHeight - y0);
        s.readRgb(y0, rows, raw, s.rgb, errors);
        // Before any row is skipped, so that the classes come from all pixels and not from the few
        // in the preview.
        classifier.learn(s.rgb.data(), s.rgb.size() / 3);
        for (int r = 0; r < rows; ++r) {
            // Unturned, a stored row is one row as shown: most are sampled by no preview row.
            if (!s.turned() && rowsAt[static_cast<std::size_t>(s.shown(0, y0 + r).second)].empty()) continue;
            const std::uint8_t* in =
                s.rgb.data() + 3 * static_cast<std::size_t>(r) * static_cast<std::size_t>(s.sourceWidth);
            for (int x = 0; x < s.sourceWidth; ++x) {
                const auto [gx, gy] = s.shown(x, y0 + r);
                const std::uint8_t* p = in + 3 * static_cast<std::size_t>(x);
                const Rgb colour{p[0], p[1], p[2]};
                // Most pixels find one of the two lists empty and write nothing; in an enlarged
                // preview one pixel fills every pair of the listed rows and columns.
                for (const int py : rowsAt[static_cast<std::size_t>(gy)])
                    for (const int px : columnsAt[static_cast<std::size_t>(gx)])
                        preview.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(preview.width) +
                                       static_cast<std::size_t>(px)] = colour;
            }
        }
        progress.setPosition(y0 + rows);
    }
    classifier.finish();
    preview.classes = classifier.classes();
    return preview;
}

// Does for levels already in memory what scaledThresholded does while reading, with the same
// ScaledThreshold. As the grid holds the image as shown, this way also serves turned images.
PixelGrid ThresholdAtScale(const LuminanceGrid& levels, const ThresholdChoice& choice, int scale) {
    const std::int32_t w = levels.width(), h = levels.height();
    PixelGrid grid(w * scale, h * scale);
    ScaledThreshold scaled(w, h, scale, choice.threshold, choice.invert, grid);
    // The grid is stored by columns while addRow wants a row in one piece, so each row is gathered
    // here first.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = levels[x][y];
        scaled.addRow(row.data());
    }
    scaled.finish();
    return grid;
}

// Uses the same size and sample positions as histogramAndPreview, so an image that can be streamed
// gets the same preview either way.
LuminancePreview PreviewOf(const LuminanceGrid& luminance, int maxWidth, int maxHeight) {
    const std::int64_t w = luminance.width(), h = luminance.height();
    LuminancePreview preview = SizedPreview(w, h, maxWidth, maxHeight);
    for (int px = 0; px < preview.width; ++px) {
        // Columns are the outer loop because a grid column lies in one piece.
        const std::uint8_t* column = luminance[PreviewSample(px, preview.width, w)];
        for (int py = 0; py < preview.height; ++py)
            preview.luminance[static_cast<std::size_t>(py) * static_cast<std::size_t>(preview.width) +
                              static_cast<std::size_t>(px)] = column[PreviewSample(py, preview.height, h)];
    }
    return preview;
}

Georeference GdalImage::georeference() const {
    const State& s = *state_;
    GdalErrorScope errors(s.diagnostics);
    Georeference georef;
    std::array<double, 6> transform{};
    // Left unset when GDAL knows no transform, so that a caller can tell a missing one from a real
    // one.
    if (GDALGetGeoTransform(s.dataset, transform.data()) == CE_None) georef.geoTransform = transform;
    // The handle belongs to the dataset and must not be released here.
    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(s.dataset)) georef.srsWkt = WktOf(srs);
    // What GDAL found comes first; a .prj beside the image is read only when that gave no WKT.
    if (georef.srsWkt.empty()) georef.srsWkt = PrjBeside(s.path, s.diagnostics);
    return georef;
}

}  // namespace mz
