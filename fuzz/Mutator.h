// Deterministic mutations of fuzz inputs for the driver that runs in every test build.
#pragma once

#include <cstdint>
#include <vector>

namespace pondwick::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A small pseudo-random generator (splitmix64): the same seed gives the same sequence on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next();
    // A value in [0, bound); bound must not be 0.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

// Applies one to four random edits to `input` (bit flips, byte changes, insertions, deletions, copies
// within the input, splices from `other`, and bytes that parsers tend to treat specially), keeping the
// result at most `maxSize` bytes long.
Bytes Mutate(const Bytes& input, const Bytes& other, std::size_t maxSize, Random& random);

} // namespace pondwick::fuzz
