#include "game/effects/ColorF.h"

namespace {

// 1/255 as a float, as the particle colours were tuned with it.
constexpr float kByteScale = 0.003921569f;

float ByteToFloat(unsigned char b) { return float(double(b) * double(kByteScale)); }

} // namespace

void ColorF::FromBytes(const unsigned char* bytes)
{
    f0 = ByteToFloat(bytes[3]);
    f1 = ByteToFloat(bytes[0]);
    f2 = ByteToFloat(bytes[1]);
    f3 = ByteToFloat(bytes[2]);
}
