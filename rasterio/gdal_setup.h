// GDAL made ready once, and its messages caught while a piece of work runs:
// shared by the image reader and the map exports.
#pragma once

#include <cpl_error.h>

#include <cstdint>
#include <optional>
#include <string>

#include "document/message.h"
#include "document/progress.h"

namespace mz {

// Registers GDAL's drivers and sets its block cache, once per process.
void ReadyGdal();

// Sizes GDAL's block cache for reading an image in strips: a row of blocks
// taller than a strip (`blockRowBytes`) is kept while the strips go through
// it, and otherwise the cache stays small, as nothing is read twice.
void FitBlockCache(std::int64_t blockRowBytes);

// GDAL's messages while it exists, on this thread: warnings to `diagnostics`
// (dropped without one), the first failure kept for the error this program
// raises. A JPEG decoder's "premature end of data" counts as a failure: a
// damaged file here.
class GdalErrorScope {
public:
    explicit GdalErrorScope(MessageSink* diagnostics = nullptr);
    ~GdalErrorScope();
    GdalErrorScope(const GdalErrorScope&) = delete;
    GdalErrorScope& operator=(const GdalErrorScope&) = delete;

    // The first failure GDAL reported, or `otherwise`.
    Message failure(Message otherwise) const {
        return failure_.empty() ? std::move(otherwise) : Message::Verbatim(failure_);
    }

private:
    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* text);

    MessageSink* diagnostics_;
    std::string failure_;
    std::optional<std::string> previousJpeg_;
};

}  // namespace mz
