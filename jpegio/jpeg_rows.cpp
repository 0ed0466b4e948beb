#include "jpegio/jpeg_rows.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <csetjmp>
#include <cstring>

namespace mz {

namespace {

// libjpeg's errors end in a jump back to the call that started the work;
// warnings (damaged data it decodes around) are counted.
struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf back{};
    bool warned = false;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(errors->back, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) reinterpret_cast<ErrorManager*>(cinfo->err)->warned = true;
}

void OutputMessage(j_common_ptr) {}

// The Orientation field (274) of the first image of an EXIF block ("Exif",
// two zero bytes, then a TIFF header and its first directory): 1 when it has
// none, 0 when the block is cut short or not laid out as one.
int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 0;
    const std::uint8_t* tiff = data + 6;
    const std::size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
    auto number = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) {
            const std::uint32_t b = tiff[at + static_cast<std::size_t>(k)];
            v |= little ? b << (8 * k) : b << (8 * (bytes - 1 - k));
        }
        return v;
    };
    if (number(2, 2) != 42) return 0;
    const std::size_t ifd = number(4, 4);
    if (ifd > n || n - ifd < 2) return 0;
    const std::size_t entries = number(ifd, 2);
    if ((n - ifd - 2) / 12 < entries) return 0;
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t at = ifd + 2 + 12 * e;
        if (number(at, 2) != 274) continue;
        if (number(at + 2, 2) != 3 || number(at + 4, 4) != 1) return 0;  // one SHORT, as written
        return static_cast<int>(number(at + 8, 2));
    }
    return 1;
}

}  // namespace

struct JpegRows::Decoder {
    std::FILE* file = nullptr;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    bool created = false;
    bool failed = false;
    int orientation = 1;

    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (file != nullptr) std::fclose(file);
    }
};

JpegRows::JpegRows(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
JpegRows::~JpegRows() = default;

std::unique_ptr<JpegRows> JpegRows::Open(const std::string& path, int width, int height) {
    std::unique_ptr<JpegRows> rows = Open(path);
    if (!rows || rows->width() != width || rows->height() != height) return nullptr;
    return rows;
}

std::unique_ptr<JpegRows> JpegRows::Open(const std::string& path) {
    auto d = std::make_unique<Decoder>();
    d->file = std::fopen(path.c_str(), "rbe");
    if (d->file == nullptr) return nullptr;
    jpeg_decompress_struct& cinfo = d->cinfo;
    cinfo.err = jpeg_std_error(&d->errors.base);
    d->errors.base.error_exit = ErrorExit;
    d->errors.base.emit_message = EmitMessage;
    d->errors.base.output_message = OutputMessage;
    if (setjmp(d->errors.back) != 0) return nullptr;  // the decoder's destructor cleans up
    jpeg_create_decompress(&cinfo);
    d->created = true;
    jpeg_stdio_src(&cinfo, d->file);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || d->errors.warned) return nullptr;
    if (cinfo.num_components != 3 || cinfo.data_precision != 8 || jpeg_has_multiple_scans(&cinfo) ||
        (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB))
        return nullptr;
    // The first EXIF block tells the orientation; a second one, or one that
    // cannot be read, leaves it unknown.
    int exifBlocks = 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        d->orientation = ++exifBlocks == 1 ? ExifOrientation(m->data, m->data_length) : 0;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (d->errors.warned || cinfo.output_components != 3) return nullptr;
    return std::unique_ptr<JpegRows>(new JpegRows(std::move(d)));
}

int JpegRows::width() const { return static_cast<int>(decoder_->cinfo.image_width); }
int JpegRows::height() const { return static_cast<int>(decoder_->cinfo.image_height); }
int JpegRows::orientation() const { return decoder_->orientation; }

int JpegRows::nextRow() const { return static_cast<int>(decoder_->cinfo.output_scanline); }

bool JpegRows::read(int rows, std::uint8_t* out) {
    Decoder& d = *decoder_;
    if (d.failed) return false;
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (rows < 0 || static_cast<JDIMENSION>(rows) > cinfo.output_height - cinfo.output_scanline) {
        d.failed = true;
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    // Everything below the jump point is plain data: nothing to unwind.
    if (setjmp(d.errors.back) != 0) {
        d.failed = true;
        return false;
    }
    for (int r = 0; r < rows;) {
        JSAMPROW row[4];
        const int want = rows - r < 4 ? rows - r : 4;
        for (int k = 0; k < want; ++k) row[k] = out + static_cast<std::size_t>(r + k) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, row, static_cast<JDIMENSION>(want));
        if (got == 0 || d.errors.warned) {
            d.failed = true;
            return false;
        }
        r += static_cast<int>(got);
    }
    return true;
}

}  // namespace mz
