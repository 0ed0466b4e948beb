/*
 * Converts radians to gon in long double, narrowing to double only at the end.
 */
#include "document/angles.h"

namespace mz {

double RadiansToGon(double angle) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double scaled = static_cast<long double>(angle) * 200.0L;
    return static_cast<double>(scaled * (1.0L / pi));
}

}  // namespace mz
