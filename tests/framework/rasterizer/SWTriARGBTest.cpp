// The 0xAARRGGBB writer's over rule divides by the combined coverage through a table of
// reciprocals; across every destination alpha and every source alpha the spans blend with
// (up to the overwrite bound, 240), its channels come out as the plain division gives them.

#include <gtest/gtest.h>

#include "framework/rasterizer/SWTriARGB.h"

using namespace Zorva::SWTriScan;

namespace {

// The rule written out with plain division (also where the writer shifts for an opaque
// destination).
uint32_t ComposedByDivision(uint32_t d, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t sa)
{
    const uint32_t da = d >> 24;
    const uint32_t coverage = 256 - (((256 - da) * (256 - sa)) >> 8);
    if (coverage == 0)
        return d;
    auto channel = [&](int shift, uint32_t s) {
        return (((((d >> shift) & 0xFF) * da >> 8) * (256 - sa) + 256 * s) / coverage) & 0xFF;
    };
    return ((coverage - 1) << 24) | (channel(16, sr) << 16) | (channel(8, sg) << 8) | channel(0, sb);
}

} // namespace

TEST(WriterARGB, ComposeDividesExactlyAtEveryAlpha)
{
    const uint32_t channels[] = {0, 1, 127, 128, 254, 255};
    for (uint32_t da = 0; da <= 255; ++da) {
        for (uint32_t sa = 0; sa <= 240; ++sa) {
            for (const uint32_t dc : channels) {
                for (const uint32_t sc : channels) {
                    const uint32_t d = da << 24 | dc << 16 | (255 - dc) << 8 | dc;
                    uint32_t composed = d;
                    WriterARGB::Compose(composed, sc, 255 - sc, sc / 2, sa);
                    ASSERT_EQ(composed, ComposedByDivision(d, sc, 255 - sc, sc / 2, sa))
                        << "da " << da << " sa " << sa << " dc " << dc << " sc " << sc;
                }
            }
        }
    }
}
