/*
 * Decodes the rows of a three-component, 8-bit, single-scan JPEG to RGB through libjpeg, from the
 * top down. Open checks the header against the expected size and returns null for a file it does
 * not take; after that, each read continues where the last one stopped. Warnings count as failures
 * just as errors do, and once a read has failed the later ones return false too.
 */
#include "rasterio/jpeg_rows.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <csetjmp>

namespace mz {

namespace {

// libjpeg's errors end in a jump back to the call that started the work;
// warnings (damaged data it decodes around) are counted.
struct ErrorManager {
    // Must stay the first member: libjpeg holds a pointer to it, which the handlers cast back to
    // ErrorManager.
    jpeg_error_mgr base{};
    std::jmp_buf back{};
    bool warned = false;
};

// libjpeg requires that this does not return; its default handler ends the process.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(errors->back, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) reinterpret_cast<ErrorManager*>(cinfo->err)->warned = true;
}

void OutputMessage(j_common_ptr) {}

}  // namespace

struct JpegRows::Decoder {
    std::FILE* file = nullptr;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    bool created = false;
    bool failed = false;

    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (file != nullptr) std::fclose(file);
    }
};

JpegRows::JpegRows(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
JpegRows::~JpegRows() = default;

std::unique_ptr<JpegRows> JpegRows::Open(const std::string& path, int width, int height) {
    auto d = std::make_unique<Decoder>();
    d->file = std::fopen(path.c_str(), "rbe");
    if (d->file == nullptr) return nullptr;
    jpeg_decompress_struct& cinfo = d->cinfo;
    cinfo.err = jpeg_std_error(&d->errors.base);
    d->errors.base.error_exit = ErrorExit;
    d->errors.base.emit_message = EmitMessage;
    d->errors.base.output_message = OutputMessage;
    // Set before jpeg_create_decompress, which can itself raise an error; created is then still
    // false.
    if (setjmp(d->errors.back) != 0) return nullptr;  // the decoder's destructor cleans up
    jpeg_create_decompress(&cinfo);
    d->created = true;
    jpeg_stdio_src(&cinfo, d->file);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || d->errors.warned) return nullptr;
    // A file with several scans, such as a progressive one, would make libjpeg buffer the
    // coefficients of the whole image.
    if (cinfo.num_components != 3 || cinfo.data_precision != 8 || jpeg_has_multiple_scans(&cinfo) ||
        (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB) ||
        static_cast<long>(cinfo.image_width) != width || static_cast<long>(cinfo.image_height) != height)
        return nullptr;
    // Comes after jpeg_read_header, which sets the default, and before decompression starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (d->errors.warned || cinfo.output_components != 3) return nullptr;
    return std::unique_ptr<JpegRows>(new JpegRows(std::move(d)));
}

int JpegRows::nextRow() const { return static_cast<int>(decoder_->cinfo.output_scanline); }

// Sets its own jump point in each call, since the one from Open belongs to a frame that has
// returned.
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
    // Ten rows are asked for as 4, 4 and 2; libjpeg may deliver fewer, so r advances by what it
    // got.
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
