// Deterministic mutations of fuzz inputs.
#include "Mutator.h"

#include <algorithm>
#include <iterator>

namespace pondwick::fuzz {

namespace {

// Bytes that separate or end things in the texts we read, and the edges of the byte ranges.
constexpr std::uint8_t kSpecialBytes[] = {'\0', '\t', '\n', '\r', ' ',  '"',  ',',  '-',  '.',  ':',
                                          '=',  '[',  '\\', ']',  '0',  'f',  'x',  0x7F, 0x80, 0xBF,
                                          0xC0, 0xC2, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};

void EditOnce(Bytes& bytes, const Bytes& other, Random& random) {
    const std::size_t size = bytes.size();
    switch (random.Below(8)) {
    case 0: // flip a bit
        if (size > 0) {
            bytes[random.Below(size)] ^= static_cast<std::uint8_t>(1u << random.Below(8));
        }
        break;
    case 1: // any byte
        if (size > 0) {
            bytes[random.Below(size)] = static_cast<std::uint8_t>(random.Next());
        }
        break;
    case 2: // a special byte in place
        if (size > 0) {
            bytes[random.Below(size)] = kSpecialBytes[random.Below(std::size(kSpecialBytes))];
        }
        break;
    case 3: // a special byte inserted
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random.Below(size + 1)),
                     kSpecialBytes[random.Below(std::size(kSpecialBytes))]);
        break;
    case 4: { // a run removed
        if (size > 0) {
            const std::size_t at = random.Below(size);
            const std::size_t count = 1 + random.Below(std::min<std::size_t>(size - at, 16));
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        break;
    }
    case 5: { // a run of the input repeated elsewhere in it
        if (size > 0) {
            const std::size_t from = random.Below(size);
            const std::size_t count = 1 + random.Below(std::min<std::size_t>(size - from, 32));
            const Bytes run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random.Below(size + 1)), run.begin(),
                         run.end());
        }
        break;
    }
    case 6: { // the head of this input joined to the tail of another
        const std::size_t keep = random.Below(size + 1);
        const std::size_t from = random.Below(other.size() + 1);
        bytes.resize(keep);
        bytes.insert(bytes.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
    }
    default: { // cut short
        bytes.resize(random.Below(size + 1));
        break;
    }
    }
}

} // namespace

std::uint64_t Random::Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Bytes Mutate(const Bytes& input, const Bytes& other, std::size_t maxSize, Random& random) {
    Bytes bytes = input;
    const std::size_t edits = 1 + random.Below(4);
    for (std::size_t i = 0; i < edits; ++i) {
        EditOnce(bytes, other, random);
    }
    if (bytes.size() > maxSize) {
        bytes.resize(maxSize);
    }
    return bytes;
}

} // namespace pondwick::fuzz
