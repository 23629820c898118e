#pragma once

// The inside of a loaded ".pyro" file: what its elements say, and the textures it made.
// Emitters share this record with their file, so either may go first.

#include "pyro/PyroParticles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PyroParticles {

constexpr int kMaxTextureSize = 256;
constexpr int kMaxParticlesPerEmitter = 20000;
constexpr float kMaxRate = 100000;
constexpr float kMaxLife = 60;
constexpr float kMinLife = 0.001f;
constexpr float kMaxDuration = 3600;

enum class TextureKind { Radial, Ring, Star, Spark };
enum class BlendKind { Normal, Add, AddNoAlpha };

struct PyroTextureDef {
    std::string id;
    TextureKind kind = TextureKind::Radial;
    int size = 32;
    float hardness = 0.5f; // 0 soft to 1 hard-edged
};

struct PyroEmitterDef {
    std::string name;
    int texture = 0; // index into the file's textures
    BlendKind blend = BlendKind::Normal;
    float duration = -1; // below 0: continuous
    int burst = 0;
    float rate = 0;
    float lifeMin = 1, lifeMax = 1;
    float speedMin = 0, speedMax = 0;
    float direction = 0, spread = 360; // degrees
    float gravity = 0;
    float drag = 0;
    float areaWidth = 0, areaHeight = 0;
    float sizeStart = 16, sizeEnd = 16, sizeVar = 0;
    float spinMin = 0, spinMax = 0; // degrees per second
    uint32_t colorStart = 0xFFFFFFFF, colorMid = 0xFFFFFFFF, colorEnd = 0x00FFFFFF;
    bool hasMid = false;
    float fadeIn = 0;
    int maxParticles = 1000;
};

struct PyroFileData {
    std::vector<PyroTextureDef> textureDefs;
    std::vector<PyroEmitterDef> emitters;
    // Made by CreateTextures: RGBA pixels per texture (kept here, the device reads them
    // while it makes its textures) and the device's textures.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<PyroGraphics::ITexture*> textures;
    PyroGraphics::IDevice* device = nullptr; // null once the file has shut down
    uint32_t seed = 1;

    ~PyroFileData();
    void DestroyTextures();
};

// Reads a document; throws CPyroException with the reason when it cannot be used.
std::shared_ptr<PyroFileData> ParsePyroDocument(const char* text, size_t size);

// The pixels (RGBA, red first) of a procedural texture.
std::vector<uint8_t> DrawPyroTexture(const PyroTextureDef& def);

// A new emitter of the file's emitter index.
IPyroEmitter* NewPyroEmitter(std::shared_ptr<PyroFileData> data, int index);

} // namespace PyroParticles
