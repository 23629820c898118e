#pragma once

// A colour of four floats from 0 to 1, in the order its producer chose
// (the particle definitions keep alpha, blue, green, red).
struct ColorF {
    float f0 = 0;
    float f1 = 0;
    float f2 = 0;
    float f3 = 0;

    // Reads bytes b0..b3 in memory order: f0 = b3, f1 = b0, f2 = b1, f3 = b2, each / 255.
    // A packed 0xAARRGGBB stored little-endian gives alpha, blue, green, red.
    void FromBytes(const unsigned char* bytes);
};
