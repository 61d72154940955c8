// The one random number source of the game. Seedable, so that a run can be replayed; the
// distributions are our own so that desktop (libstdc++) and browser (libc++) builds draw
// the same numbers from the same seed.
#pragma once

#include <cstdint>
#include <random>

namespace zelvane::platform {

class Random {
public:
    explicit Random(uint64_t seed = 0x5EED) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // Uniform in [0, 1), 24 bits of resolution.
    float value() { return static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f); }
    // Uniform integer in [min, max] (inclusive); min <= max.
    int range(int min, int max) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
        const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t r;
        do r = engine_();
        while (r >= limit);
        return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
    }
    // Uniform float in [min, max).
    float range(float min, float max) { return min + (max - min) * value(); }

private:
    std::mt19937_64 engine_;
};

}  // namespace zelvane::platform
