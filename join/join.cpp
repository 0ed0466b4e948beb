#include "join/join.h"

namespace mz {

std::int32_t JoinEnds(const Hmapa&, ConnectionTable&, Progress&) { throw MezorinError("'join' is not available yet"); }

}  // namespace mz
