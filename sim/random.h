#pragma once
// Uniform random values in [0, 1), re-seeded from a clock reading before every ball.
#include <cstdint>

namespace plx {

class RandomSource {
public:
    // Re-seeding with the same clock reading twice still gives a new sequence:
    // every re-seed also mixes in how many re-seeds came before it.
    void reseed(uint64_t clockReading);
    // 24-bit resolution, so that 2u*m - m stays strictly below m after rounding to float.
    double next();

private:
    uint64_t state_ = 0x853c49e6748fea9bULL;
    uint64_t reseeds_ = 0;
};

}  // namespace plx
