#pragma once
// The one shared generator. Seeded from the clock unless a seed is given (tests always give one).
#include <cstdint>
#include <random>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed) { reseed(seed); }
    void reseed(uint64_t seed) {
        seed_ = seed;
        engine_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    }
    uint64_t seed() const { return seed_; }
    // Uniform in [0, 1], both ends included.
    float value() { return static_cast<float>(static_cast<double>(engine_()) / 4294967295.0); }
    // Uniform whole number in [lo, hi), or lo when the range is empty.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        const auto span = static_cast<uint32_t>(hi - lo);
        // Rejection keeps every index equally likely.
        const uint32_t limit = UINT32_MAX - UINT32_MAX % span;
        uint32_t r;
        do r = engine_();
        while (r >= limit);
        return lo + static_cast<int>(r % span);
    }

  private:
    std::mt19937 engine_;
    uint64_t seed_ = 0;
};

} // namespace eng
