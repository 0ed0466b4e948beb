#include "imageio/image_import.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "io/file_util.h"
#include "io/raster_file_kind.h"

namespace mz {

namespace {

constexpr std::int64_t kMaxPixels = std::numeric_limits<std::int32_t>::max();
// Rows binarised together before they are spread into the column-major grid.
constexpr int kBandRows = 64;

// Qt refuses images above a global allocation limit (256 MB by default), which
// a 100-megapixel colour scan exceeds. The pixel-count limit of the raster
// bounds what is read: 2^31 pixels of 8 bytes (16-bit RGBA) are 16 GiB.
void RaiseReaderLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kLimitMb = 16384;
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < kLimitMb) QImageReader::setAllocationLimit(kLimitMb);
    });
}

[[noreturn]] void ThrowTooLarge(const std::string& path, std::int64_t width, std::int64_t height) {
    throw MezorinError(Message(
        MZ_TEXT("Message", "cannot open %1: the image is %2 x %3 pixels, beyond the limit of 2147483647 pixels"),
        Quoted(path), width, height));
}

// The size a PNG, BMP or PBM/PGM/PPM header states. Qt's readers refuse some
// headers of images far beyond the limit without saying why, so these simple
// headers are read here; Qt's own size covers the others.
std::optional<std::pair<std::int64_t, std::int64_t>> StatedSize(RasterFileKind kind, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::uint8_t head[512];
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    auto le32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(head[at]) | (static_cast<std::uint32_t>(head[at + 1]) << 8) |
            (static_cast<std::uint32_t>(head[at + 2]) << 16) | (static_cast<std::uint32_t>(head[at + 3]) << 24));
    };
    if (kind == RasterFileKind::Png) {
        // The IHDR chunk comes first: big-endian width and height at 16 and 20.
        if (n < 24) return std::nullopt;
        auto be32 = [&](std::size_t at) {
            return (static_cast<std::int64_t>(head[at]) << 24) | (static_cast<std::int64_t>(head[at + 1]) << 16) |
                   (static_cast<std::int64_t>(head[at + 2]) << 8) | static_cast<std::int64_t>(head[at + 3]);
        };
        return std::make_pair(be32(16), be32(20));
    }
    if (kind == RasterFileKind::Bmp) {
        if (n < 26 || le32(14) < 40) return std::nullopt;  // the old 12-byte header holds 16-bit sizes
        const std::int64_t height = le32(22);              // negative for rows stored top-down
        return std::make_pair(static_cast<std::int64_t>(le32(18)), height < 0 ? -height : height);
    }
    if (kind == RasterFileKind::Pnm) {
        // "Pn", then width and height as decimal numbers between white space
        // and comments that run to the end of the line.
        std::size_t at = 2;
        std::int64_t numbers[2] = {0, 0};
        for (std::int64_t& number : numbers) {
            while (at < n && (std::isspace(head[at]) != 0 || head[at] == '#')) {
                if (head[at] == '#')
                    while (at < n && head[at] != '\n') ++at;
                else
                    ++at;
            }
            if (at >= n || std::isdigit(head[at]) == 0) return std::nullopt;
            for (; at < n && std::isdigit(head[at]) != 0; ++at)
                number = std::min<std::int64_t>(number * 10 + (head[at] - '0'), 1LL << 40);
        }
        return std::make_pair(numbers[0], numbers[1]);
    }
    return std::nullopt;
}

QByteArray QtFormatName(RasterFileKind kind) {
    switch (kind) {
        case RasterFileKind::Png: return "png";
        case RasterFileKind::Jpeg: return "jpeg";
        case RasterFileKind::Tiff: return "tiff";
        case RasterFileKind::Bmp: return "bmp";
        case RasterFileKind::Pnm: return "ppm";  // one reader for PBM, PGM and PPM
        case RasterFileKind::Selection:
        case RasterFileKind::Gif:
        case RasterFileKind::WebP:
        case RasterFileKind::Jpeg2000:
        case RasterFileKind::Vrt: break;  // read through GDAL only
    }
    return {};
}

// Luminance of each entry of an indexed image's colour table; entries the
// table lacks are black.
std::array<std::uint8_t, 256> IndexLuminance(const QImage& image) {
    std::array<std::uint8_t, 256> table{};
    const QList<QRgb> colours = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(colours.size(), 256); ++i)
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(LuminanceOf(colours[i]));
    return table;
}

// Calls row(y, luminance) for every row with the luminance of its pixels.
template <class RowFn>
void ForEachLuminanceRow(const QImage& image, RowFn&& row) {
    const int width = image.width();
    const int height = image.height();
    if (image.isNull()) return;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width));
    std::uint8_t* out = buffer.data();
    switch (image.format()) {
        case QImage::Format_Grayscale8:
            // Grey levels are the luminance: the rows are handed over as they are.
            for (int y = 0; y < height; ++y) row(y, image.constScanLine(y));
            break;
        case QImage::Format_Indexed8: {
            const std::array<std::uint8_t, 256> table = IndexLuminance(image);
            for (int y = 0; y < height; ++y) {
                const uchar* in = image.constScanLine(y);
                for (int x = 0; x < width; ++x) out[x] = table[in[x]];
                row(y, out);
            }
            break;
        }
        case QImage::Format_RGB32:
            for (int y = 0; y < height; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    out[x] = static_cast<std::uint8_t>(Luminance(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
                row(y, out);
            }
            break;
        case QImage::Format_ARGB32:
            for (int y = 0; y < height; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(LuminanceOf(in[x]));
                row(y, out);
            }
            break;
        default:
            // DecodeImageFile never returns another format; images made
            // elsewhere are brought to one that is read directly.
            {
                const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
                if (converted.isNull()) throw std::bad_alloc();
                ForEachLuminanceRow(converted, row);
                break;
            }
    }
}

// The formats read directly: grey and indexed 8-bit, and 32-bit RGB with or
// without (straight) alpha. Everything else is converted by Qt.
QImage Normalized(QImage image) {
    switch (image.format()) {
        case QImage::Format_Grayscale8:
        case QImage::Format_Indexed8:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: return image;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: return image.convertToFormat(QImage::Format_Indexed8);
        case QImage::Format_Grayscale16: return image.convertToFormat(QImage::Format_Grayscale8);
        default: return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

}  // namespace

int LuminanceOf(QRgb argb) { return LuminanceOver(qRed(argb), qGreen(argb), qBlue(argb), qAlpha(argb)); }

QImage DecodeImageFile(const std::string& path) {
    RasterFileKind kind = RasterFileKind::Selection;
    {
        // The reader's own messages do not tell a missing file from a folder
        // or a permission problem.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) {
            const int err = errno;
            throw MezorinError(Message(MZ_TEXT("Message", "cannot open %1: %2"), Quoted(path), ErrnoMessage(err)));
        }
        std::uint8_t head[kRasterSignatureBytes];
        const std::size_t got = std::fread(head, 1, sizeof head, probe);
        const bool failed = std::ferror(probe) != 0;
        const int err = errno;
        std::fclose(probe);
        if (failed)
            throw MezorinError(Message(MZ_TEXT("Message", "cannot read %1: %2"), Quoted(path), ErrnoMessage(err)));
        kind = RasterFileKindOfBytes(head, got);
    }
    return DecodeImageFile(path, kind);
}

QImage DecodeImageFile(const std::string& path, RasterFileKind kind) {
    if (kind == RasterFileKind::Selection)
        throw MezorinError(Message(
            MZ_TEXT("Message", "cannot open %1: not a PNG, TIFF, BMP, PBM/PGM/PPM or JPEG image"), Quoted(path)));
    const QByteArray format = QtFormatName(kind);
    if (format.isEmpty())
        throw MezorinError(Message(
            MZ_TEXT("Message", "cannot open %1: reading %2 images needs GDAL, and this program was built without it"),
            Quoted(path), std::string(RasterFileKindName(kind))));
    if (!QImageReader::supportedImageFormats().contains(format))
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot open %1: reading %2 images needs the Qt image format "
                                           "plugins (Debian package qt6-image-formats-plugins)"),
                                   Quoted(path), format.toUpper().toStdString()));

    RaiseReaderLimit();
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)), format);
    reader.setAutoDetectImageFormat(false);
    // Pixels as image viewers show them: an orientation tag is applied.
    reader.setAutoTransform(true);
    if (const auto stated = StatedSize(kind, path); stated && stated->first * stated->second > kMaxPixels)
        ThrowTooLarge(path, stated->first, stated->second);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > kMaxPixels)
        ThrowTooLarge(path, size.width(), size.height());

    QImage image = reader.read();
    if (image.isNull()) {
        const QString why = reader.errorString();
        throw MezorinError(Message(MZ_TEXT("Message", "cannot read the image %1: %2"), Quoted(path),
                                   why.isEmpty() ? Message(MZ_TEXT("Message", "damaged or not enough memory"))
                                                 : Message::Verbatim(why.toStdString())));
    }
    if (static_cast<std::int64_t>(image.width()) * image.height() > kMaxPixels)
        ThrowTooLarge(path, image.width(), image.height());
    image = Normalized(std::move(image));
    if (image.isNull()) throw MezorinError(Message(MZ_TEXT("Message", "not enough memory to read %1"), Quoted(path)));
    return image;
}

LuminanceHistogram HistogramOf(const QImage& image) {
    HistogramCounter counter;
    const auto width = static_cast<std::size_t>(image.width());
    ForEachLuminanceRow(image, [&](int, const std::uint8_t* luminance) { counter.add(luminance, width); });
    return counter.total();
}

QImage LuminanceImage(const QImage& image) {
    QImage out(image.size(), QImage::Format_Grayscale8);
    if (out.isNull() && !image.isNull()) throw std::bad_alloc();
    const auto width = static_cast<std::size_t>(image.width());
    ForEachLuminanceRow(
        image, [&](int y, const std::uint8_t* luminance) { std::copy(luminance, luminance + width, out.scanLine(y)); });
    return out;
}

PixelGrid BinarizeImage(const QImage& image, int threshold, Progress& progress, bool invert) {
    const int width = image.width();
    const int height = image.height();
    if (static_cast<std::int64_t>(width) * height > kMaxPixels)
        throw MezorinError(Message(
            MZ_TEXT("Message", "the image is %1 x %2 pixels, beyond the limit of 2147483647 pixels"), width, height));
    PixelGrid grid(width, height);
    progress.setPosition(0);
    progress.setMax(height);
    if (width == 0 || height == 0) {
        progress.setPosition(height);
        return grid;
    }

    const std::array<std::uint8_t, 256> value = StrokeTable(threshold, invert);

    // Rows are binarised into a band, and each full band is spread into the
    // columns, so both the image and the grid are walked in cache-sized runs.
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> band(w * kBandRows);
    int bandStart = 0;
    auto flush = [&](int bandEnd) {
        const int rows = bandEnd - bandStart;
        for (int x = 0; x < width; ++x) {
            const PixelGrid::Column column = grid[x];
            const std::uint8_t* in = band.data() + x;
            for (int r = 0; r < rows; ++r) column[bandStart + r] = in[static_cast<std::size_t>(r) * w];
        }
        // One step per row; the band's rows are counted at once.
        progress.setPosition(bandEnd);
        bandStart = bandEnd;
    };
    ForEachLuminanceRow(image, [&](int y, const std::uint8_t* luminance) {
        std::uint8_t* out = band.data() + static_cast<std::size_t>(y - bandStart) * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = value[luminance[x]];
        if (y + 1 - bandStart == kBandRows || y + 1 == height) flush(y + 1);
    });
    return grid;
}

void ReadImageFile(const std::string& path, std::optional<int> threshold, Session& session, Progress& progress,
                   bool invert) {
    const QImage image = DecodeImageFile(path);
    const int t = threshold ? *threshold : OtsuThreshold(HistogramOf(image));
    InstallRaster(BinarizeImage(image, t, progress, invert), session);
}

void PrepareImageIo() {
    RaiseReaderLimit();
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (RasterFileKind kind :
         {RasterFileKind::Png, RasterFileKind::Jpeg, RasterFileKind::Tiff, RasterFileKind::Bmp, RasterFileKind::Pnm}) {
        const QByteArray format = QtFormatName(kind);
        if (!readable.contains(format)) continue;
        // A reader for the format makes the loader load its plugin now.
        QByteArray nothing;
        QBuffer buffer(&nothing);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        (void)reader.canRead();
    }
    (void)QImageWriter::supportedImageFormats();
}

}  // namespace mz
