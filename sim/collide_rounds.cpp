// The pairs found ahead on the pool's threads, a bounded number at a time (rounds), handled in
// order on the caller's thread as they come or shared out over strips of the field.
#include <algorithm>
#include <climits>
#include <functional>
#include <thread>

#include "sim/collide.h"
#include "sim/collide_pair.h"
#include "sim/workers.h"

namespace plx {
using namespace collide;
namespace {
constexpr int kPartsPerThread = 4;
constexpr int32_t kAllDone = INT32_MAX;

// What a pair waits for in the shared response on one of its balls: 0 nothing, else the strip
// (+1) whose pair on that ball comes just before, in the high byte, and the count of that
// ball's pairs (its copy the first) that must be done, in the low three bytes.
inline int32_t waitCode(int strip, int32_t count) { return (strip + 1) << 24 | count; }
inline int codeStrip(int32_t code) { return (code >> 24) - 1; }
inline int32_t codeCount(int32_t code) { return code & 0xFFFFFF; }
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
        const int64_t w = int64_t(lastCount_[i]) + 8;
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
        ++rowStart_[st * kRows + rowOf(balls[i]) + 1];
    }
    for (int st = 0; st < strips; ++st) stripStart_[st + 1] += stripStart_[st];
    for (size_t q = 1; q < rowStart_.size(); ++q) rowStart_[q] += rowStart_[q - 1];
    int32_t fill[32];
    for (int st = 0; st < strips; ++st) fill[st] = stripStart_[st];
    for (size_t i = 1; i < n; ++i) {
        byStrip_[(fill[strip_[i]]++)] = static_cast<int32_t>(i);
        const int32_t k = rowStart_[strip_[i] * kRows + rowOf(balls[i])]++;
        slot_[i] = k;
        owner_[k] = strip_[i];  // before its first pair: its copy, by its strip's thread
        count_[k] = 1;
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

// The pairs of the shared response in order, part by part as they are found: for each pair and
// each of its balls, the pair before it on that ball. When that pair is another strip's, this
// pair waits until that ball's count of pairs done has come to it; a pair before it on the
// same strip is done first by that strip's thread anyway.
void CollisionPass::orderShare(int parts) {
    for (int p = 0; p < parts; ++p) {
        partDone_[p].awaitAtLeast(1);
        const std::vector<int32_t>& list = lists_[p];
        int32_t* codes = codes_[p].get();
        const int b = partBegin_[p], stop = partStop_[p];
        for (int i = b; i < stop; ++i) {
            if (first_[i] == end_[i]) continue;  // no pairs: nothing waits for this ball
            const uint8_t s = strip_[i];
            auto code = [&](size_t slot, int32_t pairs) {
                const int32_t c = owner_[slot] != s ? waitCode(owner_[slot], count_[slot]) : 0;
                owner_[slot] = s;
                count_[slot] += pairs;
                return c;
            };
            firstCode_[i] = code(slot_[i], end_[i] - first_[i]);
            for (int32_t k = first_[i]; k < end_[i]; ++k)
                codes[k] = code(list[k], 1);
        }
        ordered_[p].set(1);
    }
}

// Strip t's share of a round of the ordered response: the pairs of its balls, in order. A pair
// whose ball another strip's earlier pair has not yet left is put off, and so is every later
// pair of this strip on the balls of a pair put off, so that each ball's pairs stay in order:
// the thread goes on with the pairs that do not depend on them, and does the ones put off, in
// order, once what they wait for is done. It waits only when it has nothing else to do (or
// too much put off); each thread waits only for earlier pairs, so all of them finish.
//
// Each thread works on copies of its strip's balls, side by side, so that the lines its writes
// dirty are its own: with the balls in index order almost every line would hold balls of
// several strips and pass from core to core at each write. The copies are made in the first
// round and go back to the list when every thread has done the last.
void CollisionPass::respondShare(BallList& balls, int t, int parts, int from, bool firstRound, bool lastRound) {
    if (beforeStrip_) beforeStrip_(t);
    Level& at = progress_[t].at;
    Level& events = progress_[t].events;
    const int32_t kb = stripStart_[t], ke = stripStart_[t + 1];
    Ball* slots = slots_.data();
    std::atomic<int32_t>* done = done_.get();
    Held& held = held_[t];
    Held::Pair* queue = held.queue.get();
    uint16_t* pending = held.pending.get();
    int head = 0, size = 0;
    // Each batch of pairs done is shown to the threads that may sleep on them.
    auto showDone = [&] { events.set(events.get() + 1); };
    auto doneAt = [&](int32_t slot) { return done[slot].load(std::memory_order_acquire); };
    auto bump = [&](int32_t slot, int32_t by) {
        done[slot].store(done[slot].load(std::memory_order_relaxed) + by, std::memory_order_release);
    };
    auto ready = [&](int32_t slot, int32_t code) { return code == 0 || doneAt(slot) >= codeCount(code); };
    // One pair put off, done now: counted on both its balls, and off their counts put off.
    auto doHeld = [&](const Held::Pair& d) {
        respond(slots[d.a], slots[d.b]);
        bump(d.a, 1);
        bump(d.b, 1);
        --pending[d.a];
        --pending[d.b];
    };
    // The pairs put off, from the oldest, while what they wait for is done (one done out of
    // turn by a sweep is left in place, marked by a = -1).
    auto runHeld = [&] {
        int ran = 0;
        for (; head < size; ++head) {
            const Held::Pair& d = queue[head];
            if (d.a < 0) continue;
            if (!ready(d.a, d.codeA) || !ready(d.b, d.codeB)) break;
            doHeld(d);
            ++ran;
        }
        if (head == size) head = size = 0;
        if (ran) showDone();
    };
    // The oldest pairs put off that can go now, keeping each ball's pairs in order: a pair
    // behind one that stays on either of its balls stays too. Where the threads have put off
    // most of their pairs, the one another thread waits for is seldom the very oldest; it is
    // seldom far behind it either, so a sweep looks at the oldest few thousand only.
    auto sweepHeld = [&] {
        constexpr int kSweep = 4096;
        if (++held.sweep == 0) {  // the marks wrapped: none may look current
            std::fill(held.mark.get(), held.mark.get() + heldSize_, 0u);
            held.sweep = 1;
        }
        const uint32_t now = held.sweep;
        uint32_t* mark = held.mark.get();
        int ran = 0;
        for (int r = head, end = std::min(size, head + kSweep); r < end; ++r) {
            Held::Pair& d = queue[r];
            if (d.a < 0) continue;
            if (mark[d.a] != now && mark[d.b] != now && ready(d.a, d.codeA) && ready(d.b, d.codeB)) {
                doHeld(d);
                d.a = -1;
                ++ran;
            } else {
                mark[d.a] = mark[d.b] = now;
            }
        }
        if (ran) {
            runHeld();  // moves past the ones done at the front
            showDone();
        }
        return ran > 0;
    };
    // Does what can be done of the pairs put off, and when that is nothing, waits until the
    // oldest can go (it waits only for earlier pairs, so it always comes).
    auto awaitHeld = [&] {
        if (sweepHeld()) return;
        const Held::Pair& d = queue[head];
        const bool onA = !ready(d.a, d.codeA);
        if (onA || !ready(d.b, d.codeB)) {
            const int32_t slot = onA ? d.a : d.b, code = onA ? d.codeA : d.codeB;
            Level& theirs = progress_[codeStrip(code)].events;
            for (ShortSpin spin; spin.more();)
                if (ready(slot, code)) break;
            for (;;) {
                const int32_t seen = theirs.get();
                if (ready(slot, code)) break;
                theirs.awaitAtLeast(seen + 1);
            }
        }
        runHeld();
    };
    auto hold = [&](int32_t a, int32_t b, int32_t codeA, int32_t codeB) {
        while (size == heldCapacity_) {
            // Room from the ones done, at the front or out of turn; else wait for some.
            int kept = 0;
            for (int r = head; r < size; ++r)
                if (queue[r].a >= 0) queue[kept++] = queue[r];
            size = kept;
            head = 0;
            if (size == heldCapacity_) awaitHeld();
        }
        queue[size++] = Held::Pair{a, b, codeA, codeB};
        ++held.count;
        ++pending[a];
        ++pending[b];
    };
    auto runAllHeld = [&] {
        while (size > 0) awaitHeld();
    };

    if (firstRound) {
        for (int32_t k = kb; k < ke; ++k) {
            const int32_t i = byStrip_[k];
            slots[slot_[i]] = balls[i];
        }
        for (int32_t k = kb; k < ke; ++k) done[k].store(1, std::memory_order_release);  // the copies are in place
        showDone();
    }
    int32_t seen[32];
    for (int32_t& v : seen) v = from - 1;
    auto awaitAt = [&](int u, int32_t mark) {
        if (seen[u] >= mark) return;
        seen[u] = progress_[u].at.awaitAtLeast(mark);
    };
    auto awaitAll = [&](int32_t mark) {
        for (int u = 0; u < responders_; ++u)
            if (u != t) awaitAt(u, mark);
    };
    int32_t k = static_cast<int32_t>(std::lower_bound(byStrip_.begin() + kb, byStrip_.begin() + ke, from) - byStrip_.begin());
    for (int p = 0; p < parts; ++p) {
        const int e = partBegin_[p + 1];
        if (ordered_[p].get() == 0) {
            if (size) runHeld();
            ordered_[p].awaitAtLeast(1);
        }
        const std::vector<int32_t>& list = lists_[p];  // slots, not indices
        const int32_t* codes = codes_[p].get();
        const int32_t* limit = list.data() + list.size();
        const int stop = partStop_[p];
        for (; k < ke && byStrip_[k] < stop; ++k) {
            const int i = byStrip_[k];
            const int32_t a = slot_[i];
            const int32_t* j = list.data() + first_[i];
            const int32_t* const end = list.data() + end_[i];
            if (j == end) continue;
            if (size) runHeld();
            // Held: this ball's pairs go after the ones put off on it.
            int32_t codeA = firstCode_[i];
            bool heldA = (size && pending[a]) || !ready(a, codeA);
            if (!heldA) codeA = 0;
            Ball& bi = slots[a];
            const int32_t* code = codes + first_[i];
            int32_t ran = 0;
            constexpr ptrdiff_t kAhead = 8;
            for (; j != end; ++j, ++code) {
                if (limit - j > kAhead) __builtin_prefetch(&slots[j[kAhead]]);
                const int32_t b = *j;
                if (!heldA && !(size && pending[b]) && ready(b, *code)) {
                    respond(bi, slots[b]);
                    bump(b, 1);
                    ++ran;
                    continue;
                }
                if (!heldA) {
                    // The pairs done so far on this ball first: the ones put off count after them.
                    if (ran) bump(a, ran);
                    ran = 0;
                    heldA = true;
                }
                hold(a, b, codeA, *code);
                codeA = 0;  // the ball's later pairs follow this one on it
            }
            if (ran) bump(a, ran);
            showDone();
        }
        if (stop < e) {
            // Lists past the part's share of the budget: every thread comes to the part's stop,
            // then strip 0's thread finds and handles those balls alone while the others wait.
            while (k < ke && byStrip_[k] < e) ++k;
            runAllHeld();
            at.set(stop);
            awaitAll(stop);
            if (t == 0) {
                streamPart(balls, stop, e, [&](int j) -> Ball& { return slots[slot_[j]]; });
                at.set(e);
            } else {
                awaitAt(0, e);
            }
        }
    }
    runAllHeld();
    at.set(kAllDone);
    if (!lastRound) return;  // the copies stay for the next round
    // Back to the list, a run of indices each, once no thread can touch a copy any more.
    awaitAll(kAllDone);
    const int a = 1 + static_cast<int>(int64_t(last_) * t / responders_);
    const int z = 1 + static_cast<int>(int64_t(last_) * (t + 1) / responders_);
    for (int i = a; i < z; ++i) {
        const Ball& c = slots[slot_[i]];
        balls[i].vx = c.vx;
        balls[i].vy = c.vy;
    }
}

void CollisionPass::runThreaded(BallList& balls, int last, int threads, bool share) {
    const size_t n = static_cast<size_t>(last) + 1;
    threads = std::min(threads, workers_->live());
    stats_.threads = threads;
    const int parts = kPartsPerThread * threads;
    // The response is shared out when the last tick found enough pairs to pay for the waits,
    // over no more threads than take part besides the one that orders the pairs (each strip's
    // thread may wait for the others').
    responders_ = 0;
    {
        int64_t pairs = 0;
        for (size_t i = 1; i < std::min(n, lastCount_.size()); ++i) pairs += lastCount_[i];
        stats_.pairs = pairs;
        // (A pair's wait holds a ball's place in 16 bits: lists of up to 32767 balls.)
        if (share && maxResponders_ > 1 && n <= 0x8000 && pairs >= respondFromPairs_ && threads >= shareFromCores_)
            responders_ = std::min(maxResponders_, threads - 1);
        if (responders_ < 2) responders_ = 0;
    }
    const bool shared = responders_ > 0;
    // Allocated before any pairs are handled, so that running out of memory here still leaves
    // the all-pairs loop a clean start; the jobs themselves never allocate.
    const size_t perPart = budget_ / static_cast<size_t>(parts) + 1;
    if (lists_.size() != static_cast<size_t>(parts)) lists_.assign(parts, {});
    for (std::vector<int32_t>& l : lists_) l.reserve(perPart + n);  // one ball's list past the share at most
    first_.resize(n);
    end_.resize(n);
    lastCount_.resize(n, 0);
    partBegin_.resize(parts + 1);
    partStop_.resize(parts);
    if (partDoneSize_ < static_cast<size_t>(parts)) {
        partDone_.reset(new Level[parts]);
        ordered_.reset(new Level[parts]);
        partDoneSize_ = static_cast<size_t>(parts);
    }
    contacts_.reserve(n);
    if (shared) {
        // As long as a list can grow, left unfilled (each tick writes what it reads).
        if (codes_.size() != static_cast<size_t>(parts) || codesCap_ < perPart + n) {
            codes_.clear();
            codes_.reserve(parts);  // so that adding one cannot throw
            codesCap_ = perPart + n;
            for (int p = 0; p < parts; ++p) codes_.emplace_back(new int32_t[codesCap_]);
        }
        strip_.resize(n);
        byStrip_.resize(n);
        slot_.resize(n);
        owner_.resize(n);
        count_.resize(n);
        firstCode_.resize(n);
        slots_.resize(n);
        stripStart_.assign(responders_ + 1, 0);
        if (!progress_) progress_.reset(new Progress[32]);
        if (doneSize_ < n) {
            done_.reset(new std::atomic<int32_t>[n]);
            doneSize_ = n;
        }
        if (held_.size() < static_cast<size_t>(responders_) || heldSize_ < n) {
            held_.clear();
            held_.reserve(responders_);
            for (int st = 0; st < responders_; ++st) {
                held_.emplace_back();
                held_.back().queue.reset(new Held::Pair[Held::kCapacity]);
                held_.back().pending.reset(new uint16_t[n]());
                held_.back().mark.reset(new uint32_t[n]());
            }
            heldSize_ = n;
        }
        for (Held& h : held_) h.count = 0;
        // Each ball's count of pairs done starts from nothing (its copy makes it 1).
        for (size_t k = 0; k < n; ++k) done_[k].store(0, std::memory_order_relaxed);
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
            partBegin_[p] = at;
            const int64_t target = total * (p + 1) / parts;
            while (at < to && acc < target) acc += weight(at++);
        }
        partBegin_[parts] = to;
        for (int p = 0; p < parts; ++p) {
            partDone_[p].reset(0);
            ordered_[p].reset(0);
        }
        // Each strip's thread shows where it is; in the first round, before its copies are made.
        for (int st = 0; st < responders_; ++st) {
            progress_[st].at.reset(from == 1 ? 0 : from);
            progress_[st].events.reset(0);
        }
        const std::function<void(int)> find = [this, &balls, perPart, shared](int p) {
            std::vector<int32_t>& out = lists_[p];
            out.clear();
            const int b = partBegin_[p], e = partBegin_[p + 1];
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
                        int32_t& j = out[k];
                        j = slot_[j];
                    }
            }
            partStop_[p] = i;
            partDone_[p].set(1);
        };
        ++stats_.rounds;
        if (shared) {
            // One job: the ordering, which follows the parts as they are found, the finding, and
            // each strip's response, taken by the threads as they come free, so that the
            // responses start while the last parts are being found.
            const bool firstRound = from == 1, lastRound = to >= last;
            // The strips' threads start at once and follow the parts as they are found, where
            // a thread is left to find them (the bands are taken in order, and those three
            // kinds wait); else they start as the threads come free from finding.
            const bool early = threads >= responders_ + 2;
            const std::function<void(int)> job = [&](int k) {
                if (k == 0)
                    orderShare(parts);
                else if (early ? k <= responders_ : k > parts)
                    respondShare(balls, early ? k - 1 : k - parts - 1, parts, from, firstRound, lastRound);
                else
                    find(early ? k - 1 - responders_ : k - 1);
            };
            workers_->start(parts + 1 + responders_, job, threads);
            workers_->finish();
            stats_.held = 0;  // counted over the tick's rounds
            for (int st = 0; st < responders_; ++st) stats_.held += held_[st].count;
            from = to;
            continue;
        }
        // The caller handles each part's pairs as soon as that part is found, while the other
        // threads find the later parts (or it finds one itself when it would only wait).
        workers_->start(parts, find, threads);
        for (int p = 0; p < parts; ++p) {
            while (partDone_[p].get() == 0)
                if (!workers_->helpOne()) {
                    partDone_[p].awaitAtLeast(1);
                    break;
                }
            const int32_t* list = lists_[p].data();
            const int b = partBegin_[p], stop = partStop_[p],
                      e = partBegin_[p + 1];
            for (int i = b; i < stop; ++i)
                respondAll(balls[i], balls, list + first_[i], list + end_[i], list + lists_[p].size());
            // Past the part's share of the budget: found here, as the one-thread pass does.
            streamPart(balls, stop, e, [&balls](int j) -> Ball& { return balls[j]; });
        }
        workers_->finish();
        from = to;
    }
}

}  // namespace plx
