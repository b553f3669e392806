#include "sim/field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plx {

float massOf(float radius) {
    // pow of a negative base is NaN; radii are never negative here, but keep NaN out regardless.
    if (!(radius > 0)) return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(radius), 1.0 / 3.0));
}

namespace {
float plus(float a, double b) { return static_cast<float>(static_cast<double>(a) + b); }

// The cell of `lines` that holds v (the last one for v on the high end), or -1 outside.
int cellOf(const std::vector<float>& lines, float v) {
    const int n = static_cast<int>(lines.size()) - 1;
    if (!(v >= lines[0] && v <= lines[n])) return -1;
    int i = 0;
    while (i < n - 1 && v >= lines[i + 1]) ++i;
    return i;
}

// The cells [first, last] whose inside meets (lo, hi); a span without extent takes the cell
// that holds it. first > last when there is none.
void cellsOver(const std::vector<float>& lines, float lo, float hi, int& first, int& last) {
    const int n = static_cast<int>(lines.size()) - 1;
    first = 0;
    last = -1;
    if (lo < hi) {
        while (first < n && !(lines[first + 1] > lo)) ++first;
        last = n - 1;
        while (last >= 0 && !(lines[last] < hi)) --last;
    } else {
        first = last = cellOf(lines, lo);
        if (first < 0) last = -2;
    }
}

void sortedLines(std::vector<float>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// A rectangle is taken only when all its edges are numbers; at most this many count.
constexpr size_t kMaxRects = 64;
// Edges this close to the frame's own are the frame's (a shell's rounding is not a gap).
constexpr float kSnap = 0.5f;
}  // namespace

FieldShape::FieldShape(float halfWidth, float halfHeight, const std::vector<FieldRect>& shown, float guard)
    : hw_(halfWidth), hh_(halfHeight) {
    build(shown, guard);
    const int w = nx() + 1;
    hidden_.assign(static_cast<size_t>(w) * (ny() + 1), 0);
    for (int j = 0; j < ny(); ++j)
        for (int i = 0; i < nx(); ++i)
            hidden_[static_cast<size_t>(j + 1) * w + i + 1] =
                hiddenBelow(i + 1, j) + hiddenBelow(i, j + 1) - hiddenBelow(i, j) + (cell(i, j) ? 0 : 1);
}

void FieldShape::build(const std::vector<FieldRect>& shown, float guard) {
    xs_ = {-hw_, hw_};
    ys_ = {-hh_, hh_};
    shown_.assign(1, 1);
    if (!(hw_ > 0 && hh_ > 0 && std::isfinite(hw_) && std::isfinite(hh_))) return;
    std::vector<FieldRect> rects;
    for (const FieldRect& r : shown) {
        if (rects.size() == kMaxRects) break;
        if (!(std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom)))
            continue;
        FieldRect c{std::max(r.left, -hw_), std::max(r.top, -hh_), std::min(r.right, hw_), std::min(r.bottom, hh_)};
        if (c.left - -hw_ < kSnap) c.left = -hw_;
        if (c.top - -hh_ < kSnap) c.top = -hh_;
        if (hw_ - c.right < kSnap) c.right = hw_;
        if (hh_ - c.bottom < kSnap) c.bottom = hh_;
        if (c.left < c.right && c.top < c.bottom) rects.push_back(c);
    }
    if (rects.empty()) return;  // nothing usable: the whole frame, as without monitors
    std::vector<float> xs = xs_, ys = ys_;
    for (const FieldRect& r : rects) {
        xs.push_back(r.left);
        xs.push_back(r.right);
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    sortedLines(xs);
    sortedLines(ys);
    const int nx = static_cast<int>(xs.size()) - 1, ny = static_cast<int>(ys.size()) - 1;
    std::vector<uint8_t> cells(static_cast<size_t>(nx) * ny, 0);
    bool all = true;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            bool in = false;
            for (const FieldRect& r : rects)
                if (r.left <= xs[i] && xs[i + 1] <= r.right && r.top <= ys[j] && ys[j + 1] <= r.bottom) in = true;
            cells[static_cast<size_t>(j) * nx + i] = in;
            all = all && in;
        }
    if (all) return;
    whole_ = false;
    xs_ = std::move(xs);
    ys_ = std::move(ys);
    shown_ = std::move(cells);
    if (!(guard > 0 && std::isfinite(guard))) return;

    // Grow each hidden cell by the guard towards -x and -y, on a grid with the new edges.
    std::vector<FieldRect> hidden;
    std::vector<float> gx = xs_, gy = ys_;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            if (!cell(i, j)) {
                const FieldRect h{std::max(plus(xs_[i], -guard), -hw_), std::max(plus(ys_[j], -guard), -hh_),
                                  xs_[i + 1], ys_[j + 1]};
                hidden.push_back(h);
                gx.push_back(h.left);
                gy.push_back(h.top);
            }
    sortedLines(gx);
    sortedLines(gy);
    const int gnx = static_cast<int>(gx.size()) - 1, gny = static_cast<int>(gy.size()) - 1;
    std::vector<uint8_t> grown(static_cast<size_t>(gnx) * gny, 1);
    bool any = false;
    for (int j = 0; j < gny; ++j)
        for (int i = 0; i < gnx; ++i) {
            for (const FieldRect& h : hidden)
                if (h.left <= gx[i] && gx[i + 1] <= h.right && h.top <= gy[j] && gy[j + 1] <= h.bottom)
                    grown[static_cast<size_t>(j) * gnx + i] = 0;
            any = any || grown[static_cast<size_t>(j) * gnx + i];
        }
    if (!any) return;  // a guard that hides everything is no guard
    xs_ = std::move(gx);
    ys_ = std::move(gy);
    shown_ = std::move(grown);
}

bool FieldShape::shownAt(float x, float y) const {
    const int i = cellOf(xs_, x), j = cellOf(ys_, y);
    return i >= 0 && j >= 0 && cell(i, j);
}

bool FieldShape::fits(float x, float y, float margin) const {
    const float x0 = plus(x, -static_cast<double>(margin)), x1 = plus(x, margin);
    const float y0 = plus(y, -static_cast<double>(margin)), y1 = plus(y, margin);
    if (!(x0 >= xs_.front() && x1 <= xs_.back() && y0 >= ys_.front() && y1 <= ys_.back())) return false;
    int i0, i1, j0, j1;
    cellsOver(xs_, x0, x1, i0, i1);
    cellsOver(ys_, y0, y1, j0, j1);
    if (i0 > i1 || j0 > j1) return false;
    return hiddenBelow(i1 + 1, j1 + 1) - hiddenBelow(i0, j1 + 1) - hiddenBelow(i1 + 1, j0) + hiddenBelow(i0, j0) == 0;
}

bool FieldShape::drawFitting(float margin, RandomSource& rnd, float& x, float& y) const {
    if (!(margin >= 0)) return false;
    if (margin != fitMargin_) {
        // Whether the square fits changes only where one of its sides crosses a grid line: it
        // is the same all over each open box between the grid lines moved by +-margin.
        fitMargin_ = margin;
        fitBoxes_.clear();
        auto moved = [margin](const std::vector<float>& lines) {
            std::vector<float> v;
            for (float l : lines)
                for (double d : {-static_cast<double>(margin), static_cast<double>(margin)}) {
                    const float m = plus(l, d);
                    if (m >= lines.front() && m <= lines.back()) v.push_back(m);
                }
            sortedLines(v);
            return v;
        };
        const std::vector<float> cx = moved(xs_), cy = moved(ys_);
        auto mid = [](float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2); };
        double total = 0;
        for (size_t j = 0; j + 1 < cy.size(); ++j)
            for (size_t i = 0; i + 1 < cx.size(); ++i)
                if (fits(mid(cx[i], cx[i + 1]), mid(cy[j], cy[j + 1]), margin)) {
                    total += (static_cast<double>(cx[i + 1]) - cx[i]) * (static_cast<double>(cy[j + 1]) - cy[j]);
                    fitBoxes_.push_back(FitBox{cx[i], cy[j], cx[i + 1], cy[j + 1], total});
                }
        if (fitBoxes_.empty()) {
            // A square exactly as wide or as high as a part fits only on lines: every point
            // where lines (or a line and the middle of a box) cross, each counted alike.
            std::vector<float> px = cx, py = cy;
            for (size_t i = 0; i + 1 < cx.size(); ++i) px.push_back(mid(cx[i], cx[i + 1]));
            for (size_t j = 0; j + 1 < cy.size(); ++j) py.push_back(mid(cy[j], cy[j + 1]));
            for (float b : py)
                for (float a : px)
                    if (fits(a, b, margin)) fitBoxes_.push_back(FitBox{a, b, a, b, double(fitBoxes_.size() + 1)});
        }
    }
    if (fitBoxes_.empty()) return false;
    const double pick = rnd.next() * fitBoxes_.back().upTo;
    size_t k = 0;
    while (k + 1 < fitBoxes_.size() && !(pick < fitBoxes_[k].upTo)) ++k;
    const FitBox& f = fitBoxes_[k];
    x = static_cast<float>(f.left + rnd.next() * (static_cast<double>(f.right) - f.left));
    y = static_cast<float>(f.top + rnd.next() * (static_cast<double>(f.bottom) - f.top));
    // A draw rounded onto a box's edge may leave it; the box's middle never does.
    if (!fits(x, y, margin)) {
        x = static_cast<float>((static_cast<double>(f.left) + f.right) / 2);
        y = static_cast<float>((static_cast<double>(f.top) + f.bottom) / 2);
    }
    return true;
}

void FieldShape::largestCentre(float& x, float& y) const {
    x = y = 0;
    double best = -1;
    for (int j = 0; j < ny(); ++j)
        for (int i = 0; i < nx(); ++i) {
            const double area = (static_cast<double>(xs_[i + 1]) - xs_[i]) * (static_cast<double>(ys_[j + 1]) - ys_[j]);
            if (cell(i, j) && area > best) {
                best = area;
                x = static_cast<float>((static_cast<double>(xs_[i]) + xs_[i + 1]) / 2);
                y = static_cast<float>((static_cast<double>(ys_[j]) + ys_[j + 1]) / 2);
            }
        }
}

template <bool Horizontal>
void FieldShape::band(float pos, float across, float radius, float& low, float& high) const {
    const std::vector<float>& along = Horizontal ? xs_ : ys_;
    const std::vector<float>& side = Horizontal ? ys_ : xs_;
    auto shownCell = [&](int a, int s) { return Horizontal ? cell(a, s) : cell(s, a); };
    const int na = static_cast<int>(along.size()) - 1, ns = static_cast<int>(side.size()) - 1;

    // The ball's square across the axis, kept to the shown run through its centre: a ball that
    // pokes into a hidden part (one launched at its edge) is held back only on the axis that
    // leads into it, not by walls beside the part it pokes into.
    float lo = plus(across, -static_cast<double>(radius)), hi = plus(across, radius);
    const int ca = cellOf(along, pos), cs = cellOf(side, across);
    if (ca >= 0 && cs >= 0 && shownCell(ca, cs)) {
        int s0 = cs, s1 = cs;
        while (s0 > 0 && shownCell(ca, s0 - 1)) --s0;
        while (s1 < ns - 1 && shownCell(ca, s1 + 1)) ++s1;
        lo = std::max(lo, side[s0]);
        hi = std::min(hi, side[s1 + 1]);
    }
    int s0, s1;
    cellsOver(side, lo, hi, s0, s1);
    // A cell along the axis is open when every cell the square spans across it is shown.
    auto open = [&](int a) {
        for (int s = s0; s <= s1; ++s)
            if (!shownCell(a, s)) return false;
        return true;
    };

    constexpr float inf = std::numeric_limits<float>::infinity();
    low = inf;
    high = -inf;
    float belowLow = inf, belowHigh = -inf, aboveLow = inf, aboveHigh = -inf;
    bool below = false, above = false;
    int a = 0;
    while (a < na) {
        if (!open(a)) {
            ++a;
            continue;
        }
        const int first = a;
        while (a < na && open(a)) ++a;
        const float l = plus(along[first], radius);
        const float h = plus(along[a], -static_cast<double>(radius));
        if (!(l <= h)) continue;  // narrower than the ball
        if (pos >= l && pos <= h) {
            low = l;
            high = h;
            return;
        }
        if (h < pos) {
            below = true;
            belowLow = l;
            belowHigh = h;
        } else if (l > pos && !above) {
            above = true;
            aboveLow = l;
            aboveHigh = h;
        }
    }
    // Outside every run (its square pokes into a hidden part): the nearest run, the one it
    // came from, so that it is turned back out of the hidden part, not on through it.
    const bool useAbove =
        above && (!below || static_cast<double>(aboveLow) - pos < static_cast<double>(pos) - belowHigh);
    if (useAbove) {
        low = aboveLow;
        high = aboveHigh;
    } else if (below) {
        low = belowLow;
        high = belowHigh;
    }
}

void FieldShape::horizontalBand(float x, float y, float radius, float& low, float& high) const {
    band<true>(x, y, radius, low, high);
}

void FieldShape::verticalBand(float x, float y, float radius, float& low, float& high) const {
    band<false>(y, x, radius, low, high);
}

void placeBall(Ball& b, RandomSource& rnd, bool randomSize, float halfWidth, float halfHeight,
               float ballSize, float ballSpeed) {
    const double size = ballSize;
    b.radius = randomSize ? static_cast<float>(rnd.next() * size) : ballSize;
    const double mx = static_cast<double>(halfWidth) - size;
    const double my = static_cast<double>(halfHeight) - size;
    b.x = static_cast<float>(2.0 * rnd.next() * mx - mx);
    b.y = static_cast<float>(2.0 * rnd.next() * my - my);
    const double speed = ballSpeed;
    b.vx = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.vy = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.mass = massOf(b.radius);
}

void placeBall(Ball& b, RandomSource& rnd, bool randomSize, const FieldShape& shape, float ballSize,
               float ballSpeed) {
    if (shape.whole()) {
        placeBall(b, rnd, randomSize, shape.halfWidth(), shape.halfHeight(), ballSize, ballSpeed);
        return;
    }
    const double size = ballSize;
    b.radius = randomSize ? static_cast<float>(rnd.next() * size) : ballSize;
    const double mx = static_cast<double>(shape.halfWidth()) - size;
    const double my = static_cast<double>(shape.halfHeight()) - size;
    auto draw = [&] {
        b.x = static_cast<float>(2.0 * rnd.next() * mx - mx);
        b.y = static_cast<float>(2.0 * rnd.next() * my - my);
    };
    // Where the ballSize square fits nowhere (a size beyond the smaller monitors), a centre on
    // a monitor will do; where even that is not drawn, the middle of the largest shown part.
    constexpr int kTries = 64;
    bool placed = false;
    for (int t = 0; t < kTries && !placed; ++t) {
        draw();
        placed = shape.fits(b.x, b.y, ballSize);
    }
    if (!placed) placed = shape.drawFitting(ballSize, rnd, b.x, b.y);
    if (!placed && b.radius < ballSize) placed = shape.drawFitting(b.radius, rnd, b.x, b.y);
    for (int t = 0; t < kTries && !placed; ++t) {
        draw();
        placed = shape.fits(b.x, b.y, 0);
    }
    if (!placed) shape.largestCentre(b.x, b.y);
    const double speed = ballSpeed;
    b.vx = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.vy = static_cast<float>(2.0 * speed * rnd.next() - speed);
    b.mass = massOf(b.radius);
}

}  // namespace plx
