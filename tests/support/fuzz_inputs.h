#pragma once

// Seeded inputs for the parser fuzz runs: random bytes, and seeds mutated either as node
// messages (length and count fields pushed to their edges) or as instrument text lines
// (separators, digits and signs dropped in, cut short, doubled).

#include "core/byte_order.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

namespace TestSupport {

using Bytes = std::vector<uint8_t>;

class Inputs
{
public:
    explicit Inputs(uint32_t seed) : rng(seed) {}

    int below(int n) { return int(rng() % uint32_t(n)); }

    // A copy of one of the seeds, mutated as a message; or, one time in eight, bytes at random.
    Bytes next(const std::vector<Bytes>& seeds)
    {
        if (below(8) == 0)
            return randomBytes();
        Bytes b = seeds[size_t(below(int(seeds.size())))];
        const int edits = 1 + below(4);
        for (int e = 0; e < edits && !b.empty(); ++e) {
            const size_t at = size_t(below(int(b.size())));
            switch (below(5)) {
            case 0: b[at] = uint8_t(rng()); break;
            case 1: b[at] ^= uint8_t(1u << below(8)); break;
            case 2:   // a length or count field to a value near the edges
                if (at + 1 < b.size()) {
                    const std::array<int, 6> edges = {0, 1, 0x7FFF, 0xFFFF, int(b.size()), int(b.size()) - 14};
                    LE::put16(b.data() + at, uint16_t(edges[size_t(below(6))]));
                }
                break;
            case 3: b.resize(size_t(below(int(b.size()) + 1))); break;   // cut short
            default: b.insert(b.end(), size_t(below(40)), uint8_t(rng())); break;
            }
        }
        // Keep the Length word honest now and then, so the parsers get past the first check.
        if (b.size() >= 2 && below(2) == 0)
            LE::put16(b.data(), uint16_t(b.size()));
        return b;
    }

    // A copy of one of the seed lines, mutated as text; or, one time in eight, bytes at random.
    Bytes nextLine(const std::vector<Bytes>& seeds)
    {
        if (below(8) == 0)
            return randomBytes();
        static constexpr std::string_view marks = ",,,**$$..--+@ 0123456789ABCEHLMNPRSTWXYZ\r\n\t\"";
        Bytes b = seeds[size_t(below(int(seeds.size())))];
        const int edits = 1 + below(4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = b.empty() ? 0 : size_t(below(int(b.size())));
            const uint8_t mark = uint8_t(marks[size_t(below(int(marks.size())))]);
            switch (below(6)) {
            case 0: if (!b.empty()) b[at] = mark; break;
            case 1: if (!b.empty()) b[at] = uint8_t(rng()); break;
            case 2: if (!b.empty()) b.erase(b.begin() + long(at)); break;
            case 3: b.insert(b.begin() + long(at), mark); break;
            case 4: b.resize(size_t(below(int(b.size()) + 1))); break;   // cut short
            default: {   // the line so far doubled
                const Bytes head(b.begin(), b.begin() + long(at));
                b.insert(b.begin() + long(at), head.begin(), head.end());
                break;
            }
            }
        }
        return b;
    }

private:
    Bytes randomBytes()
    {
        Bytes b(size_t(below(300)));
        for (uint8_t& x : b)
            x = uint8_t(rng());
        return b;
    }

    std::mt19937 rng;
};

// Exactly n bytes on the heap.
struct Exact {
    explicit Exact(const Bytes& b) : n(b.size()), p(new uint8_t[b.size() ? b.size() : 1])
    {
        std::copy(b.begin(), b.end(), p.get());
    }
    size_t n;
    std::unique_ptr<uint8_t[]> p;
};

} // namespace TestSupport
