#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/RotateTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Zorva;
using namespace Zorva::BlendKernels;

namespace {

// Source and destination rows where every pair of source alpha and destination alpha (or
// the top byte of a native word) meets once, with random colour channels.
struct AllAlphaPairs {
    std::vector<uint32_t> source, dest;
    AllAlphaPairs()
    {
        std::mt19937 random(11);
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t da = 0; da < 256; ++da) {
                source.push_back(a << 24 | (random() & 0xFFFFFF));
                dest.push_back(da << 24 | (random() & 0xFFFFFF));
            }
        }
    }
};

// Compares a 32-bit row kernel with its rule: all alpha pairs in one long row, then every
// length up to 40 at every offset up to 7, so the SIMD bodies, their tails and unaligned
// rows all meet the rule.
void Check32(const std::function<void(uint32_t*, const uint32_t*, int)>& row,
             const std::function<uint32_t(uint32_t, uint32_t)>& rule)
{
    AllAlphaPairs pairs;
    std::vector<uint32_t> out = pairs.dest;
    row(out.data(), pairs.source.data(), int(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], rule(pairs.dest[i], pairs.source[i])) << "pixel " << i;
    for (int offset = 0; offset < 8; ++offset) {
        for (int length = 0; length <= 40; ++length) {
            const size_t base = size_t(offset) * 4099 + size_t(length) * 97;
            std::vector<uint32_t> dest(pairs.dest.begin() + long(base), pairs.dest.begin() + long(base) + 48);
            const uint32_t* source = pairs.source.data() + base + size_t(offset);
            std::vector<uint32_t> expected = dest;
            for (int i = 0; i < length; ++i)
                expected[size_t(offset + i)] = rule(dest[size_t(offset + i)], source[i]);
            row(dest.data() + offset, source, length);
            ASSERT_EQ(dest, expected) << "offset " << offset << " length " << length;
        }
    }
}

void Check16(const std::function<void(uint16_t*, const uint32_t*, int)>& row,
             const std::function<uint16_t(uint16_t, uint32_t)>& rule)
{
    AllAlphaPairs pairs;
    std::mt19937 random(5);
    std::vector<uint16_t> dest16(pairs.dest.size());
    for (uint16_t& d : dest16)
        d = uint16_t(random());
    std::vector<uint16_t> out = dest16;
    row(out.data(), pairs.source.data(), int(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], rule(dest16[i], pairs.source[i])) << "pixel " << i;
    for (int offset = 0; offset < 8; ++offset) {
        for (int length = 0; length <= 40; ++length) {
            const size_t base = size_t(offset) * 4099 + size_t(length) * 97;
            std::vector<uint16_t> dest(dest16.begin() + long(base), dest16.begin() + long(base) + 48);
            const uint32_t* source = pairs.source.data() + base + size_t(offset);
            std::vector<uint16_t> expected = dest;
            for (int i = 0; i < length; ++i)
                expected[size_t(offset + i)] = rule(dest[size_t(offset + i)], source[i]);
            row(dest.data() + offset, source, length);
            ASSERT_EQ(dest, expected) << "offset " << offset << " length " << length;
        }
    }
}

TEST(BlendKernelsTest, OverOpaqueMatchesTheRule)
{
    Check32(OverOpaqueRow, Reference::OverOpaque);
}

TEST(BlendKernelsTest, OverAnyMatchesTheWeightTable)
{
    Check32(OverAnyRow, Reference::OverAny);
}

TEST(BlendKernelsTest, NativeOver32MatchesTheRule)
{
    Check32(NativeOverRow32, Reference::NativeOver32);
}

// Also rows where clear, opaque and partial words mix within a block and whole blocks are
// clear or opaque.
TEST(BlendKernelsTest, NativeOverKeepClear32MatchesTheRule)
{
    Check32(NativeOverKeepClearRow32, Reference::NativeOverKeepClear32);
    std::mt19937 random(21);
    for (int round = 0; round < 2000; ++round) {
        const int count = int(random() % 70);
        const uint32_t mix = random() % 4; // mostly clear, mostly opaque, both, anything
        std::vector<uint32_t> source(static_cast<size_t>(count)), dest(static_cast<size_t>(count) + 3);
        for (uint32_t& s : source) {
            const uint32_t pick = random() % 8;
            const uint32_t a = mix == 0 ? (pick == 0 ? random() % 256 : 0)
                               : mix == 1 ? (pick == 0 ? random() % 256 : 255)
                               : mix == 2 ? (pick < 4 ? 0 : 255)
                                          : random() % 256;
            s = a << 24 | (random() & 0xFFFFFF);
        }
        for (uint32_t& d : dest)
            d = uint32_t(random());
        std::vector<uint32_t> expected = dest;
        for (int i = 0; i < count; ++i)
            expected[size_t(i + 1)] = Reference::NativeOverKeepClear32(dest[size_t(i + 1)], source[size_t(i)]);
        NativeOverKeepClearRow32(dest.data() + 1, source.data(), count);
        ASSERT_EQ(dest, expected) << "round " << round;
    }
}

// A tint row kernel against its rule: every pair of source and destination alpha (native
// words: each channel at most the alpha) in one row, from offsets 0 to 7, under colours of
// alpha alphaOf(round) with factors of that alpha or less.
template <typename Row, typename Rule, typename AlphaOf>
void CheckTintRows(Row row, Rule rule, std::mt19937& random, int rounds, AlphaOf alphaOf)
{
    AllAlphaPairs pairs;
    for (uint32_t& s : pairs.source) {
        const uint32_t a = s >> 24;
        for (int k = 0; k < 3; ++k) {
            const uint32_t c = a == 0 ? 0 : random() % (a + 1);
            s = (s & ~(0xFFu << (8 * k))) | c << (8 * k);
        }
    }
    for (int round = 0; round < rounds; ++round) {
        Tint tint{alphaOf(round), {}};
        for (uint32_t& f : tint.byte)
            f = random() % 3 == 0 ? tint.alpha : uint32_t(random() % 256) * tint.alpha / 255;
        std::vector<uint32_t> out = pairs.dest;
        const int offset = round % 8;
        row(out.data() + offset, pairs.source.data() + offset, int(out.size()) - offset, tint);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < size_t(offset) ? pairs.dest[i] : rule(pairs.dest[i], pairs.source[i], tint))
                << "round " << round << " pixel " << i;
    }
}

// Colours of alpha 255, 0 and between, and rows that mix clear, opaque and partial words.
TEST(BlendKernelsTest, NativeTint32MatchesTheRule)
{
    std::mt19937 random(31);
    CheckTintRows(NativeTintRow32, Reference::NativeTint32, random, 12, [&](int round) {
        return round % 3 == 0 ? 255u : round % 3 == 1 ? 0u : uint32_t(random() % 256);
    });
}

// The stretch's form: colour alphas 255 (keep 1 where both are 255), 0, 1 and 2 (faint
// words whose e is 0 stay whole, top byte and all) and between.
TEST(BlendKernelsTest, NativeStretchTint32MatchesTheRule)
{
    std::mt19937 random(32);
    const uint32_t alphas[] = {255, 0, 1, 2, 254, 128, uint32_t(random() % 256), uint32_t(random() % 256)};
    CheckTintRows(NativeStretchTintRow32, Reference::NativeStretchTint32, random, 16,
                  [&](int round) { return alphas[size_t(round) % std::size(alphas)]; });
}

// Factors 256 (white), 255, 0 and random ones on each byte, so sums saturate and don't.
TEST(BlendKernelsTest, Add32MatchesTheRuleForAnyFactors)
{
    std::mt19937 random(3);
    const AddFactors cases[] = {{{256, 256, 256}}, {{255, 255, 255}}, {{0, 0, 0}}, {{256, 0, 128}},
                                {{uint32_t(random() % 257), uint32_t(random() % 257), uint32_t(random() % 257)}}};
    for (const AddFactors& factors : cases) {
        Check32([&](uint32_t* d, const uint32_t* s, int n) { AddRow32(d, s, n, factors); },
                [&](uint32_t d, uint32_t s) { return Reference::Add32(d, s, factors); });
        if (HasFatalFailure())
            FAIL() << factors.byte[0] << " " << factors.byte[1] << " " << factors.byte[2];
    }
}

// The same with black source words (long runs of them and single ones) leaving their
// destination words, top byte and all, as they are; or only zero words (a black word with
// alpha is added).
TEST(BlendKernelsTest, AddKeepLeavesThePixelsUnderBlackOrZeroWords)
{
    auto blacken = [](uint32_t s) {
        return (s >> 24) < 64 ? 0 : (s >> 24) < 96 || s % 3 == 0 ? s & 0xFF000000u : s % 7 == 0 ? 0 : s;
    };
    for (const uint32_t keepBits : {0x00FFFFFFu, 0xFFFFFFFFu}) {
        for (const AddFactors& factors : {AddFactors{{256, 256, 256}}, AddFactors{{90, 255, 0}}}) {
            Check32(
                [&](uint32_t* d, const uint32_t* s, int n) {
                    std::vector<uint32_t> source(s, s + n);
                    std::transform(source.begin(), source.end(), source.begin(), blacken);
                    AddKeepRow32(d, source.data(), n, factors, keepBits);
                },
                [&](uint32_t d, uint32_t s) {
                    s = blacken(s);
                    return (s & keepBits) == 0 ? d : Reference::Add32(d, s, factors);
                });
            if (HasFatalFailure())
                FAIL() << std::hex << keepBits;
        }
    }
}

// Nearest samples of a row: places before, inside and past the row, moving either way by
// less or more than a word, and places beyond 32 bits; nothing outside the row is read
// (the row is a buffer of its own width).
TEST(BlendKernelsTest, GatherRowTakesTheNearestWordsInsideTheRow)
{
    std::mt19937 random(21);
    for (int round = 0; round < 2000; ++round) {
        const int64_t width = 1 + random() % 70;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (uint32_t& word : row)
            word = uint32_t(random()) | 1;
        const int count = int(random() % 50);
        const int64_t stepX = round % 5 == 0 ? -int64_t(random() % 0x30000) : int64_t(random() % 0x30000);
        int64_t u = (int64_t(random() % (width + 20)) - 10) * 0x10000 + int64_t(random() % 0x10000);
        if (round % 50 == 7)
            u += int64_t(1) << 40;
        std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
        GatherRow32(out.data(), row.data(), width, u, stepX, count);
        for (int i = 0; i < count; ++i) {
            const int64_t sx = (u + i * stepX) >> 16;
            ASSERT_EQ(out[size_t(i)], sx < 0 || sx >= width ? 0u : row[size_t(sx)])
                << "round " << round << " sample " << i;
        }
        ASSERT_EQ(out[size_t(count)], 0xDEADBEEFu) << "round " << round;
    }
}

TEST(BlendKernelsTest, NativeOver16MatchesTheRuleInBothLayouts)
{
    Check16(NativeOverRow565, [](uint16_t d, uint32_t s) { return Reference::NativeOver16(d, s, 0x07E0F81F); });
    Check16(NativeOverRow555, [](uint16_t d, uint32_t s) { return Reference::NativeOver16(d, s, 0x03E07C1F); });
}

TEST(BlendKernelsTest, NarrowKeepsTheLowHalves)
{
    Check16(NarrowRow16, [](uint16_t, uint32_t s) { return uint16_t(s); });
}

// Fills: every keep the surfaces use (256 - alpha for alpha 0..254).
TEST(BlendKernelsTest, FillKeep32MatchesTheRuleForEveryAlpha)
{
    std::mt19937 random(3);
    std::vector<uint32_t> dest(37);
    for (uint32_t alpha = 0; alpha < 255; ++alpha) {
        for (uint32_t& d : dest)
            d = uint32_t(random());
        const uint32_t color = uint32_t(random()) & 0x00FFFFFF;
        std::vector<uint32_t> expected = dest;
        for (uint32_t& d : expected)
            d = Reference::FillKeep32(d, color, 256 - alpha, 0x00FFFFFF);
        FillKeepRow32(dest.data(), int(dest.size()), color, 256 - alpha, 0x00FFFFFF);
        ASSERT_EQ(dest, expected) << "alpha " << alpha;
    }
}

TEST(BlendKernelsTest, FillOverOpaqueMatchesTheRuleForEveryAlpha)
{
    std::mt19937 random(6);
    std::vector<uint32_t> dest(37);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (uint32_t& d : dest)
            d = uint32_t(random()) | 0xFF000000;
        const uint32_t color = uint32_t(random());
        std::vector<uint32_t> expected = dest;
        for (uint32_t& d : expected)
            d = Reference::FillOverOpaque(d, color, alpha);
        FillOverOpaqueRow(dest.data(), int(dest.size()), color, alpha);
        ASSERT_EQ(dest, expected) << "alpha " << alpha;
    }
}

// 5-6-5, 5-5-5 and 5-6-5 with red and blue swapped.
TEST(BlendKernelsTest, FillKeep16MatchesTheRuleInEveryLayout)
{
    const Channels16 layouts[] = {{{11, 5, 0}, {31, 63, 31}}, {{10, 5, 0}, {31, 31, 31}}, {{0, 5, 11}, {31, 63, 31}}};
    std::mt19937 random(4);
    std::vector<uint16_t> dest(37);
    for (const Channels16& layout : layouts) {
        for (uint32_t alpha = 0; alpha < 255; ++alpha) {
            for (uint16_t& d : dest)
                d = uint16_t(random());
            const uint32_t color = uint32_t(random()) & 0xFFFF;
            std::vector<uint16_t> expected = dest;
            for (uint16_t& d : expected)
                d = Reference::FillKeep16(d, color, 256 - alpha, layout);
            FillKeepRow16(dest.data(), int(dest.size()), color, 256 - alpha, layout);
            ASSERT_EQ(dest, expected) << "alpha " << alpha;
        }
    }
}

// Rotated spans over a small source whose alphas are often 0 or 255 (whole blocks left as
// they are, whole blocks opaque): random angles, steps from backwards to more than a texel a
// pixel, spans that only move the picture, fractions at 0 and near 1, every length up to 40,
// against the scalar taps; the white blend and the additive rule.
TEST(BlendKernelsTest, RotateWhiteAndAddMatchTheScalarTaps)
{
    constexpr int kWidth = 47, kHeight = 17;
    std::mt19937 random(9);
    std::vector<uint32_t> source(size_t(kWidth) * kHeight);
    for (int round = 0; round < 4000; ++round) {
        const uint32_t kind = random() % 4;
        for (uint32_t& t : source) {
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 3 == 0 ? (random() % 2) * 255 : random() % 256;
            t = a << 24 | (random() & 0xFFFFFF);
        }
        const int count = int(random() % 41);
        // A start and a step whose taps all lie in the source: the last pixel's two.
        RotateSpan span{source.data(), kWidth, 0, 0, 0, 0};
        bool inside = false;
        while (!inside) {
            auto position = [&](int limit) {
                const int64_t whole = int64_t(random() % uint32_t(limit - 1));
                const uint32_t fraction = random() % 4 == 0 ? (random() % 2) * 0xFFFF : random() & 0xFFFF;
                return (whole << 16) | fraction;
            };
            span.x = position(kWidth);
            span.y = position(kHeight);
            // A third of the spans only move the picture (one texel a pixel, straight across).
            const double angle = double(random() % 6284) / 1000.0, scale = 0.25 + double(random() % 1000) / 800.0;
            const bool moved = round % 3 == 0;
            span.stepX = moved ? 0x10000 : int64_t(std::cos(angle) * scale * 65536);
            span.stepY = moved ? 0 : int64_t(std::sin(angle) * scale * 65536);
            const int64_t lastX = span.x + int64_t(std::max(count - 1, 0)) * span.stepX;
            const int64_t lastY = span.y + int64_t(std::max(count - 1, 0)) * span.stepY;
            inside = lastX >= 0 && (lastX >> 16) < kWidth - 1 && lastY >= 0 && (lastY >> 16) < kHeight - 1;
        }
        std::vector<uint32_t> dest(48);
        for (uint32_t& d : dest)
            d = uint32_t(random());
        std::vector<uint32_t> expected = dest;
        const int offset = int(random() % 8);
        // Half the rounds add with factors at 0, 255 or anything.
        const bool add = round % 2 == 1;
        AddFactors factors{};
        for (uint32_t& f : factors.byte)
            f = random() % 3 == 0 ? (random() % 2) * 255 : random() % 256;
        for (int k = 0; k < count; ++k)
            expected[size_t(offset + k)] = add ? Reference::RotateAdd32(dest[size_t(offset + k)], span, k, factors)
                                               : Reference::RotateWhite32(dest[size_t(offset + k)], span, k);
        if (add)
            RotateAddRow32(dest.data() + offset, count, span, factors);
        else
            RotateWhiteRow32(dest.data() + offset, count, span);
        ASSERT_EQ(dest, expected) << "round " << round << " count " << count << (add ? " adding" : "");
    }
}

// Palettised rows of every length up to 40 at every offset, each index once at least,
// spelt out word for word; the words past the row are left as they are.
TEST(BlendKernelsTest, SpellOutRowLooksUpEveryIndex)
{
    std::mt19937 random(31);
    std::vector<uint32_t> palette(256);
    for (uint32_t& word : palette)
        word = uint32_t(random());
    std::vector<uint8_t> indices(256 + 48);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i < 256 ? 255 - i : random());
    for (int count = 0; count <= 40; ++count) {
        for (int offset = 0; offset + count <= int(indices.size()); offset += 7) {
            std::vector<uint32_t> dest(48, 0xDEADBEEF);
            SpellOutRow(dest.data() + 3, palette.data(), indices.data() + offset, count);
            for (int k = 0; k < 48; ++k) {
                const bool inRow = k >= 3 && k < 3 + count;
                ASSERT_EQ(dest[size_t(k)], inRow ? palette[indices[size_t(offset + k - 3)]] : 0xDEADBEEF)
                    << "count " << count << " offset " << offset << " word " << k;
            }
        }
    }
}

// Every divisor at both sides of every step of the quotient, up to the largest dividend.
TEST(DivideSmall, MatchesDivisionBelowTwoToTheTwenty)
{
    constexpr uint32_t kLimit = 1u << 20;
    for (uint32_t d = 1; d <= 256; ++d) {
        for (uint32_t step = d; step < kLimit + d; step += d) {
            for (uint32_t x : {step - 1, step}) {
                if (x < kLimit) {
                    ASSERT_EQ(DivideSmall(x, d), x / d) << x << " / " << d;
                }
            }
        }
        ASSERT_EQ(DivideSmall(kLimit - 1, d), (kLimit - 1) / d) << d;
    }
}

#if defined(__SSE2__)
// The rotated blits' 16-bit lanes give the scalar sums exactly, also at full alpha and
// tint, where the sums come closest to 2^16.
TEST(RotateTaps, LanesMatchTheScalarSums)
{
    std::mt19937 random(17);
    for (int n = 0; n < 200000; ++n) {
        uint32_t texels[4];
        for (uint32_t& t : texels)
            t = n % 3 == 0 ? random() | 0xFF000000u : uint32_t(random());
        uint32_t area[4];
        RotateTapAreas(int64_t(random()), int64_t(random()), area);
        const bool tint = n % 2 == 0;
        const uint32_t alpha = n % 5 == 0 ? 255 : random() % 256;
        const RotateTapSums scalar = RotateTapsScalar(texels, area, tint, alpha);
        const RotateTapSums lanes =
            RotateTapsSse2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + 2)), area, tint,
                           _mm_set1_epi16(short(alpha)));
        ASSERT_EQ(lanes.T, scalar.T) << n;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(lanes.sum[k], scalar.sum[k]) << n << " channel " << k;
    }
}
#endif

} // namespace
