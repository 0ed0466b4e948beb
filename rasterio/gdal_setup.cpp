#include "rasterio/gdal_setup.h"

#include <cpl_conv.h>
#include <gdal.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace mz {

namespace {

// GDAL's block cache: with the image reader's strips, the memory an open
// takes beyond the grid.
constexpr std::int64_t kBlockCacheBytes = 32 << 20;
// The least it is given while an image is read.
constexpr std::int64_t kSmallBlockCacheBytes = 4 << 20;

}  // namespace

void ReadyGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        GDALSetCacheMax64(kBlockCacheBytes);
        // A VRT given as an input may not make a raster of any file's bytes
        // nor run code (the image reader checks its sources as well).
        CPLSetConfigOption("GDAL_VRT_ENABLE_RAWRASTERBAND", "NO");
        CPLSetConfigOption("GDAL_VRT_ENABLE_PYTHON", "NO");
    });
}

void FitBlockCache(std::int64_t blockRowBytes) {
    ReadyGdal();
    GDALSetCacheMax64(std::clamp(blockRowBytes + kSmallBlockCacheBytes, kSmallBlockCacheBytes, kBlockCacheBytes));
}

GdalErrorScope::GdalErrorScope(MessageSink* diagnostics) : diagnostics_(diagnostics) {
    CPLPushErrorHandlerEx(&GdalErrorScope::Handle, this);
    const char* previous = CPLGetThreadLocalConfigOption("GDAL_ERROR_ON_LIBJPEG_WARNING", nullptr);
    if (previous != nullptr) previousJpeg_ = previous;
    CPLSetThreadLocalConfigOption("GDAL_ERROR_ON_LIBJPEG_WARNING", "TRUE");
}

GdalErrorScope::~GdalErrorScope() {
    CPLSetThreadLocalConfigOption("GDAL_ERROR_ON_LIBJPEG_WARNING", previousJpeg_ ? previousJpeg_->c_str() : nullptr);
    CPLPopErrorHandler();
}

void CPL_STDCALL GdalErrorScope::Handle(CPLErr level, CPLErrorNum, const char* text) {
    auto* self = static_cast<GdalErrorScope*>(CPLGetErrorHandlerUserData());
    if (self == nullptr || text == nullptr) return;
    if (level == CE_Failure || level == CE_Fatal) {
        if (self->failure_.empty()) self->failure_ = text;
    } else if (level == CE_Warning && self->diagnostics_ != nullptr) {
        self->diagnostics_->showMessage(std::string("GDAL: ") + text);
    }
}

}  // namespace mz
