// The broad phase of the collision pass: the radius classes' grids over the field, and the
// touching pairs of one ball found through them.
#include <algorithm>
#include <cmath>

#include "sim/collide.h"
#include "sim/collide_pair.h"
#include "sim/collide_sort.h"

namespace plx {
using namespace collide;
namespace {
// Balls with a radius above this multiple of the mean are tested against every ball rather
// than widening every cell.
constexpr double kBigRadius = 4.0;
// Above this the square of a sum of two radii can overflow to an infinite limit, which every
// pair passes, however far apart: such balls are tested against every ball too.
constexpr double kHugeRadius = 1e18;
constexpr int kBins = 64;
constexpr int kMaxClasses = 4;
// A class that would hold less than this share of the balls joins the next larger one: each
// class costs every ball one more look.
constexpr int kClassShare = 16;
constexpr int64_t kDirectFrom = 4;

inline int32_t cellAt(double v, double inv, int32_t n) {
    const double c = std::floor(v * inv);  // NaN cannot occur: v is finite, inv positive
    return c < 0 ? 0 : c > n - 1 ? n - 1 : static_cast<int32_t>(c);
}
}  // namespace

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
        // The middle 96 % judges the box only (every pair is found whichever box is used), so
        // a large field takes it from an even sample of its balls: exact selections over all
        // of them took most of the grids' time (0.8 of 1.4 ms at 32767 balls).
        constexpr size_t kSample = 2048;
        size_t s = m;
        if (m > 2 * kSample) {
            const size_t step = m / kSample;
            s = m / step;
            for (size_t k = 1; k < s; ++k) scratch_[k] = scratch_[k * step];  // k * step >= k
        }
        const auto begin = scratch_.begin(), end = begin + static_cast<ptrdiff_t>(s);
        const size_t a = s / 50, b = s - 1 - s / 50;
        std::nth_element(begin, begin + static_cast<ptrdiff_t>(a), end);
        qlo = scratch_[a];
        std::nth_element(begin, begin + static_cast<ptrdiff_t>(b), end);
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

bool CollisionPass::findContacts(const BallList& balls, int i, std::vector<int32_t>& out,
                                 int64_t* candidates, bool leaveCrowded) const {
    const Ball& bi = balls[i];
    const float xi = bi.x, yi = bi.y, ri = bi.radius;
    const double ari = std::fabs(static_cast<double>(ri));
    // Each class is searched within a square reach of the ball. A pair that passes the exact
    // test is at most (|ri| + |rj|)(1 + 2^-22) apart, far inside this reach; the absolute part
    // covers squares that round to zero.
    struct Look {
        int32_t x0, x1, y0, y1;
    } looks[kMaxClasses];
    int64_t count = static_cast<int64_t>(everywhere_.size());
    for (int c = 0; c < classes_; ++c) {
        const Grid& g = grids_[c];
        Look& l = looks[c];
        const double reach = f((ari + g.rmax) * (1.0 + 1.0 / 1024) + 1e-15);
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
    // Room for every candidate (within the lists' reserve: count is at most a quarter of the
    // later balls here), written in turn and kept by the test's outcome, without a branch: on a
    // crowded field the outcome of each test is as good as random. The exact test alone
    // decides; a pair that passes it lies far inside the reach.
    const size_t begin = out.size();
    out.resize(begin + static_cast<size_t>(count));
    int32_t* w = out.data() + begin;
    for (int c = 0; c < classes_; ++c) {
        const Grid& g = grids_[c];
        const Look& l = looks[c];
        const Entry* entries = entries_.data() + g.base;
        for (int32_t y = l.y0; y <= l.y1; ++y) {
            const uint32_t row = static_cast<uint32_t>(y) * static_cast<uint32_t>(g.w);
            const Entry* e = entries + g.start[row + static_cast<uint32_t>(l.x0)];
            const Entry* end = entries + g.start[row + static_cast<uint32_t>(l.x1) + 1];
            for (; e != end; ++e) {
                *w = e->index;
                w += (e->index > i) & touching(xi, yi, ri, e->x, e->y, e->r);
            }
        }
    }
    // Balls outside the grid are tested against every ball.
    for (auto it = std::upper_bound(everywhere_.begin(), everywhere_.end(), i); it != everywhere_.end(); ++it) {
        const Ball& bj = balls[*it];
        *w = *it;
        w += touching(xi, yi, ri, bj.x, bj.y, bj.radius);
    }
    out.resize(static_cast<size_t>(w - out.data()));
    sortPartners(out.data() + begin, out.size() - begin, last_);
    return true;
}

}  // namespace plx
