#include "document/progress.h"

namespace mz {

void Progress::setMax(std::int32_t max) {
    if (max < min())
        throw ProgressRangeError("progress maximum " + std::to_string(max) + " is out of range (must not be negative)");
    max_ = max;
    if (position_ > max_) position_ = max_;
    changed();
}

void Progress::setPosition(std::int32_t position) {
    if (position < min()) position = min();
    if (position > max_) position = max_;
    position_ = position;
    changed();
}

void Progress::stepIt() {
    // Compare before adding so that a maximum of INT32_MAX cannot overflow.
    if (position_ >= max_)
        position_ = min();
    else
        ++position_;
    changed();
}

}  // namespace mz
