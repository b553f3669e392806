#pragma once
// An allocation limit for tests: while a Limit lives, every allocation through operator new (on
// any thread) fails with std::bad_alloc once `bytes` have been handed out, as when memory runs
// out in the middle of a tick. Without a limit, allocations are counted and pass.
#include <cstddef>
#include <vector>

namespace plx::test {

class Limit {
public:
    explicit Limit(size_t bytes);
    ~Limit();
    Limit(const Limit&) = delete;
    Limit& operator=(const Limit&) = delete;
    // Whether an allocation has failed under this limit.
    bool hit() const;
};

// The sizes of the allocations made while a Recording lives (the first 65536), in order.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    std::vector<size_t> sizes() const;  // call once the recording is over
};

// Limits for a sweep: for about `count` of the recorded allocations, spread over all of them,
// the bytes handed out before it, so that under that limit it is the first to fail.
std::vector<size_t> limitsBefore(const std::vector<size_t>& sizes, size_t count);

}  // namespace plx::test
