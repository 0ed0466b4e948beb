// The GDAL parts linked in (the tests).
#include "cli/gdal_module.h"

namespace mz::cli {

bool HaveGdalModule() { return true; }

const GdalModuleApi& GdalModule() { return *MezorinCliGdalModule(); }

}  // namespace mz::cli
