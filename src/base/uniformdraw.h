#pragma once
// Whole numbers drawn evenly from a range, the same on every compiler and standard library.
//
// The standard engines are fully specified (std::mt19937 gives the same numbers everywhere),
// but the standard distributions are not: std::uniform_int_distribution maps the engine's
// output to a range in each library's own way. A fixed seed must book the same trips
// wherever the program is built, so every seeded draw maps the engine's raw 32-bit output
// itself, with Lemire's multiply-and-reject method (no bias, and a division only on the rare
// draw that lands in the rejected sliver).

#include <cstddef>
#include <cstdint>
#include <random>

namespace zirp {

// Draws a number in 0..count-1 from the engine's 32-bit outputs; `count` is at least 1.
inline std::uint32_t drawBelow(std::mt19937 &engine, std::uint32_t count)
{
    std::uint64_t product = std::uint64_t(std::uint32_t(engine())) * count;
    auto low = std::uint32_t(product);
    if (low < count) {
        // 2^32 mod count: the outputs that would make some results one draw more likely.
        const std::uint32_t threshold = std::uint32_t(-count) % count;
        while (low < threshold) {
            product = std::uint64_t(std::uint32_t(engine())) * count;
            low = std::uint32_t(product);
        }
    }
    return std::uint32_t(product >> 32);
}

// Draws a number in low..high, both included; `low` is at most `high`.
inline int drawUniform(std::mt19937 &engine, int low, int high)
{
    const std::uint32_t span = std::uint32_t(high) - std::uint32_t(low);
    if (span == UINT32_MAX)  // every int: the raw output already is one
        return int(std::uint32_t(low) + std::uint32_t(engine()));
    return int(std::uint32_t(low) + drawBelow(engine, span + 1));
}

// Draws an index into a container of `count` elements (at least one, fewer than 2^32).
inline std::size_t drawIndex(std::mt19937 &engine, std::size_t count)
{
    return drawBelow(engine, std::uint32_t(count));
}

} // namespace zirp
