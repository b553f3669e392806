#include "sim/collide.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>
#include <thread>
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

// The listed partners of ball i, in order. The partners lie anywhere in the list of balls, so
// each would wait for memory: the ones a few pairs ahead are fetched meanwhile (up to `limit`,
// the end of what may be read).
inline void respondAll(Ball& bi, BallList& balls, const int32_t* j, const int32_t* end, const int32_t* limit) {
    constexpr ptrdiff_t kAhead = 8;
    for (; j != end; ++j) {
        if (limit - j > kAhead) __builtin_prefetch(&balls[static_cast<size_t>(j[kAhead])]);
        respond(bi, balls[static_cast<size_t>(*j)]);
    }
}

inline void collidePair(Ball& bi, Ball& bj) {
    if (touching(bi.x, bi.y, bi.radius, bj.x, bj.y, bj.radius)) respond(bi, bj);
}

// Balls with a radius above this multiple of the mean are tested against every ball rather
// than widening every cell.
constexpr double kBigRadius = 4.0;
// Above this the square of a sum of two radii can overflow to an infinite limit, which every
// pair passes, however far apart: such balls are tested against every ball too.
constexpr double kHugeRadius = 1e18;
constexpr uint8_t kEverywhere = 0xFF;
constexpr int kBins = 64;
constexpr int kMaxClasses = 4;
// A class that would hold less than this share of the balls joins the next larger one: each
// class costs every ball one more look.
constexpr int kClassShare = 16;
constexpr int kPartsPerThread = 4;
constexpr int64_t kDirectFrom = 4;

inline int32_t cellAt(double v, double inv, int32_t n) {
    const double c = std::floor(v * inv);  // NaN cannot occur: v is finite, inv positive
    return c < 0 ? 0 : c > n - 1 ? n - 1 : static_cast<int32_t>(c);
}
}  // namespace

void resolveCollisionsAllPairs(BallList& balls) {
    const int last = lastIndex(balls);
    for (int i = 1; i < last; ++i)
        for (int j = i + 1; j <= last; ++j) collidePair(balls[i], balls[j]);
}

bool CollisionPass::build(const BallList& balls, int last) {
    const size_t n = static_cast<size_t>(last) + 1;
    classOf_.assign(n, kEverywhere);
    cellOf_.resize(n);
    everywhere_.clear();
    classes_ = 0;
    last_ = last;

    // The typical radius, from the balls with finite numbers.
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
    auto fits = [cap](const Ball& b) {  // false for NaN and infinities too
        return std::fabs(static_cast<double>(b.x)) < 1e30 && std::fabs(static_cast<double>(b.y)) < 1e30 &&
               std::fabs(static_cast<double>(b.radius)) <= cap;
    };
    // The box of those balls. A few far outside the others would stretch it: when it is much
    // larger than the box of the middle 96 % (widened by half its size on each side), that box
    // is used and the balls outside it are tested against all.
    double rmax = 0;
    scratch_.clear();
    for (int i = 1; i <= last; ++i)
        if (fits(balls[i])) {
            scratch_.push_back(balls[i].x);
            rmax = std::max(rmax, std::fabs(static_cast<double>(balls[i].radius)));
        }
    const size_t m = scratch_.size();
    if (m == 0) {
        for (int i = 1; i <= last; ++i) everywhere_.push_back(i);
        return true;
    }
    auto range = [this, m](double& lo, double& hi, double& qlo, double& qhi) {
        const auto mm = std::minmax_element(scratch_.begin(), scratch_.end());
        lo = *mm.first;
        hi = *mm.second;
        const size_t a = m / 50, b = m - 1 - m / 50;
        std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(a), scratch_.end());
        qlo = scratch_[a];
        std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(b), scratch_.end());
        qhi = scratch_[b];
        const double widen = (qhi - qlo) / 2;
        qlo -= widen;
        qhi += widen;
    };
    double x0, x1, qx0, qx1, y0, y1, qy0, qy1;
    range(x0, x1, qx0, qx1);
    scratch_.clear();
    for (int i = 1; i <= last; ++i)
        if (fits(balls[i])) scratch_.push_back(balls[i].y);
    range(y0, y1, qy0, qy1);
    const double margin = 2 * rmax + 1;
    if ((x1 - x0 + margin) * (y1 - y0 + margin) > 4 * (qx1 - qx0 + margin) * (qy1 - qy0 + margin)) {
        x0 = std::max(x0, qx0);
        x1 = std::min(x1, qx1);
        y0 = std::max(y0, qy0);
        y1 = std::min(y1, qy1);
    }
    ox_ = x0;
    oy_ = y0;
    const double width = x1 - x0, height = y1 - y0;
    width_ = width;
    height_ = height;

    // Classes of radii: up to four of about equal counts, from a histogram of |radius|.
    int hist[kBins] = {};
    int inGrid = 0;
    for (int i = 1; i <= last; ++i) {
        const Ball& b = balls[i];
        if (!(fits(b) && b.x >= x0 && b.x <= x1 && b.y >= y0 && b.y <= y1)) {
            everywhere_.push_back(i);
            continue;
        }
        const double r = std::fabs(static_cast<double>(b.radius));
        const int bin = rmax > 0 ? std::min(kBins - 1, static_cast<int>(r / rmax * kBins)) : 0;
        classOf_[i] = static_cast<uint8_t>(bin);  // the bin for now
        ++hist[bin];
        ++inGrid;
    }
    if (inGrid == 0) return true;
    int classOfBin[kBins] = {};
    {
        int cls = 0, inClass = 0, seen = 0;
        for (int bin = 0; bin < kBins; ++bin) {
            classOfBin[bin] = cls;
            inClass += hist[bin];
            seen += hist[bin];
            if (cls < kMaxClasses - 1 && int64_t(seen) * kMaxClasses >= int64_t(cls + 1) * inGrid &&
                int64_t(inClass) * kClassShare >= inGrid && seen < inGrid) {
                ++cls;
                inClass = 0;
            }
        }
        classes_ = classOfBin[kBins - 1] + 1;
    }
    int count[kMaxClasses] = {};
    for (Grid& g : grids_) g.rmax = 0;
    for (int i = 1; i <= last; ++i) {
        if (classOf_[i] == kEverywhere) continue;
        const int c = classOfBin[classOf_[i]];
        classOf_[i] = static_cast<uint8_t>(c);
        ++count[c];
        grids_[c].rmax = std::max(grids_[c].rmax, std::fabs(static_cast<double>(balls[i].radius)));
    }
    // Each class's cells: about its largest radius wide, but no more cells than about twice
    // its balls, and at least one unit.
    uint32_t base = 0;
    for (int c = 0; c < classes_; ++c) {
        Grid& g = grids_[c];
        const double k = 2.0 * count[c] + 16;
        g.cell = std::max({g.rmax, std::sqrt(width * height / k), std::max(width, height) / k, 1.0});
        g.inv = 1.0 / g.cell;
        g.w = static_cast<int32_t>(std::floor(width * g.inv)) + 1;
        g.h = static_cast<int32_t>(std::floor(height * g.inv)) + 1;
        g.base = base;
        base += static_cast<uint32_t>(count[c]);
        g.start.assign(static_cast<size_t>(g.w) * g.h + 1, 0);
    }
    for (int i = 1; i <= last; ++i) {
        const uint8_t c = classOf_[i];
        if (c == kEverywhere) continue;
        Grid& g = grids_[c];
        const Ball& b = balls[i];
        const uint32_t cell = static_cast<uint32_t>(cellAt(static_cast<double>(b.y) - oy_, g.inv, g.h)) *
                                  static_cast<uint32_t>(g.w) +
                              static_cast<uint32_t>(cellAt(static_cast<double>(b.x) - ox_, g.inv, g.w));
        cellOf_[i] = cell;
        ++g.start[cell + 1];
    }
    for (int c = 0; c < classes_; ++c) {
        std::vector<uint32_t>& st = grids_[c].start;
        for (size_t q = 1; q < st.size(); ++q) st[q] += st[q - 1];
    }
    entries_.resize(base);
    // Filling in index order keeps each cell sorted by ball index. start[cell] walks forward
    // to the cell's end here and is set back afterwards.
    for (int i = 1; i <= last; ++i) {
        const uint8_t c = classOf_[i];
        if (c == kEverywhere) continue;
        Grid& g = grids_[c];
        const Ball& b = balls[i];
        entries_[g.base + g.start[cellOf_[i]]++] = Entry{b.x, b.y, b.radius, i};
    }
    for (int c = 0; c < classes_; ++c) {
        std::vector<uint32_t>& st = grids_[c].start;
        for (size_t q = st.size() - 1; q > 0; --q) st[q] = st[q - 1];
        st[0] = 0;
    }
    return true;
}

CollisionPass::CollisionPass(int allPairsBelow) : allPairsBelow_(allPairsBelow) {}
CollisionPass::~CollisionPass() = default;

void CollisionPass::setWorkers(std::shared_ptr<Workers> workers, int fromBalls) {
    workers_ = workers && workers->threads() > 1 ? std::move(workers) : nullptr;
    parallelFrom_ = fromBalls;
}

bool CollisionPass::findContacts(const BallList& balls, int i, std::vector<int32_t>& out,
                                 int64_t* candidates, bool leaveCrowded) const {
    const Ball& bi = balls[i];
    const float xi = bi.x, yi = bi.y, ri = bi.radius;
    const double ari = std::fabs(static_cast<double>(ri));
    // Each class is searched within a square reach of the ball. A pair that passes the exact
    // test is at most (|ri| + |rj|)(1 + 2^-22) apart, far inside this reach; the absolute part
    // covers squares that round to zero.
    struct Look {
        float reach;
        int32_t x0, x1, y0, y1;
    } looks[kMaxClasses];
    int64_t count = static_cast<int64_t>(everywhere_.size());
    for (int c = 0; c < classes_; ++c) {
        const Grid& g = grids_[c];
        Look& l = looks[c];
        l.reach = f((ari + g.rmax) * (1.0 + 1.0 / 1024) + 1e-15);
        const double reach = l.reach;
        l.x0 = cellAt((xi - reach) - ox_, g.inv, g.w);
        l.x1 = cellAt((xi + reach) - ox_, g.inv, g.w);
        l.y0 = cellAt((yi - reach) - oy_, g.inv, g.h);
        l.y1 = cellAt((yi + reach) - oy_, g.inv, g.h);
        for (int32_t y = l.y0; y <= l.y1; ++y) {
            const uint32_t row = static_cast<uint32_t>(y) * static_cast<uint32_t>(g.w);
            count += g.start[row + static_cast<uint32_t>(l.x1) + 1] - g.start[row + static_cast<uint32_t>(l.x0)];
        }
    }
    const int later = last_ - i;
    if (count * kDirectFrom > later) {
        // The neighbourhood holds more than a quarter as many balls as follow this one: testing
        // those is about as cheap as the grid's candidates and their sort, and they come out in
        // order, so no field costs much more than the all-pairs loop.
        if (candidates) *candidates += later;
        if (leaveCrowded) return false;
        for (int j = i + 1; j <= last_; ++j) {
            const Ball& bj = balls[j];
            if (touching(xi, yi, ri, bj.x, bj.y, bj.radius)) out.push_back(j);
        }
        return true;
    }
    if (candidates) *candidates += count;
    const size_t begin = out.size();
    for (int c = 0; c < classes_; ++c) {
        const Grid& g = grids_[c];
        const Look& l = looks[c];
        const float reach = l.reach;
        const Entry* entries = entries_.data() + g.base;
        for (int32_t y = l.y0; y <= l.y1; ++y) {
            const uint32_t row = static_cast<uint32_t>(y) * static_cast<uint32_t>(g.w);
            const Entry* e = entries + g.start[row + static_cast<uint32_t>(l.x0)];
            const Entry* end = entries + g.start[row + static_cast<uint32_t>(l.x1) + 1];
            for (; e != end; ++e) {
                if (e->index <= i) continue;
                const float ax = e->x - xi, ay = e->y - yi;
                if (ax > reach || ax < -reach || ay > reach || ay < -reach) continue;
                if (touching(xi, yi, ri, e->x, e->y, e->r)) out.push_back(e->index);
            }
        }
    }
    // Balls outside the grid are tested against every ball.
    for (auto it = std::upper_bound(everywhere_.begin(), everywhere_.end(), i); it != everywhere_.end(); ++it) {
        const Ball& bj = balls[*it];
        if (touching(xi, yi, ri, bj.x, bj.y, bj.radius)) out.push_back(*it);
    }
    std::sort(out.begin() + static_cast<ptrdiff_t>(begin), out.end());
    return true;
}

void CollisionPass::run(BallList& balls) {
    stats_ = Stats{};
    const int last = lastIndex(balls);
    if (last < 2) return;
    if (last < allPairsBelow_) {
        resolveCollisionsAllPairs(balls);
        return;
    }
    try {
        build(balls, last);
        if (workers_ && last >= parallelFrom_) {
            runThreaded(balls, last);
            return;
        }
        contacts_.reserve(static_cast<size_t>(last));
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
            for (int j = i + 1; j <= last; ++j) collidePair(bi, balls[j]);
            continue;
        }
        contacts_.clear();
        if (!findContacts(balls, i, contacts_, &stats_.candidates, true)) {
            // A crowded ball: its row of the all-pairs loop as it stands.
            for (int j = i + 1; j <= last; ++j) collidePair(bi, balls[j]);
            continue;
        }
        // Every listed pair passed the contact test, and positions have not changed since.
        respondAll(bi, balls, contacts_.data(), contacts_.data() + contacts_.size(), contacts_.data() + contacts_.size());
    }
}

namespace {
// A thread that waits for another spins for about this many pauses before it yields its core.
constexpr int kSpinBeforeYield = 256;
constexpr int32_t kAllDone = INT32_MAX;

template <class Ready>
inline void spinUntil(Ready ready) {
    for (int spin = 0; !ready();)
        if (++spin < kSpinBeforeYield) {
            spinPause();
        } else {
            spin = 0;
            std::this_thread::yield();
        }
}

// What a pair waits for in the shared response: 0 nothing, else the strip (+1) in the high
// half and the place that strip's thread must have come to in the low half.
inline int32_t waitCode(int strip, int32_t at) { return (strip + 1) << 16 | at; }
}  // namespace

// Strips across the field's longer side, of about equal work by the last tick's counts, so that
// most pairs have both balls in one strip. Balls off the box go to the nearer end strip. Each
// strip's copies (slots) lie side by side, in order along the strip.
void CollisionPass::assignStrips(const BallList& balls, int last, int strips) {
    constexpr int kCuts = 1024, kRows = 256;
    const bool across = width_ >= height_;
    auto binOf = [](double v, double o, double span, int bins) {
        const double c = span > 0 ? (v - o) * (bins / span) : 0;
        return c >= 0 ? (c < bins ? static_cast<int>(c) : bins - 1) : 0;  // NaN: the first
    };
    auto cutOf = [&](const Ball& b) {
        return across ? binOf(b.x, ox_, width_, kCuts) : binOf(b.y, oy_, height_, kCuts);
    };
    auto rowOf = [&](const Ball& b) {
        return across ? binOf(b.y, oy_, height_, kRows) : binOf(b.x, ox_, width_, kRows);
    };
    int64_t weight[kCuts] = {};
    int64_t total = 0;
    for (int i = 1; i <= last; ++i) {
        const int64_t w = int64_t(lastCount_[static_cast<size_t>(i)]) + 8;
        weight[cutOf(balls[i])] += w;
        total += w;
    }
    uint8_t stripOfCut[kCuts];
    int64_t acc = 0;
    for (int c = 0; c < kCuts; ++c) {
        stripOfCut[c] = static_cast<uint8_t>(std::min<int64_t>(strips - 1, acc * strips / total));
        acc += weight[c];
    }
    const size_t n = static_cast<size_t>(last) + 1;
    std::fill(stripStart_.begin(), stripStart_.end(), 0);
    rowStart_.assign(static_cast<size_t>(strips) * kRows + 1, 0);
    for (size_t i = 1; i < n; ++i) {
        const uint8_t st = stripOfCut[cutOf(balls[i])];
        strip_[i] = st;
        ++stripStart_[st + 1u];
        ++rowStart_[static_cast<size_t>(st) * kRows + static_cast<size_t>(rowOf(balls[i])) + 1];
    }
    for (int st = 0; st < strips; ++st) stripStart_[static_cast<size_t>(st) + 1] += stripStart_[static_cast<size_t>(st)];
    for (size_t q = 1; q < rowStart_.size(); ++q) rowStart_[q] += rowStart_[q - 1];
    int32_t fill[32];
    for (int st = 0; st < strips; ++st) fill[st] = stripStart_[static_cast<size_t>(st)];
    for (size_t i = 1; i < n; ++i) {
        byStrip_[static_cast<size_t>(fill[strip_[i]]++)] = static_cast<int32_t>(i);
        const int32_t k = rowStart_[static_cast<size_t>(strip_[i]) * kRows + static_cast<size_t>(rowOf(balls[i]))]++;
        slot_[i] = k;
        lastOn_[static_cast<size_t>(k)] = waitCode(strip_[i], 1);  // before its first pair: its copy
    }
}

// Balls [from, to) of a round whose lists did not fit, found and handled here in order; `at`
// gives the ball of an index that the response is to change.
template <class At>
void CollisionPass::streamPart(const BallList& balls, int from, int to, At at) {
    for (int i = from; i < to; ++i) {
        Ball& bi = at(i);
        ++stats_.streamed;
        if (classOf_[i] == kEverywhere) {
            int found = 0;
            for (int j = i + 1; j <= last_; ++j)
                if (touching(bi.x, bi.y, bi.radius, balls[j].x, balls[j].y, balls[j].radius)) {
                    respond(bi, at(j));
                    ++found;
                }
            lastCount_[i] = found;
            continue;
        }
        contacts_.clear();
        findContacts(balls, i, contacts_, nullptr, false);
        lastCount_[i] = static_cast<int32_t>(contacts_.size());
        for (const int32_t j : contacts_) respond(bi, at(j));
    }
}

// The pairs of the shared response in order, part by part as they are found: for each pair, the
// pair before it on its partner (and for each ball's first pair, the one before it on the ball
// itself). When that pair is another strip's, this pair waits until that strip's thread has
// passed it; the pairs before that one on the ball were done before it, and so on.
void CollisionPass::orderShare(int parts) {
    for (int p = 0; p < parts; ++p) {
        spinUntil([&] { return partDone_[static_cast<size_t>(p)].load(std::memory_order_acquire); });
        const std::vector<int32_t>& list = lists_[static_cast<size_t>(p)];
        int32_t* codes = codes_[static_cast<size_t>(p)].get();
        const int b = partBegin_[static_cast<size_t>(p)], stop = partStop_[static_cast<size_t>(p)];
        for (int i = b; i < stop; ++i) {
            // What a later pair of another strip on these balls waits for: this one.
            const int32_t mine = waitCode(strip_[static_cast<size_t>(i)], i + 1);
            auto code = [&](size_t slot) {
                const int32_t before = lastOn_[slot];
                lastOn_[slot] = mine;
                return (before ^ mine) >> 16 ? before : 0;  // another strip's, or this one's
            };
            firstCode_[static_cast<size_t>(i)] = code(static_cast<size_t>(slot_[static_cast<size_t>(i)]));
            for (int32_t k = first_[i]; k < end_[i]; ++k)
                codes[static_cast<size_t>(k)] = code(static_cast<size_t>(list[static_cast<size_t>(k)]));
        }
        ordered_[static_cast<size_t>(p)].store(true, std::memory_order_release);
    }
}

// Strip t's share of a round of the ordered response: the pairs of its balls, in order. A pair
// waits only for the pair before it on either ball when that is another strip's (see
// orderShare); every thread shows how far it has come before it waits, and each waits only
// for earlier pairs, so all of them finish.
//
// Each thread works on copies of its strip's balls, side by side, so that the lines its writes
// dirty are its own: with the balls in index order almost every line would hold balls of
// several strips and pass from core to core at each write. The copies are made in the first
// round and go back to the list when every thread has done the last.
void CollisionPass::respondShare(BallList& balls, int t, int parts, int from, bool firstRound, bool lastRound) {
    std::atomic<int32_t>& mine = progress_[t].at;
    const int32_t kb = stripStart_[static_cast<size_t>(t)], ke = stripStart_[static_cast<size_t>(t) + 1];
    Ball* slots = slots_.data();
    if (firstRound) {
        for (int32_t k = kb; k < ke; ++k) {
            const size_t i = static_cast<size_t>(byStrip_[static_cast<size_t>(k)]);
            slots[slot_[i]] = balls[i];
        }
        mine.store(from, std::memory_order_release);  // the copies are in place
    }
    int32_t seen[32];
    for (int32_t& v : seen) v = from - 1;  // in the first round: before the copies are made
    auto awaitAt = [&](int u, int32_t at) {
        if (seen[u] >= at) return;
        std::atomic<int32_t>& there = progress_[u].at;
        int32_t v = there.load(std::memory_order_acquire);
        if (v < at) spinUntil([&] { return (v = there.load(std::memory_order_acquire)) >= at; });
        seen[u] = v;
    };
    auto await = [&](int32_t code) { awaitAt((code >> 16) - 1, code & 0xFFFF); };
    auto awaitAll = [&](int32_t at) {
        for (int u = 0; u < responders_; ++u)
            if (u != t) awaitAt(u, at);
    };
    int32_t k = static_cast<int32_t>(std::lower_bound(byStrip_.begin() + kb, byStrip_.begin() + ke, from) - byStrip_.begin());
    for (int p = 0; p < parts; ++p) {
        const int b = partBegin_[static_cast<size_t>(p)], e = partBegin_[static_cast<size_t>(p) + 1];
        if (!ordered_[static_cast<size_t>(p)].load(std::memory_order_acquire)) {
            mine.store(b, std::memory_order_release);
            spinUntil([&] { return ordered_[static_cast<size_t>(p)].load(std::memory_order_acquire); });
        }
        const std::vector<int32_t>& list = lists_[static_cast<size_t>(p)];  // slots, not indices
        const int32_t* codes = codes_[static_cast<size_t>(p)].get();
        const int32_t* limit = list.data() + list.size();
        const int stop = partStop_[static_cast<size_t>(p)];
        for (; k < ke && byStrip_[static_cast<size_t>(k)] < stop; ++k) {
            const int i = byStrip_[static_cast<size_t>(k)];
            mine.store(i, std::memory_order_release);
            if (const int32_t c = firstCode_[static_cast<size_t>(i)]) await(c);
            Ball& bi = slots[slot_[static_cast<size_t>(i)]];
            constexpr ptrdiff_t kAhead = 8;
            const int32_t* j = list.data() + first_[i];
            const int32_t* code = codes + first_[i];
            for (const int32_t* end = list.data() + end_[i]; j != end; ++j, ++code) {
                if (limit - j > kAhead) __builtin_prefetch(&slots[j[kAhead]]);
                if (*code) await(*code);
                respond(bi, slots[*j]);
            }
        }
        if (stop < e) {
            // Lists past the part's share of the budget: every thread comes to the part's stop,
            // then strip 0's thread finds and handles those balls alone while the others wait.
            while (k < ke && byStrip_[static_cast<size_t>(k)] < e) ++k;
            mine.store(stop, std::memory_order_release);
            awaitAll(stop);
            if (t == 0) {
                streamPart(balls, stop, e, [&](int j) -> Ball& { return slots[slot_[static_cast<size_t>(j)]]; });
                mine.store(e, std::memory_order_release);
            } else {
                awaitAt(0, e);
            }
        }
    }
    mine.store(kAllDone, std::memory_order_release);
    if (!lastRound) return;  // the copies stay for the next round
    // Back to the list, a run of indices each, once no thread can touch a copy any more.
    awaitAll(kAllDone);
    const int a = 1 + static_cast<int>(int64_t(last_) * t / responders_);
    const int z = 1 + static_cast<int>(int64_t(last_) * (t + 1) / responders_);
    for (int i = a; i < z; ++i) {
        const Ball& c = slots[slot_[static_cast<size_t>(i)]];
        balls[static_cast<size_t>(i)].vx = c.vx;
        balls[static_cast<size_t>(i)].vy = c.vy;
    }
}

void CollisionPass::runThreaded(BallList& balls, int last) {
    const size_t n = static_cast<size_t>(last) + 1;
    const int parts = kPartsPerThread * workers_->threads();
    // The response is shared out when the last tick found enough pairs to pay for the waits,
    // over no more threads than take bands besides the one that orders the pairs (each strip's
    // thread may wait for the others').
    responders_ = 0;
    {
        int64_t pairs = 0;
        for (size_t i = 1; i < std::min(n, lastCount_.size()); ++i) pairs += lastCount_[i];
        stats_.pairs = pairs;
        const int live = workers_->live();
        // (A pair's wait holds a ball's place in 16 bits: lists of up to 32767 balls.)
        if (maxResponders_ > 1 && n <= 0x8000 && pairs >= respondFromPairs_ && live >= shareFromCores_)
            responders_ = std::min(maxResponders_, live - 1);
        if (responders_ < 2) responders_ = 0;
    }
    const bool shared = responders_ > 0;
    // Allocated before any pairs are handled, so that running out of memory here still leaves
    // the all-pairs loop a clean start; the jobs themselves never allocate.
    const size_t perPart = budget_ / static_cast<size_t>(parts) + 1;
    if (lists_.size() != static_cast<size_t>(parts)) lists_.assign(static_cast<size_t>(parts), {});
    for (std::vector<int32_t>& l : lists_) l.reserve(perPart + n);  // one ball's list past the share at most
    first_.resize(n);
    end_.resize(n);
    lastCount_.resize(n, 0);
    partBegin_.resize(static_cast<size_t>(parts) + 1);
    partStop_.resize(static_cast<size_t>(parts));
    if (partDoneSize_ < static_cast<size_t>(parts)) {
        partDone_.reset(new std::atomic<bool>[static_cast<size_t>(parts)]);
        ordered_.reset(new std::atomic<bool>[static_cast<size_t>(parts)]);
        partDoneSize_ = static_cast<size_t>(parts);
    }
    contacts_.reserve(n);
    if (shared) {
        // As long as a list can grow, left unfilled (each tick writes what it reads).
        if (codes_.size() != static_cast<size_t>(parts) || codesCap_ < perPart + n) {
            codes_.clear();
            codes_.reserve(static_cast<size_t>(parts));  // so that adding one cannot throw
            codesCap_ = perPart + n;
            for (int p = 0; p < parts; ++p) codes_.emplace_back(new int32_t[codesCap_]);
        }
        strip_.resize(n);
        byStrip_.resize(n);
        slot_.resize(n);
        lastOn_.resize(n);
        firstCode_.resize(n);
        slots_.resize(n);
        stripStart_.assign(static_cast<size_t>(responders_) + 1, 0);
        if (!progress_) progress_.reset(new Progress[32]);
        assignStrips(balls, last, responders_);
        stats_.responders = responders_;
    }
    stats_.classes = classes_;
    stats_.everywhere = static_cast<int>(everywhere_.size());
    for (const std::vector<int32_t>& l : lists_) stats_.keptPairs += l.capacity();

    // Rounds of balls whose lists, by the last tick's counts, fill about the budget; each round
    // in parts of about equal work.
    auto weight = [this](int i) { return int64_t(lastCount_[i]) + 8; };
    int from = 1;
    while (from < last) {
        int to = from;
        int64_t total = 0;
        while (to < last && (total < int64_t(budget_) || to == from)) total += weight(to++);
        // Parts of about equal weight over [from, to).
        int64_t acc = 0;
        int at = from;
        for (int p = 0; p < parts; ++p) {
            partBegin_[static_cast<size_t>(p)] = at;
            const int64_t target = total * (p + 1) / parts;
            while (at < to && acc < target) acc += weight(at++);
        }
        partBegin_[static_cast<size_t>(parts)] = to;
        for (int p = 0; p < parts; ++p) {
            partDone_[static_cast<size_t>(p)].store(false, std::memory_order_relaxed);
            ordered_[static_cast<size_t>(p)].store(false, std::memory_order_relaxed);
        }
        // Each strip's thread shows where it is; in the first round, before its copies are made.
        for (int st = 0; st < responders_; ++st) progress_[st].at.store(from == 1 ? 0 : from, std::memory_order_relaxed);
        const std::function<void(int)> find = [this, &balls, perPart, shared](int p) {
            std::vector<int32_t>& out = lists_[static_cast<size_t>(p)];
            out.clear();
            const int b = partBegin_[static_cast<size_t>(p)], e = partBegin_[static_cast<size_t>(p) + 1];
            int i = b;
            for (; i < e && out.size() < perPart; ++i) {
                first_[i] = static_cast<int32_t>(out.size());
                if (classOf_[i] != kEverywhere) {
                    findContacts(balls, i, out, nullptr, false);
                } else {
                    const Ball& bi = balls[i];
                    for (int j = i + 1; j <= last_; ++j)
                        if (touching(bi.x, bi.y, bi.radius, balls[j].x, balls[j].y, balls[j].radius)) out.push_back(j);
                }
                end_[i] = static_cast<int32_t>(out.size());
                lastCount_[i] = end_[i] - first_[i];
                if (shared)  // the shared response works on the copies
                    for (int32_t k = first_[i]; k < end_[i]; ++k) {
                        int32_t& j = out[static_cast<size_t>(k)];
                        j = slot_[static_cast<size_t>(j)];
                    }
            }
            partStop_[static_cast<size_t>(p)] = i;
            partDone_[static_cast<size_t>(p)].store(true, std::memory_order_release);
        };
        ++stats_.rounds;
        if (shared) {
            // One job: the ordering, which follows the parts as they are found, the finding, and
            // each strip's response, taken by the threads as they come free, so that the
            // responses start while the last parts are being found.
            const bool firstRound = from == 1, lastRound = to >= last;
            const std::function<void(int)> job = [&](int k) {
                if (k == 0)
                    orderShare(parts);
                else if (k <= parts)
                    find(k - 1);
                else
                    respondShare(balls, k - parts - 1, parts, from, firstRound, lastRound);
            };
            workers_->start(parts + 1 + responders_, job);
            workers_->finish();
            from = to;
            continue;
        }
        // The caller handles each part's pairs as soon as that part is found, while the other
        // threads find the later parts (or it finds one itself when it would only wait).
        workers_->start(parts, find);
        for (int p = 0; p < parts; ++p) {
            while (!partDone_[static_cast<size_t>(p)].load(std::memory_order_acquire))
                if (!workers_->helpOne()) std::this_thread::yield();
            const int32_t* list = lists_[static_cast<size_t>(p)].data();
            const int b = partBegin_[static_cast<size_t>(p)], stop = partStop_[static_cast<size_t>(p)],
                      e = partBegin_[static_cast<size_t>(p) + 1];
            for (int i = b; i < stop; ++i)
                respondAll(balls[i], balls, list + first_[i], list + end_[i], list + lists_[static_cast<size_t>(p)].size());
            // Past the part's share of the budget: found here, as the one-thread pass does.
            streamPart(balls, stop, e, [&balls](int j) -> Ball& { return balls[static_cast<size_t>(j)]; });
        }
        workers_->finish();
        from = to;
    }
}

void resolveCollisions(BallList& balls) {
    CollisionPass pass;
    pass.run(balls);
}

}  // namespace plx
