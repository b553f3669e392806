// The program's operator new and delete for the memory tests: malloc and free, with the limit
// of failingNew.h.
#include "tests/memory/failingNew.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Charges requests to operator new against one shared byte budget and can log their sizes. Limit
// arms the budget and Recording the log, both through these globals, so only one of each can be
// live at a time. A sweep records a run, turns its sizes into limits with limitsBefore and repeats
// the run under each. Freed bytes are not credited back.
std::atomic<bool> limited{false}, failed{false};
std::atomic<long long> left{0};
constexpr size_t kRecorded = 65536;
std::atomic<bool> recording{false};
std::atomic<size_t> recorded{0};
size_t sizes[kRecorded];

void* take(size_t n, size_t align) {
    // Counted as 1 byte, so that an empty request also fails under a limit of 0.
    if (n == 0) n = 1;
    // A refused request is still subtracted, so the budget stays negative and later ones fail too:
    // with 100 left, 150 is refused and leaves -50. A request for exactly what is left passes.
    if (limited.load(std::memory_order_relaxed) &&
        left.fetch_sub(static_cast<long long>(n), std::memory_order_relaxed) < static_cast<long long>(n)) {
        failed.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    if (recording.load(std::memory_order_relaxed)) {
        const size_t k = recorded.fetch_add(1, std::memory_order_relaxed);
        if (k < kRecorded) sizes[k] = n;
    }
    if (align <= alignof(std::max_align_t)) return std::malloc(n);
    void* p = nullptr;
    return posix_memalign(&p, align, n) == 0 ? p : nullptr;
}

void* takeOrThrow(size_t n, size_t align) {
    if (void* p = take(n, align)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace plx::test {
Limit::Limit(size_t bytes) {
    failed.store(false);
    left.store(static_cast<long long>(bytes));
    // Armed last, so that no thread is charged against an old budget.
    limited.store(true);
}
Limit::~Limit() { limited.store(false); }
bool Limit::hit() const { return failed.load(); }
Recording::Recording() {
    recorded.store(0);
    recording.store(true);
}
Recording::~Recording() { recording.store(false); }
std::vector<size_t> Recording::sizes() const {
    // Stopped first, or the returned vector's own allocation would be logged.
    recording.store(false);
    return std::vector<size_t>(::sizes, ::sizes + std::min(recorded.load(), kRecorded));
}
std::vector<size_t> limitsBefore(const std::vector<size_t>& sizes, size_t count) {
    std::vector<size_t> limits;
    size_t sum = 0, next = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        // Ten sizes with a count of 3 pick k = 0, 4 and 7; a count equal to the number of sizes
        // picks each one.
        if (k * count >= next * sizes.size()) {
            limits.push_back(sum);
            ++next;
        }
        // Added after the pick, so a limit leaves out its own allocation: sizes 16, 32, 8 give 0,
        // 16, 48.
        sum += sizes[k];
    }
    return limits;
}
}  // namespace plx::test

void* operator new(size_t n) { return takeOrThrow(n, 0); }
void* operator new[](size_t n) { return takeOrThrow(n, 0); }
void* operator new(size_t n, std::align_val_t a) { return takeOrThrow(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return takeOrThrow(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n, 0); }
// Memory from posix_memalign also goes back through free, so the aligned forms need nothing
// different.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
