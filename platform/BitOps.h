/*
 * Constexpr helpers on signed 64-bit values; the shift counts and bit indexes are used unchecked,
 * so callers must keep them within 0 to 63.
 */
#pragma once
// Bit shifts and masks on whole numbers.
#include <cstdint>

namespace BitOps {

constexpr std::int64_t LShift(std::int64_t v, int n) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << n); }
constexpr std::int64_t RShift(std::int64_t v, int n) { return v >> n; }
constexpr std::int64_t And(std::int64_t a, std::int64_t b) { return a & b; }
constexpr std::int64_t Or(std::int64_t a, std::int64_t b) { return a | b; }
constexpr bool HasBit(std::int64_t v, int bit) { return ((v >> bit) & 1) != 0; }

}  // namespace BitOps
