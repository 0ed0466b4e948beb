// Column kernels shared by the filters. A column is a contiguous array of
// bytes; vertical neighbours are the same array shifted by one. Every kernel
// reads arrays it does not write, so the loops are plain element-wise byte
// arithmetic that the compiler turns into vector code.
//
// The filters only ever ask whether a pixel is 0. The "Any" kernels accept
// any byte values; the "Flag" kernels take values that are exactly 0 or 1
// (what the sweeps produce) and need only bit operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mz::detail {

// out[i] = 1 when in[i] is not 0, else 0.
inline void flagNonZero(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] != 0);
}

// out[i] = 1 when a[i] or b[i] is not 0, else 0 (one-sided erosion of the strokes).
inline void keepIfEitherAny(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                            const std::uint8_t* __restrict b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] | b[i]) != 0);
}

inline void keepIfEitherFlag(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                             const std::uint8_t* __restrict b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(a[i] | b[i]);
}

// out[i] = 1 when c[i] is not 0 or both a[i] and b[i] are not 0, else 0
// (clears stroke pixels one pixel thick between background on both sides).
inline void keepIfBridgedAny(std::uint8_t* __restrict out, const std::uint8_t* __restrict c,
                             const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((c[i] != 0) | ((a[i] != 0) & (b[i] != 0)));
}

inline void keepIfBridgedFlag(std::uint8_t* __restrict out, const std::uint8_t* __restrict c,
                              const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(c[i] | (a[i] & b[i]));
}

// Number of indices in first..last (inclusive), 0 when the range is empty.
inline std::size_t rangeLength(std::int32_t first, std::int32_t last) {
    return last < first ? 0 : static_cast<std::size_t>(static_cast<std::int64_t>(last) - first + 1);
}

}  // namespace mz::detail
