#include "sim/collide.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sim/workers.h"

namespace plx {
namespace {
inline float f(double v) { return static_cast<float>(v); }

// The contact test of a pair: false when the discs are apart. A NaN squared distance or limit
// counts as touching, as the plain comparison gives.
inline bool touching(float xi, float yi, float ri, float xj, float yj, float rj) {
    const float dx = f(static_cast<double>(xj) - xi);
    const float dy = f(static_cast<double>(yj) - yi);
    const float d2 = f(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx);
    const double sum = static_cast<double>(ri) + rj;
    const float limit = f(sum * sum);
    return !(d2 > limit);
}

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

// The response of a touching pair. One out-of-line copy serves both passes: the compiler may
// order the operands of a sum differently in two inlined copies, which changes nothing for
// numbers but can flip the sign of a NaN result.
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

inline void collidePair(Ball& bi, Ball& bj) {
    if (touching(bi.x, bi.y, bi.radius, bj.x, bj.y, bj.radius)) respond(bi, bj);
}

// Cell coordinates stay within this range: floor(x / cell) is then exact to far below the
// safety margin of a cell, and neighbour arithmetic cannot overflow.
constexpr double kMaxCell = double(1 << 30);
// Balls with a radius above this multiple of the mean are tested against every ball rather
// than widening every cell.
constexpr double kBigRadius = 4.0;
// Above this the square of a sum of two radii can overflow to an infinite limit, which every
// pair passes, however far apart: such balls are tested against every ball too.
constexpr double kHugeRadius = 1e18;
constexpr uint32_t kNotInGrid = ~0u;

inline uint32_t hashCell(int32_t cx, int32_t cy) {
    return (static_cast<uint32_t>(cx) * 0x9E3779B1u) ^ (static_cast<uint32_t>(cy) * 0x85EBCA77u);
}
}  // namespace

void resolveCollisionsAllPairs(BallList& balls) {
    const int last = lastIndex(balls);
    for (int i = 1; i < last; ++i)
        for (int j = i + 1; j <= last; ++j) collidePair(balls[i], balls[j]);
}

void CollisionPass::build(const BallList& balls, int last) {
    const size_t n = static_cast<size_t>(last) + 1;
    cellX_.resize(n);
    cellY_.resize(n);
    bucketOf_.assign(n, kNotInGrid);
    everywhere_.clear();

    // Cell size from the radii of the ordinary balls.
    double sum = 0;
    int finite = 0;
    for (int i = 1; i <= last; ++i) {
        const Ball& b = balls[i];
        if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.radius)) {
            sum += std::fabs(static_cast<double>(b.radius));
            ++finite;
        }
    }
    const double cap = std::min(finite ? kBigRadius * sum / finite : 0.0, kHugeRadius);
    double rmax = 0;
    for (int i = 1; i <= last; ++i) {
        const Ball& b = balls[i];
        const double r = std::fabs(static_cast<double>(b.radius));
        if (std::isfinite(b.x) && std::isfinite(b.y) && r <= cap) rmax = std::max(rmax, r);
    }
    // Two balls in cells that are not neighbours are more than one cell apart on some axis.
    // The contact test passes only below (ri + rj)(1 + 2^-22) or so after its roundings, so
    // a cell a little wider than the largest diameter keeps every touching pair in neighbour
    // cells. The floor keeps radius-0 fields from needing absurdly small cells.
    cell_ = std::max(2.0 * rmax * (1.0 + 1.0 / 4096), 1.0);
    rmax_ = rmax;

    size_t inGrid = 0;
    for (int i = 1; i <= last; ++i) {
        const Ball& b = balls[i];
        const double r = std::fabs(static_cast<double>(b.radius));
        const double gx = std::floor(b.x / cell_), gy = std::floor(b.y / cell_);
        // The comparisons are false for NaN and infinity too.
        if (r <= cap && gx > -kMaxCell && gx < kMaxCell && gy > -kMaxCell && gy < kMaxCell) {
            cellX_[i] = static_cast<int32_t>(gx);
            cellY_[i] = static_cast<int32_t>(gy);
            bucketOf_[i] = 0;  // placed below
            ++inGrid;
        } else {
            everywhere_.push_back(i);
        }
    }

    uint32_t buckets = 1;
    while (buckets < 2 * inGrid) buckets <<= 1;
    mask_ = buckets - 1;
    bucketStart_.assign(static_cast<size_t>(buckets) + 1, 0);
    for (int i = 1; i <= last; ++i) {
        if (bucketOf_[i] == kNotInGrid) continue;
        const uint32_t b = hashCell(cellX_[i], cellY_[i]) & mask_;
        bucketOf_[i] = b;
        ++bucketStart_[b + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
    entries_.resize(inGrid);
    // Filling in index order keeps each bucket sorted by ball index. bucketStart_[b] walks
    // forward to the bucket's end here and is set back afterwards.
    for (int i = 1; i <= last; ++i) {
        const uint32_t b = bucketOf_[i];
        if (b == kNotInGrid) continue;
        const Ball& ball = balls[i];
        entries_[bucketStart_[b]++] = Entry{i, cellX_[i], cellY_[i], ball.x, ball.y, ball.radius};
    }
    for (uint32_t b = buckets; b > 0; --b) bucketStart_[b] = bucketStart_[b - 1];
    bucketStart_[0] = 0;
}

CollisionPass::CollisionPass(int allPairsBelow) : allPairsBelow_(allPairsBelow) {}
CollisionPass::~CollisionPass() = default;

void CollisionPass::setWorkers(std::shared_ptr<Workers> workers, int fromBalls) {
    workers_ = workers && workers->threads() > 1 ? std::move(workers) : nullptr;
    parallelFrom_ = fromBalls;
}

void CollisionPass::findContacts(const BallList& balls, int i, std::vector<int32_t>& out) const {
    const size_t begin = out.size();
    const Ball& bi = balls[i];
    const int32_t cx = cellX_[i], cy = cellY_[i];
    const float xi = bi.x, yi = bi.y, ri = bi.radius;
    // A quick reject on each axis before the exact test: a pair that passes that test is
    // at most (|ri| + |rj|)(1 + 2^-22) apart, far inside this reach; the absolute part
    // covers squares that round to zero.
    const float reach = f((std::fabs(static_cast<double>(ri)) + rmax_) * (1.0 + 1.0 / 1024) + 1e-15);
    for (int32_t ny = cy - 1; ny <= cy + 1; ++ny) {
        for (int32_t nx = cx - 1; nx <= cx + 1; ++nx) {
            const uint32_t b = hashCell(nx, ny) & mask_;
            const Entry* e = entries_.data() + bucketStart_[b];
            const Entry* end = entries_.data() + bucketStart_[b + 1];
            // Only later balls: the bucket is sorted by index.
            e = std::upper_bound(e, end, i, [](int v, const Entry& x) { return v < x.index; });
            for (; e != end; ++e) {
                const float ax = e->x - xi, ay = e->y - yi;
                if (ax > reach || ax < -reach || ay > reach || ay < -reach) continue;
                if (e->cx == nx && e->cy == ny && touching(xi, yi, ri, e->x, e->y, e->r)) out.push_back(e->index);
            }
        }
    }
    // Balls outside the grid are tested against every ball.
    for (auto it = std::upper_bound(everywhere_.begin(), everywhere_.end(), i); it != everywhere_.end(); ++it) {
        const Ball& bj = balls[*it];
        if (touching(xi, yi, ri, bj.x, bj.y, bj.radius)) out.push_back(*it);
    }
    std::sort(out.begin() + static_cast<ptrdiff_t>(begin), out.end());
}

void CollisionPass::run(BallList& balls) {
    const int last = lastIndex(balls);
    if (last < 2) return;
    if (last < allPairsBelow_) {
        resolveCollisionsAllPairs(balls);
        return;
    }
    build(balls, last);
    // More parts than threads: a thread that the system holds back leaves its share to others.
    const int parts = workers_ && last >= parallelFrom_ ? 4 * workers_->threads() : 1;
    if (parts > 1) {
        // Positions do not change during the pass, so the lists can be found first, at once.
        lists_.resize(static_cast<size_t>(parts));
        first_.resize(static_cast<size_t>(last) + 1);
        end_.resize(static_cast<size_t>(last) + 1);
        partOf_.resize(static_cast<size_t>(last) + 1);
        workers_->run(parts, [this, &balls](int p) {
            const int n = lastIndex(balls) - 1, count = static_cast<int>(lists_.size());
            std::vector<int32_t>& out = lists_[static_cast<size_t>(p)];
            out.clear();
            for (int i = 1 + static_cast<int>(int64_t(n) * p / count);
                 i < 1 + static_cast<int>(int64_t(n) * (p + 1) / count); ++i) {
                partOf_[i] = p;
                first_[i] = static_cast<int32_t>(out.size());
                if (bucketOf_[i] != kNotInGrid) findContacts(balls, i, out);
                end_[i] = static_cast<int32_t>(out.size());
            }
        });
    }
    for (int i = 1; i < last; ++i) {
        Ball& bi = balls[i];
        if (bucketOf_[i] == kNotInGrid) {
            for (int j = i + 1; j <= last; ++j) collidePair(bi, balls[j]);
            continue;
        }
        const int32_t* list;
        size_t count;
        if (parts > 1) {
            list = lists_[static_cast<size_t>(partOf_[i])].data() + first_[i];
            count = static_cast<size_t>(end_[i] - first_[i]);
        } else {
            contacts_.clear();
            findContacts(balls, i, contacts_);
            list = contacts_.data();
            count = contacts_.size();
        }
        // Every listed pair passed the contact test, and positions have not changed since.
        for (size_t k = 0; k < count; ++k) respond(bi, balls[list[k]]);
    }
}

void resolveCollisions(BallList& balls) {
    CollisionPass pass;
    pass.run(balls);
}

}  // namespace plx
