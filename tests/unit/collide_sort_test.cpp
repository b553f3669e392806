// The sort of a ball's partners: std::sort's order for every length and index range, across
// the switches between its ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "sim/collide_sort.h"

using plx::collide::sortPartners;

namespace {

// `n` distinct indices in 1..last, shuffled, with 1 and last among them (the ends: the largest
// equals the 16-bit lanes' padding, INT16_MAX, when last is).
std::vector<int32_t> partners(size_t n, int last, std::mt19937& rng) {
    std::vector<int32_t> v;
    v.push_back(1);
    if (n > 1) v.push_back(last);
    std::uniform_int_distribution<int32_t> pick(2, last - 1);
    std::vector<bool> used(static_cast<size_t>(last) + 1);
    used[1] = used[static_cast<size_t>(last)] = true;
    while (v.size() < n) {
        const int32_t j = pick(rng);
        if (!used[static_cast<size_t>(j)]) used[static_cast<size_t>(j)] = true, v.push_back(j);
    }
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

TEST(SortPartners, GivesStdSortsOrderAtEveryLengthAndRange) {
    std::mt19937 rng(7);
    // The lengths around each way's bounds (8 and 64 for the lanes, 4096 for the radix); the
    // last indices of a field of 32767 balls (the lanes' top), one past the lanes (the radix
    // alone) and one past the radix's two bytes (std::sort alone).
    for (int last : {100, 32767, 32768, 65535, 65536, 100000})
        for (size_t n : {0, 1, 2, 3, 8, 9, 15, 16, 17, 63, 64, 65, 100, 255, 256, 257, 1000, 4095, 4096, 4097, 6000}) {
            if (n > static_cast<size_t>(last)) continue;
            for (int round = 0; round < 3; ++round) {
                std::vector<int32_t> v = partners(n, last, rng);
                std::vector<int32_t> want = v;
                std::sort(want.begin(), want.end());
                sortPartners(v.data(), v.size(), last);
                ASSERT_EQ(want, v) << n << " partners up to " << last << ", round " << round;
            }
        }
}

TEST(SortPartners, ListsAlreadyInOrderOrReversed) {
    // The grid's cells hand out runs in index order; a reversed list is the comparison sorts'
    // own hard case.
    for (size_t n : {9, 64, 65, 4096}) {
        std::vector<int32_t> up(n), down(n);
        std::iota(up.begin(), up.end(), 32767 - static_cast<int32_t>(n) + 1);
        std::reverse_copy(up.begin(), up.end(), down.begin());
        std::vector<int32_t> v = up;
        sortPartners(v.data(), n, 32767);
        EXPECT_EQ(up, v) << n;
        sortPartners(down.data(), n, 32767);
        EXPECT_EQ(up, down) << n;
    }
}

}  // namespace
