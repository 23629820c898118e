#pragma once

#include "game/effects/ColorF.h"

#include <cstdint>
#include <string>

class TiXmlElement;

// The parameters of one of the game's particle systems, read from a system file.
// A plain record copied by value; an empty record is all zero.
struct ParticleSystemDef {
    // Lifetime values with a meaning of their own; any other value is seconds of emission.
    static constexpr float kEndless = -1;
    static constexpr float kOneBurst = -3;

    std::string imageId; // looked up when drawing, so freed images are never kept
    int emission = 0;    // particles per second, or the size of a one-burst system
    float lifetime = 0;
    float lifeMin = 0, lifeMax = 0;
    float direction = 0; // radians; 0 points up, clockwise on screen
    float spread = 0;
    bool relative = false;
    float speedMin = 0, speedMax = 0; // pixels per step
    float gravityMin = 0, gravityMax = 0;
    float radialMin = 0, radialMax = 0;
    float tangentialMin = 0, tangentialMax = 0;
    float sizeStart = 0, sizeEnd = 0, sizeVar = 0;
    float spinStart = 0, spinEnd = 0, spinVar = 0;
    ColorF colorStart{1, 0, 0, 0}; // alpha, blue, green, red
    ColorF colorEnd{1, 0, 0, 0};
    float colorVar = 0;
    float alphaVar = 0;
    uint8_t colorBlend = 0; // 1 draws additively
    float bornWidth = 0, bornHeight = 0;
    float waveSize = 0, waveSpeed = 0;
    float alphaRepeat = 0;
};

// Bounds on what a system file may ask for; larger values are cut to these.
constexpr int kMaxParticleEmission = 1000000;
constexpr float kMaxParticleValue = 1.0e6f;

// Reads the parameters from the root element of a system file ("particles"), each from
// the "value" attribute of the first child element of its name; absent ones keep their
// empty value. Numbers saturate at the bounds above. False, with a message naming the
// parameter, when a number is not finite (nan, inf); def is then left unchanged.
bool ReadParticleSystemDef(const TiXmlElement* root, ParticleSystemDef& def, std::string& error);
