// The rows of a colour JPEG decoded by libjpeg straight into interleaved RGB,
// from the top down: the colour open's short way through the commonest kind
// of scan. The samples are the ones GDAL's JPEG driver gives (the same
// library with the same decoding settings); a file this does not read in one
// sequential pass is left to GDAL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mz {

class JpegRows {
public:
    // The rows of `path`, or null where it is no JPEG read here: not three
    // 8-bit components of YCbCr or RGB, progressive (decoded as a whole),
    // another size than `width` x `height`, or anything libjpeg warns about in
    // its header.
    static std::unique_ptr<JpegRows> Open(const std::string& path, int width, int height);
    // The same of any size; width() and height() tell it.
    static std::unique_ptr<JpegRows> Open(const std::string& path);
    int width() const;
    int height() const;
    // The EXIF orientation (1 as stored, 2..8 mirrored and turned), as GDAL's
    // JPEG driver reports it: 1 without an EXIF block or field, 0 when an
    // EXIF block is there but could not be read.
    int orientation() const;
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    // The row the next read starts at.
    int nextRow() const;
    // Decodes the next `rows` rows into `out` (3 bytes a pixel). False where
    // libjpeg reports an error or a warning (damaged data): the rows are then
    // to be read another way, this reader is used no more.
    bool read(int rows, std::uint8_t* out);

private:
    struct Decoder;
    explicit JpegRows(std::unique_ptr<Decoder> decoder);
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace mz
