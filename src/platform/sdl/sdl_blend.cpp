#include "platform/sdl/sdl_blend.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vb {

namespace {
inline uint32_t Over(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t k = 255 - a;
    auto channel = [&](int shift) {
        uint32_t t = ((d >> shift) & 255) * k + 128;
        return (((t + (t >> 8)) >> 8) + ((s >> shift) & 255)) & 255;
    };
    return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}
}  // namespace

void BlendPremultiplied(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) + static_cast<long>(y) * srcPitch);
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(y) * dstPitch);
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; x + 4 <= w; x += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i a = _mm_and_si128(sv, alphas);
            // Four clear pixels leave the screen as it is; four opaque ones replace it.
            int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
            if (clear == 0xffff) continue;
            int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas));
            if (opaque == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
                continue;
            }
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            auto half_blend = [&](__m128i s16, __m128i d16) {
                __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
                __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)), half);
                t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
                return _mm_add_epi16(t, s16);
            };
            __m128i lo = half_blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            __m128i hi = half_blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) d[x] = Over(s[x], d[x]);
    }
}

void BlendColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* dst, int dstPitch, int w, int h) {
    if (a == 0 || w <= 0 || h <= 0) return;
    auto premultiply = [a](uint32_t v) {
        uint32_t t = v * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    uint32_t src = (uint32_t{a} << 24) | (premultiply(r) << 16) | (premultiply(g) << 8) | premultiply(b);
    if (a == 255) {
        for (int y = 0; y < h; ++y) {
            uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(y) * dstPitch);
            for (int x = 0; x < w; ++x) d[x] = src;
        }
        return;
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(y) * dstPitch);
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(128);
        const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
        const __m128i k16 = _mm_set1_epi16(static_cast<short>(255 - a));
        for (; x + 4 <= w; x += 4) {
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            auto blend = [&](__m128i d16) {
                __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, k16), half);
                t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
                return _mm_add_epi16(t, s16);
            };
            __m128i lo = blend(_mm_unpacklo_epi8(dv, zero)), hi = blend(_mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) d[x] = Over(src, d[x]);
    }
}

}  // namespace vb
