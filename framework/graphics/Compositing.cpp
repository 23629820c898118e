/*
 * Builds the lookup data that the inline rules of the compositing header read. The saturation
 * table is filled at static initialisation; the over-weights table of 65536 entries is built on
 * the first GetOverWeightsTable call and kept for the life of the program. ClampColor clamps each
 * component on its own.
 */
#include "framework/graphics/Compositing.h"

#include <algorithm>
#include <array>

namespace Zorva {

namespace {
constexpr std::array<uint8_t, 512> MakeSaturationTable()
{
    std::array<uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i)
        table[size_t(i)] = uint8_t(i < 256 ? i : 255);
    return table;
}
} // namespace

const std::array<uint8_t, 512> kSaturationTable = MakeSaturationTable();

const OverWeights* GetOverWeightsTable()
{
    static const std::array<OverWeights, 65536>* table = [] {
        auto* t = new std::array<OverWeights, 65536>();
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t da = 0; da < 256; ++da) {
                uint32_t na = da + (255 - da) * a / 255;
                // na is 0 only when a and da are both 0, so the division is guarded just there.
                // For example, a = 128 and da = 0 give na 128 and m 255, while a = 128 and da =
                // 255 give na 255 and m 128.
                uint32_t m = na ? 255 * a / na : 0;
                (*t)[(a << 8) | da] = OverWeights{uint8_t(na), uint8_t(m)};
            }
        }
        return t;
    }();
    return table->data();
}

Color ClampColor(const Color& color)
{
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return Color(clamp(color.mRed), clamp(color.mGreen), clamp(color.mBlue), clamp(color.mAlpha));
}

} // namespace Zorva
