// The GDAL parts loaded on first use from mezorin-cli-gdal.so beside the
// program.
#include "cli/gdal_module.h"
#include "cli/module_loader.h"

namespace mz::cli {
namespace {

constexpr const char* kModuleName = "mezorin-cli-gdal.so";

}  // namespace

bool HaveGdalModule() { return HaveModule(kModuleName); }

const GdalModuleApi& GdalModule() {
    // A failure leaves the table unset; the next call tries again.
    static const GdalModuleApi* api =
        static_cast<const GdalModuleApi*>(LoadModule(kModuleName, "MezorinCliGdalModule", "the GDAL image support"));
    return *api;
}

}  // namespace mz::cli
