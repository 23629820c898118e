// Eight bilinear fetches at a time with AVX2, where the drawing may use it. The results are
// those of FetchBilinear, bit for bit. Also the switch of the one-colour fold.

#include "framework/rasterizer/SWTriScan.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SWTRI_WIDE_FETCH 1
#endif

namespace Zorva::SWTriScan {

namespace {
std::atomic<bool> gFoldOneColour{true};
} // namespace

bool FoldsOneColour() { return gFoldOneColour.load(std::memory_order_relaxed); }

void AllowOneColourFold(bool allow) { gFoldOneColour.store(allow, std::memory_order_relaxed); }

#if defined(SWTRI_WIDE_FETCH)

// The functions marked with this are compiled for AVX2 and only called when the processor
// has it. The AVX values never cross a call to code compiled without it. (A function
// attribute, as GCC and Clang both honour it; Clang ignores "#pragma GCC target".)
#define SWTRI_AVX2 __attribute__((target("avx2")))

namespace {

SWTRI_AVX2 inline __m256i Pairs(__m256i t, __m256i shifted, bool high)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_unpacklo_epi8(high ? _mm256_unpackhi_epi8(t, shifted) : _mm256_unpacklo_epi8(t, shifted), zero);
}

// Texel alphas of two pixels per 128-bit half as 16-bit lanes, in the order of the weights.
SWTRI_AVX2 inline __m256i Alphas(__m256i top, __m256i bottom)
{
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_unpacklo_epi64(top, bottom), 24),
        _mm256_srli_epi32(_mm256_unpackhi_epi64(top, bottom), 24));
}

// The filtered colours of two pixels per 128-bit half, as 16-bit channels.
SWTRI_AVX2 inline __m256i Filtered(__m256i top, __m256i bottom, __m256i weights)
{
    const __m256i st = _mm256_srli_si256(top, 4), sb = _mm256_srli_si256(bottom, 4);
    __m256i even = _mm256_add_epi32(_mm256_madd_epi16(Pairs(top, st, false), _mm256_shuffle_epi32(weights, 0x00)),
        _mm256_madd_epi16(Pairs(bottom, sb, false), _mm256_shuffle_epi32(weights, 0x55)));
    __m256i odd = _mm256_add_epi32(_mm256_madd_epi16(Pairs(top, st, true), _mm256_shuffle_epi32(weights, 0xAA)),
        _mm256_madd_epi16(Pairs(bottom, sb, true), _mm256_shuffle_epi32(weights, 0xFF)));
    return _mm256_packs_epi32(_mm256_srli_epi32(even, 8), _mm256_srli_epi32(odd, 8));
}

SWTRI_AVX2 bool FetchBilinear8Wide(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex, u32* out, uint32_t* opaque)
{
    const u32 width = u32(tex.width);
    const uint64_t needed = uint64_t(width) + 2;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i U = _mm256_add_epi32(_mm256_set1_epi32(int(u)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(du))));
    const __m256i V = _mm256_add_epi32(_mm256_set1_epi32(int(v)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dv))));
    const __m256i half = _mm256_set1_epi32(32768), one = _mm256_set1_epi32(1);
    const __m256i hiMask = _mm256_set1_epi32(int(0xFFFF0000u));
    const __m256i us = _mm256_sub_epi32(U, half), vs = _mm256_sub_epi32(V, half);
    const __m256i iu = _mm256_add_epi32(_mm256_and_si256(us, hiMask), _mm256_and_si256(_mm256_cmpgt_epi32(one, us), hiMask));
    const __m256i iv = _mm256_add_epi32(_mm256_and_si256(vs, hiMask), _mm256_and_si256(_mm256_cmpgt_epi32(one, vs), hiMask));
    const __m256i index = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_srai_epi32(iv, 16), _mm256_set1_epi32(int(width))), _mm256_srai_epi32(iu, 16));
    // Every tap inside the texture: index + width + 1 < texel count for all eight (and
    // indices that the gathers can take as signed offsets).
    bool inside = tex.texelCount >= needed && tex.texelCount <= 0x7FFFFFFFu;
    if (inside) {
        const __m256i last = _mm256_set1_epi32(int(u32(tex.texelCount - needed)));
        inside = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(index, last), last)) == -1;
    }
    if (!inside) {
        for (u32 k = 0; k < 8; ++k)
            out[k] = FetchBilinear(u + k * du, v + k * dv, tex);
        return false;
    }
    const __m256i fracMask = _mm256_set1_epi32(0xFFFE);
    const __m256i fu = _mm256_add_epi32(_mm256_and_si256(_mm256_sub_epi32(us, iu), fracMask), one);
    const __m256i fv = _mm256_add_epi32(_mm256_and_si256(_mm256_sub_epi32(vs, iv), fracMask), one);
    const __m256i full = _mm256_set1_epi32(65536);
    const __m256i gufu = _mm256_or_si256(_mm256_sub_epi32(full, fu), _mm256_slli_epi32(fu, 16));
    const __m256i gv = _mm256_sub_epi32(full, fv);
    const __m256i gvgv = _mm256_or_si256(gv, _mm256_slli_epi32(gv, 16));
    const __m256i fvfv = _mm256_or_si256(fv, _mm256_slli_epi32(fv, 16));
    // Group A holds pixels 0, 1 | 4, 5 and group B pixels 2, 3 | 6, 7 (128-bit halves).
    const __m256i areaA = _mm256_mulhi_epu16(_mm256_unpacklo_epi32(gufu, gufu), _mm256_unpacklo_epi32(gvgv, fvfv));
    const __m256i areaB = _mm256_mulhi_epu16(_mm256_unpackhi_epi32(gufu, gufu), _mm256_unpackhi_epi32(gvgv, fvfv));
    const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
    const __m128i indexA = _mm_unpacklo_epi64(lo, hi), indexB = _mm_unpackhi_epi64(lo, hi);
    const __m128i w = _mm_set1_epi32(int(width));
    const auto* base = reinterpret_cast<const long long*>(tex.bits);
    const __m256i topA = _mm256_i32gather_epi64(base, indexA, 4);
    const __m256i topB = _mm256_i32gather_epi64(base, indexB, 4);
    const __m256i bottomA = _mm256_i32gather_epi64(base, _mm_add_epi32(indexA, w), 4);
    const __m256i bottomB = _mm256_i32gather_epi64(base, _mm_add_epi32(indexB, w), 4);
    const __m256i wA = _mm256_mulhi_epu16(areaA, Alphas(topA, bottomA));
    const __m256i wB = _mm256_mulhi_epu16(areaB, Alphas(topB, bottomB));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i sA = _mm256_madd_epi16(wA, ones), sB = _mm256_madd_epi16(wB, ones);
    const __m256i aA = _mm256_add_epi32(_mm256_shuffle_epi32(sA, 0x88), _mm256_shuffle_epi32(sA, 0xDD));
    const __m256i aB = _mm256_add_epi32(_mm256_shuffle_epi32(sB, 0x88), _mm256_shuffle_epi32(sB, 0xDD));
    const __m256i alpha = _mm256_slli_epi32(_mm256_and_si256(_mm256_unpacklo_epi64(aA, aB), _mm256_set1_epi32(255)), 24);
    const __m256i bytes = _mm256_packus_epi16(Filtered(topA, bottomA, wA), Filtered(topB, bottomB, wB));
    const __m256i result = _mm256_or_si256(_mm256_and_si256(bytes, _mm256_set1_epi32(0x00FFFFFF)), alpha);
    if (opaque != nullptr
        && _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_srli_epi32(result, 24), _mm256_set1_epi32(239))) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(opaque),
            _mm256_or_si256(result, _mm256_set1_epi32(int(0xFF000000u))));
        return true;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    return false;
}

} // namespace

#undef SWTRI_AVX2

bool FetchBilinear8(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex, u32* out, uint32_t* opaque)
{
    if (MayUse(InstructionSet::Avx2))
        return FetchBilinear8Wide(u, du, v, dv, tex, out, opaque);
    for (u32 k = 0; k < 8; ++k)
        out[k] = FetchBilinear(u + k * du, v + k * dv, tex);
    return false;
}

#else

bool FetchBilinear8(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex, u32* out, uint32_t*)
{
    for (u32 k = 0; k < 8; ++k)
        out[k] = FetchBilinear(u + k * du, v + k * dv, tex);
    return false;
}

#endif

} // namespace Zorva::SWTriScan
