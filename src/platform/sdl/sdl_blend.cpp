/*
 * Blends premultiplied 32-bit pixels, alpha in the top byte, over a destination: whole pictures,
 * single colours and run-length coded pictures. Each channel becomes source + destination * (255 -
 * alpha) / 255, rounded. The SSE2 and AVX2 paths compute the same sums as the one-pixel Over,
 * provided no source channel exceeds its alpha. RunPicture must be filled by Encode before Draw,
 * which sends its translucent runs through BlendPremultipliedColour.
 */
#include "platform/sdl/sdl_blend.hpp"

#include <algorithm>

#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vb {

namespace {
// `n` must not be negative, because wmemset takes it as an unsigned count. Where wchar_t is 16
// bits wide the standard fill is used instead.
inline void Fill(uint32_t* d, int n, uint32_t v) {
    // The C library's fill of wide characters is the fastest store of one 32-bit value
    // the machine has.
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(v), n);
    else std::fill_n(d, n, v);
}

inline uint32_t Over(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t k = 255 - a;
    auto channel = [&](int shift) {
        // Adding 128 and then t >> 8 divides by 255 with rounding, without a division. For a
        // destination of 200 and k = 127, t = 25528, plus 99 is 25627, and >> 8 gives 100 (200 *
        // 127 / 255 is 99.6).
        uint32_t t = ((d >> shift) & 255) * k + 128;
        return (((t + (t >> 8)) >> 8) + ((s >> shift) & 255)) & 255;
    };
    return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}
}  // namespace

// Both pitches are in bytes, so rows are stepped through byte pointers. The source must already be
// premultiplied, or the sums can pass 255.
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
        // Takes whole groups of four; Over finishes the rest. A width of 10 makes two groups and
        // two single pixels.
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
            // Blends two pixels held as eight 16-bit lanes. The shuffles copy each pixel's alpha,
            // its fourth lane, over all four of its lanes. The lanes cannot overflow: 255 * 255 +
            // 128 = 65153, and adding its own high byte, 254, gives 65407.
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

// Takes a colour that is not premultiplied and converts it once for the whole rectangle, then
// blends it row by row.
void BlendColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* dst, int dstPitch, int w, int h) {
    if (a == 0 || w <= 0 || h <= 0) return;
    auto premultiply = [a](uint32_t v) {
        // The same rounded division by 255 as in Over: 200 at alpha 128 becomes 100. As v is at
        // most 255, the result never exceeds `a`, which the blend relies on.
        uint32_t t = v * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    uint32_t src = (uint32_t{a} << 24) | (premultiply(r) << 16) | (premultiply(g) << 8) | premultiply(b);
    for (int y = 0; y < h; ++y)
        BlendPremultipliedColour(src, reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(y) * dstPitch), w);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define VB_BLEND_AVX2 1
// Eight pixels at a time where the processor has the wider registers; the same sums as
// the four-pixel form, to the last bit.
// The last few pixels of a run go through the same sums under a mask, which costs
// less than the four-pixel and one-pixel forms for the few: runs of the interface's
// pictures are a few dozen pixels long, and there are thousands a frame.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendEight(__m256i dv, __m256i s16, __m256i k16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    // Unpacking and packing work within each half of the register, so the pixels come
    // back in their places.
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), k16), half);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), k16), half);
    lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8), s16);
    hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8), s16);
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void BlendColourAvx2(uint32_t src, uint32_t* d, int n) {
    // Each pixel is the same colour, so this one widened register serves both the low and the high
    // halves in BlendEight.
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(src)), _mm256_setzero_si256());
    const __m256i k16 = _mm256_set1_epi16(static_cast<short>(255 - (src >> 24)));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), BlendEight(dv, s16, k16));
    }
    if (x < n) {
        // Lane i is on while n - x > i: with three pixels left, lanes 0, 1 and 2. The masked load
        // and store leave memory past the run untouched, so the end of a row is not overrun.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + x), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + x), mask, BlendEight(dv, s16, k16));
    }
}
// Asked once at start-up. The AVX2 functions are built in whatever the processor, so they may be
// called only when this is true.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void BlendPremultipliedColour(uint32_t src, uint32_t* d, int n) {
    uint32_t a = src >> 24;
    // The two extremes return first: a clear colour changes nothing, and an opaque one is a plain
    // fill that need not read the destination.
    if (a == 0 || n <= 0) return;
    if (a == 255) return Fill(d, n, src);
    int x = 0;
#if defined(VB_BLEND_AVX2)
    if (kHasAvx2) return BlendColourAvx2(src, d, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // The colour and its factor are the same for the whole run, so they are widened once, outside
    // the loop.
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
    const __m128i k16 = _mm_set1_epi16(static_cast<short>(255 - a));
    for (; x + 4 <= n; x += 4) {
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
    // Handles up to three leftover pixels, or the entire run where SSE2 is not available.
    for (; x < n; ++x) d[x] = Over(src, d[x]);
}

// Codes each row as runs of identical pixels, so A A A B becomes A times 3 and B times 1. Runs
// never cross rows, which lets Draw start at any row. It returns false and leaves the picture
// empty once there are more than `maxRuns`; exactly that many still pass.
bool RunPicture::Encode(const uint32_t* pixels, int pitch, int w, int h, size_t maxRuns) {
    runs_.clear();
    rowStart_.assign(static_cast<size_t>(h) + 1, 0);
    w_ = w;
    h_ = h;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + static_cast<long>(y) * pitch);
        rowStart_[y] = static_cast<uint32_t>(runs_.size());
        for (int x = 0; x < w;) {
            int end = x + 1;
            while (end < w && row[end] == row[x]) ++end;
            runs_.push_back({row[x], static_cast<uint32_t>(end - x)});
            if (runs_.size() > maxRuns) {
                Clear();
                return false;
            }
            x = end;
        }
    }
    // The extra last entry closes the final row: row y owns the runs from rowStart_[y] up to
    // rowStart_[y + 1].
    rowStart_[h] = static_cast<uint32_t>(runs_.size());
    runs_.shrink_to_fit();
    return true;
}

void RunPicture::Clear() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Run>().swap(runs_);
    std::vector<uint32_t>().swap(rowStart_);
    w_ = h_ = 0;
}

// Draws the w by h part of the picture starting at (sx, sy), with `dst` pointing at its top left
// pixel. The part must lie within the encoded picture, as the row lookups are not checked.
void RunPicture::Draw(int sx, int sy, int w, int h, uint32_t* dst, int dstPitch) const {
    for (int y = 0; y < h; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(y) * dstPitch);
        const Run* run = runs_.data() + rowStart_[sy + y];
        const Run* last = runs_.data() + rowStart_[sy + y + 1];
        int x = 0;  // of the picture, at the run's start
        // Passes over runs that end at or before the left edge. With runs of 5, 10 and 5 and sx =
        // 8, the first is skipped and x stops at 5.
        for (; run != last && x + static_cast<int>(run->length) <= sx; ++run) x += run->length;
        for (; run != last && x < sx + w; x += run->length, ++run) {
            // Clear runs are most of a layer's sky; they cost no call.
            uint32_t a = run->colour >> 24;
            if (a == 0) continue;
            // Cuts the run to the part asked for: a run from 5 to 15 with sx = 8 and w = 4 draws 8
            // to 12, starting at d + 0.
            int from = std::max(x, sx), to = std::min(x + static_cast<int>(run->length), sx + w);
            if (a == 255) Fill(d + (from - sx), to - from, run->colour);
            else BlendPremultipliedColour(run->colour, d + (from - sx), to - from);
        }
    }
}

// `out` needs room for w_ * h_ pixels, with rows packed without padding. fill_n returns the end of
// what it wrote, where the next run begins.
void RunPicture::Decode(uint32_t* out) const {
    for (int y = 0; y < h_; ++y) {
        uint32_t* d = out + static_cast<size_t>(y) * w_;
        for (uint32_t i = rowStart_[y]; i < rowStart_[y + 1]; ++i) d = std::fill_n(d, runs_[i].length, runs_[i].colour);
    }
}

}  // namespace vb
