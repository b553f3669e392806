#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/ball.h"

namespace plx {

// Elastic collisions: every pair (i, j), i < j, of balls 1..last whose discs touch and whose
// centres approach gets its normal velocity parts exchanged by the 1-D elastic rule
// (masses from Ball::mass). Pairs are handled in order and in place; positions never change.
// A pair on a common centre has no line of centres and is left as it is.
//
// The reference pass: tests every pair, n(n-1)/2 contact tests.
void resolveCollisionsAllPairs(BallList& balls);

// The same pass with a broad phase. Positions and radii do not change during the pass, so the
// pairs that pass the contact test depend on positions alone; a uniform grid finds them, and
// they are then handled in exactly the all-pairs order (i ascending, then j ascending). The
// result is bit for bit that of resolveCollisionsAllPairs on every field. Balls that a grid cell
// cannot hold honestly (non-finite position or radius, a radius far above the field's mean, a
// position far off the grid) are tested against every other ball.
// Its buffers are kept from call to call: a running field allocates nothing.
class Workers;

class CollisionPass {
public:
    // Fields with fewer balls than this use the all-pairs loop, which is cheaper there.
    explicit CollisionPass(int allPairsBelow = 48);
    ~CollisionPass();
    CollisionPass(const CollisionPass&) = delete;
    CollisionPass& operator=(const CollisionPass&) = delete;
    void run(BallList& balls);

    // Fields from `fromBalls` balls find their touching pairs on the pool's threads (a null pool:
    // on the caller's); the pairs are still handled one by one, in order, on the caller's.
    void setWorkers(std::shared_ptr<Workers> workers, int fromBalls);

private:
    void build(const BallList& balls, int last);
    // Appends the later balls that ball i touches (those that pass the contact test), ascending.
    void findContacts(const BallList& balls, int i, std::vector<int32_t>& out) const;

    int allPairsBelow_;
    double cell_ = 1, rmax_ = 0;
    uint32_t mask_ = 0;
    std::vector<uint32_t> bucketStart_;  // mask_+2 entries: bucket b holds [start[b], start[b+1])
    std::vector<int32_t> cellX_, cellY_;  // per ball index; only for balls in the grid
    std::vector<uint32_t> bucketOf_;      // per ball index; ~0u for a ball tested against all
    // Sorted by bucket, ascending ball index within a bucket: the ball's index, cell and shape.
    struct Entry {
        int32_t index, cx, cy;
        float x, y, r;
    };
    std::vector<Entry> entries_;
    std::vector<int32_t> everywhere_;  // ascending
    std::vector<int32_t> contacts_;
    // Found on several threads: ball i's list is lists_[partOf_[i]][first_[i] .. end_[i]).
    std::shared_ptr<Workers> workers_;
    int parallelFrom_ = 0;
    std::vector<std::vector<int32_t>> lists_;
    std::vector<int32_t> first_, end_, partOf_;
};

// The pass with buffers of its own (allocates per call): for tools and tests.
void resolveCollisions(BallList& balls);

}  // namespace plx
