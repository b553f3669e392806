#include "sim/collide.h"

#include <chrono>
#include <cmath>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sim/collide_pair.h"
#include "sim/workers.h"

namespace plx {
using namespace collide;
namespace {
// a / d and b / d, each rounded to float. Two lanes of one SSE2 division give exactly the bits
// of two scalar divisions, in about the time of one.
inline void quotients(double a, double b, double d, float& qa, float& qb) {
#if defined(__SSE2__)
    const __m128 r = _mm_cvtpd_ps(_mm_div_pd(_mm_set_pd(b, a), _mm_set1_pd(d)));
    qa = _mm_cvtss_f32(r);
    qb = _mm_cvtss_f32(_mm_shuffle_ps(r, r, 1));
#else
    qa = f(a / d);
    qb = f(b / d);
#endif
}
}  // namespace

namespace collide {
// The response of a touching pair. One out-of-line copy serves every caller (the all-pairs
// loop, the broad phase's loop and the shared response): the compiler may order the operands
// of a sum differently in two inlined copies, which changes nothing for numbers but can flip
// the sign of a NaN result.
__attribute__((noinline)) void respond(Ball& bi, Ball& bj) {
    const float dx = f(static_cast<double>(bj.x) - bi.x);
    const float dy = f(static_cast<double>(bj.y) - bi.y);
    const float d2 = f(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    // Coincident centres (two balls launched from one point): every part below would be 0/0.
    if (d2 == 0.0f) return;

    const double X = dx, Y = dy, D = d2;
    const double vxi = bi.vx, vyi = bi.vy, vxj = bj.vx, vyj = bj.vy;
    // The brackets of the normal parts: ball i's and ball j's velocity dotted with (dx, dy).
    const double bI = Y * vyi + X * vxi, bJ = Y * vyj + X * vxj;
    // Most touching pairs of a crowded field are moving apart. Rounding is monotonic, so
    // bJ >= bI gives nxj >= nxi when dx > 0 (<= when dx < 0), the same for the y parts, and
    // so closing >= 0: the pair would be left as it is. That holds while no part overflows to
    // an infinity (inf - inf would make closing NaN), which the bounds on d2 and on the
    // velocities rule out; outside them the parts are formed in full.
    if (D >= 1e-37 && bJ >= bI &&
        std::fabs(vxi) + std::fabs(vyi) + std::fabs(vxj) + std::fabs(vyj) < 1e37)
        return;
    // The normal parts first: the closing test needs only them.
    float nxi, nyi, nxj, nyj;
    quotients(X * bI, Y * bI, D, nxi, nyi);
    quotients(X * bJ, Y * bJ, D, nxj, nyj);

    const float closing = f(Y * (static_cast<double>(nyj) - nyi) + X * (static_cast<double>(nxj) - nxi));
    if (closing >= 0.0f) return;  // moving apart or sliding past

    float txi, tyi, txj, tyj;
    quotients(Y * (Y * vxi - X * vyi), X * (X * vyi - Y * vxi), D, txi, tyi);
    quotients(Y * (Y * vxj - X * vyj), X * (X * vyj - Y * vxj), D, txj, tyj);

    const double mi = bi.mass, mj = bj.mass;
    const double msum = mj + mi;
    if (msum == 0.0) return;  // two massless balls: nothing to exchange
    // Each line reads only the old velocities and the parts.
    float vxi2, vyi2, vxj2, vyj2;
    quotients((mi - mj) * vxi + (2.0 * mj) * (static_cast<double>(nxj) + txi),
              (mi - mj) * vyi + (2.0 * mj) * (static_cast<double>(nyj) + tyi), msum, vxi2, vyi2);
    quotients((mj - mi) * vxj + (2.0 * mi) * (static_cast<double>(nxi) + txj),
              (mj - mi) * vyj + (2.0 * mi) * (static_cast<double>(nyi) + tyj), msum, vxj2, vyj2);
    bi.vx = vxi2;
    bi.vy = vyi2;
    bj.vx = vxj2;
    bj.vy = vyj2;
}
}  // namespace collide

namespace {
// Ball i's row of the all-pairs loop: its touching pairs with the later balls, in order; how
// many touched.
int collideRow(Ball& bi, BallList& balls, int i, int last) {
    int found = 0;
    for (int j = i + 1; j <= last; ++j) {
        Ball& bj = balls[j];
        if (touching(bi.x, bi.y, bi.radius, bj.x, bj.y, bj.radius)) {
            respond(bi, bj);
            ++found;
        }
    }
    return found;
}
}  // namespace

void resolveCollisionsAllPairs(BallList& balls) {
    const int last = lastIndex(balls);
    for (int i = 1; i < last; ++i)
        for (int j = i + 1; j <= last; ++j) collidePair(balls[i], balls[j]);
}

CollisionPass::CollisionPass(int allPairsBelow) : allPairsBelow_(allPairsBelow) {}
CollisionPass::~CollisionPass() = default;

void CollisionPass::setWorkers(std::shared_ptr<Workers> workers, int fromBalls) {
    workers_ = workers && workers->threads() > 1 ? std::move(workers) : nullptr;
    parallelFrom_ = fromBalls;
    choice_.setThreads(workers_ ? workers_->threads() : 1, shareFromCores_);
    choice_.setCpuStep(Workers::processCpuStep());
}

void CollisionPass::setHeldCapacity(int pairs) {
    heldCapacity_ = pairs < 1 ? 1 : pairs > Held::kCapacity ? Held::kCapacity : pairs;
}

void CollisionPass::setSharedResponse(int threads, int64_t fromPairs, int fromCores) {
    maxResponders_ = threads < 1 ? 1 : threads > 32 ? 32 : threads;
    respondFromPairs_ = fromPairs;
    shareFromCores_ = fromCores;
    choice_.setThreads(workers_ ? workers_->threads() : 1, shareFromCores_);
}

void CollisionPass::run(BallList& balls) {
    stats_ = Stats{};
    const int last = lastIndex(balls);
    if (last < 2) return;
    if (last < allPairsBelow_) {
        resolveCollisionsAllPairs(balls);
        return;
    }
    if (!workers_ || last < parallelFrom_) {
        runOn(balls, last, ThreadChoice::Rung{1, false}, false);
        return;
    }
    // The pool's fields: on the threads chosen for this tick, timed for the next choice.
    const int rung = forced_.threads > 0 ? -1 : choice_.next();
    const ThreadChoice::Rung r = rung < 0 ? forced_ : choice_.rungs()[rung];
    // The CPU clock is read only while a reading costs little beside the pass: under Wine on
    // a busy machine each is a round trip to a Wine server that waits its turn behind the
    // other work (29 ms a call, where the pass takes 3); without it the choice goes by the
    // wall time alone, and the clock is tried again after a while.
    using Clock = std::chrono::steady_clock;
    const bool readCpu = cpuPause_ == 0;
    const auto c0 = Clock::now();
    const double cpu0 = readCpu ? cpuClock_() : 0;
    const auto t0 = Clock::now();
    runOn(balls, last, r, true);
    const auto t1 = Clock::now();
    const double cpu1 = readCpu ? cpuClock_() : 0;
    stats_.seconds = std::chrono::duration<double>(t1 - t0).count();
    stats_.cpuSeconds = cpu1 - cpu0;
    if (!readCpu)
        --cpuPause_;
    else if (std::chrono::duration<double>((t0 - c0) + (Clock::now() - t1)).count() > kCpuClockShare * stats_.seconds)
        cpuPause_ = kCpuClockPause;
    if (rung >= 0) {
        choice_.took(rung, stats_.seconds, stats_.cpuSeconds);
        workers_->setPayingThreads(choice_.rungs()[choice_.settled()].threads);
    }
}

void CollisionPass::runOn(BallList& balls, int last, ThreadChoice::Rung r, bool counting) {
    try {
        build(balls, last);
        if (r.threads > 1) {
            runThreaded(balls, last, r.threads, r.shared);
            return;
        }
        contacts_.reserve(last);
        // Counted on one thread too, so that the rounds on several are sized when the choice
        // comes back to them.
        if (counting) lastCount_.resize(static_cast<size_t>(last) + 1, 0);
    } catch (const std::bad_alloc&) {
        // No room for the grid: the all-pairs loop needs none. The pairs handled so far (none
        // before the first is found) are the loop's first ones, so it starts over cleanly.
        resolveCollisionsAllPairs(balls);
        return;
    }
    stats_.classes = classes_;
    stats_.everywhere = static_cast<int>(everywhere_.size());
    for (int i = 1; i < last; ++i) {
        Ball& bi = balls[i];
        if (classOf_[i] == kEverywhere) {
            const int found = collideRow(bi, balls, i, last);
            if (counting) lastCount_[i] = found;
            continue;
        }
        contacts_.clear();
        if (!findContacts(balls, i, contacts_, &stats_.candidates, true)) {
            // A crowded ball: its row of the all-pairs loop as it stands.
            const int found = collideRow(bi, balls, i, last);
            if (counting) lastCount_[i] = found;
            continue;
        }
        // Every listed pair passed the contact test, and positions have not changed since.
        respondAll(bi, balls, contacts_.data(), contacts_.data() + contacts_.size(), contacts_.data() + contacts_.size());
        if (counting) lastCount_[i] = static_cast<int32_t>(contacts_.size());
    }
}

void resolveCollisions(BallList& balls) {
    CollisionPass pass;
    pass.run(balls);
}

}  // namespace plx
