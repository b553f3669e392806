/*
 * Produces uniform doubles from one 64-bit state, which reseed replaces and each next advances.
 */
#include "sim/random.h"

namespace plx {
namespace {
uint64_t splitmix64(uint64_t& s) {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

void RandomSource::reseed(uint64_t clockReading) {
    ++reseeds_;
    uint64_t s = clockReading ^ (reseeds_ * 0xd1b54a32d192ed03ULL);
    state_ = splitmix64(s);
}

double RandomSource::next() {
    uint64_t v = splitmix64(state_);
    // Keeps the top 24 bits, so the largest result is 16777215/16777216, below 1 and exact as a
    // float.
    return static_cast<double>(v >> 40) * (1.0 / 16777216.0);
}

}  // namespace plx
