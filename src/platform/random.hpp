#pragma once
// The one random generator of the game. Integer draws exclude the upper bound (equal
// bounds give the lower one); float draws include both ends. Tests may queue forced
// results, which are consumed before the generator is asked again.
#include <cstdint>
#include <deque>
#include <random>

namespace vb {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) {
        engine_.seed(seed);
        forcedInts_.clear();
        forcedFloats_.clear();
    }

    // Uniform integer in [lo, hi); lo when hi <= lo.
    int Range(int lo, int hi) {
        if (!forcedInts_.empty()) {
            int v = forcedInts_.front();
            forcedInts_.pop_front();
            return v;
        }
        if (hi <= lo) return lo;
        std::uniform_int_distribution<int64_t> d(lo, static_cast<int64_t>(hi) - 1);
        return static_cast<int>(d(engine_));
    }
    // Uniform float in [lo, hi], both ends included.
    float Range(float lo, float hi) {
        if (!forcedFloats_.empty()) {
            float v = forcedFloats_.front();
            forcedFloats_.pop_front();
            return v;
        }
        if (hi <= lo) return lo;
        // 24 random bits over [0, 2^24] inclusive give both ends exactly.
        std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
        float t = static_cast<float>(d(engine_)) / static_cast<float>(1u << 24);
        return lo + (hi - lo) * t;
    }
    float Value() { return Range(0.f, 1.f); }

    void ForceInt(int v) { forcedInts_.push_back(v); }
    void ForceFloat(float v) { forcedFloats_.push_back(v); }
    bool HasForced() const { return !forcedInts_.empty() || !forcedFloats_.empty(); }

private:
    std::mt19937_64 engine_;
    std::deque<int> forcedInts_;
    std::deque<float> forcedFloats_;
};

}  // namespace vb
