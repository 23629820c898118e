/*
 * Parses a particle system definition from the child elements of a root element, each holding its
 * value in a "value" attribute. Reader wraps the root and an error string. Its typed readers leave
 * the output untouched when the element or attribute is absent, and only the float reader can
 * fail. ReadParticleSystemDef fills a fresh default record and stops at the first failure. It then
 * clamps emission and particle lives before copying the result into def.
 */
#include "game/effects/ParticleSystemDef.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>

namespace {

struct Reader {
    const TiXmlElement* root;
    std::string& error;

    const char* Text(const char* name) const
    {
        // A null root makes every parameter absent.
        if (root == nullptr)
            return nullptr;
        const TiXmlElement* element = root->FirstChildElement(name);
        // Only the first element of that name counts; later duplicates are ignored.
        return element != nullptr ? element->Attribute("value") : nullptr;
    }

    bool Float(const char* name, float& out) const
    {
        const char* text = Text(name);
        if (text == nullptr)
            return true;
        // strtod reads the leading number, so "1.5x" gives 1.5 and text with no number gives 0.
        const double value = std::strtod(text, nullptr);
        // nan and inf are refused with a message naming the parameter, which ends the whole read.
        if (!std::isfinite(value)) {
            error = std::string("particle parameter \"") + name + "\" is not a finite number: \"" + text + "\"";
            return false;
        }
        // Finite values are cut to plus or minus kMaxParticleValue, so 5e9 becomes 1e6.
        out = float(std::clamp(value, double(-kMaxParticleValue), double(kMaxParticleValue)));
        return true;
    }

    // strtol saturates at the long range; cut that further to int.
    bool Int(const char* name, int& out) const
    {
        const char* text = Text(name);
        if (text == nullptr)
            return true;
        errno = 0;
        const long value = std::strtol(text, nullptr, 10);
        // Example: "99999999999" becomes INT_MAX where long is 64 bits; text with no number gives
        // 0. This reader never fails.
        out = int(std::clamp<long>(value, INT_MIN, INT_MAX));
        return true;
    }

    bool Bool(const char* name, bool& out) const
    {
        int value = 0;
        if (Text(name) == nullptr)
            return true;
        // Any nonzero integer is true: "2" and "-1" give true, and "yes" reads as 0, so false.
        Int(name, value);
        out = value != 0;
        return true;
    }

    bool Byte(const char* name, uint8_t& out) const
    {
        int value = 0;
        if (Text(name) == nullptr)
            return true;
        Int(name, value);
        // Only the low 8 bits are kept: 257 gives 1 and -1 gives 255.
        out = uint8_t(unsigned(value) & 0xFF);
        return true;
    }

    // Hexadecimal 0xAARRGGBB; a leading "0x" is accepted. Values beyond 32 bits saturate.
    bool Color(const char* name, ColorF& out) const
    {
        const char* text = Text(name);
        if (text == nullptr)
            return true;
        // Base 16 accepts an optional "0x". Example: 0xFF00FF00 gives the bytes 00, FF, 00, FF,
        // lowest first.
        const unsigned long long value = std::strtoull(text, nullptr, 16);
        const uint32_t packed = uint32_t(std::min<unsigned long long>(value, 0xFFFFFFFFull));
        const unsigned char bytes[4] = {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16),
                                        uint8_t(packed >> 24)};
        out.FromBytes(bytes);
        return true;
    }
};

} // namespace

bool ReadParticleSystemDef(const TiXmlElement* root, ParticleSystemDef& def, std::string& error)
{
    // Filled in a local record, so def stays unchanged when a read fails.
    ParticleSystemDef d;
    const Reader r{root, error};
    if (const char* image = r.Text("image_id"))
        d.imageId = image;
    // The && chain stops at the first false, so parameters after a non-finite one are not read.
    const bool ok = r.Int("emission", d.emission) && r.Float("lifetime", d.lifetime) &&
                    r.Float("particle_life_min", d.lifeMin) && r.Float("particle_life_max", d.lifeMax) &&
                    r.Float("direction", d.direction) && r.Bool("relative", d.relative) &&
                    r.Float("spread", d.spread) && r.Float("speed_min", d.speedMin) &&
                    r.Float("speed_max", d.speedMax) && r.Float("gravity_min", d.gravityMin) &&
                    r.Float("gravity_max", d.gravityMax) && r.Float("radial_acc_min", d.radialMin) &&
                    r.Float("radial_acc_max", d.radialMax) && r.Float("tan_acc_min", d.tangentialMin) &&
                    r.Float("tan_acc_max", d.tangentialMax) && r.Float("wave_size", d.waveSize) &&
                    r.Float("wave_speed", d.waveSpeed) && r.Float("size_start", d.sizeStart) &&
                    r.Float("size_end", d.sizeEnd) && r.Float("size_var", d.sizeVar) &&
                    r.Float("spin_start", d.spinStart) && r.Float("spin_end", d.spinEnd) &&
                    r.Float("spin_var", d.spinVar) && r.Color("color_start", d.colorStart) &&
                    r.Color("color_end", d.colorEnd) && r.Float("color_var", d.colorVar) &&
                    r.Float("alpha_var", d.alphaVar) && r.Float("alpha_repeat", d.alphaRepeat) &&
                    r.Byte("color_blend", d.colorBlend) && r.Float("born_width", d.bornWidth) &&
                    r.Float("born_height", d.bornHeight);
    if (!ok)
        return false;
    // Example: emission -5 becomes 0, and 2000000 becomes 1000000.
    d.emission = std::clamp(d.emission, 0, kMaxParticleEmission);
    // Particle lives are never negative; a negative life would only mean "dies at once".
    d.lifeMin = std::max(d.lifeMin, 0.0f);
    d.lifeMax = std::max(d.lifeMax, 0.0f);
    def = d;
    return true;
}
