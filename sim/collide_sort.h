#pragma once
// The sort of a ball's partners in the collision pass's broad phase (collide_broadphase.cpp;
// here so that its tests can reach it).
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plx {
namespace collide {

// Sorts a ball's partners, distinct ball indices of at most `last`, ascending. A list is some
// 50 long on a crowded field, where a comparison sort mispredicts at most of its steps. Up to
// kRankSortUpTo, each index's place is the count of smaller ones, eight compared at a time in
// 16-bit lanes; that work grows with the square of the length, so longer lists (up to
// kRadixSortUpTo) take two passes of a radix sort by bytes. Indices past what the lanes or
// the bytes hold, and longer lists, take std::sort.
constexpr size_t kRankSortUpTo = 64;
constexpr size_t kRadixSortUpTo = 4096;
inline void sortPartners(int32_t* a, size_t n, int last) {
    if (n < 2) return;
#if defined(__SSE2__)
    if (last <= INT16_MAX && n > 8 && n <= kRankSortUpTo) {
        alignas(16) int16_t v[kRankSortUpTo];
        for (size_t k = 0; k < n; ++k) v[k] = static_cast<int16_t>(a[k]);
        const size_t octs = (n + 7) / 8;
        for (size_t k = n; k < octs * 8; ++k) v[k] = INT16_MAX;  // never smaller than an index
        const __m128i* q = reinterpret_cast<const __m128i*>(v);
        const __m128i ones = _mm_set1_epi16(1);
        for (size_t k = 0; k < n; ++k) {
            const __m128i x = _mm_set1_epi16(v[k]);
            __m128i below = _mm_setzero_si128();
            for (size_t w = 0; w < octs; ++w) below = _mm_sub_epi16(below, _mm_cmplt_epi16(_mm_load_si128(q + w), x));
            below = _mm_madd_epi16(below, ones);  // the eight counts summed in pairs
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(1, 0, 3, 2)));
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 3, 0, 1)));
            a[_mm_cvtsi128_si32(below)] = v[k];
        }
        return;
    }
#endif
    if (last <= 0xFFFF && n > kRankSortUpTo && n <= kRadixSortUpTo) {
        uint16_t low[256] = {}, high[256] = {};
        int32_t t[kRadixSortUpTo];
        for (size_t k = 0; k < n; ++k) {
            ++low[a[k] & 0xFF];
            ++high[a[k] >> 8 & 0xFF];
        }
        uint16_t l = 0, h = 0;  // n fits: at most kRadixSortUpTo
        for (int b = 0; b < 256; ++b) {
            const uint16_t x = low[b], y = high[b];
            low[b] = l;
            high[b] = h;
            l = static_cast<uint16_t>(l + x);
            h = static_cast<uint16_t>(h + y);
        }
        for (size_t k = 0; k < n; ++k) t[low[a[k] & 0xFF]++] = a[k];
        for (size_t k = 0; k < n; ++k) a[high[t[k] >> 8 & 0xFF]++] = t[k];
        return;
    }
    std::sort(a, a + n);
}

}  // namespace collide
}  // namespace plx
