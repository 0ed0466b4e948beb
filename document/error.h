// The error a user can cause.
#pragma once

#include <stdexcept>

namespace mz {

// Base of every error a user can cause (bad file, unwritable folder, a raster
// a command cannot handle). what() is a complete sentence for the user.
class MezorinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace mz
