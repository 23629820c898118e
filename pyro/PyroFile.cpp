/*
 * Turns the text of a particle file into the shared record that emitters run from, and draws the
 * procedural textures that record names. ParsePyroDocument checks the document as a whole, then
 * walks the root's children in order. Texture and emitter elements go to readers that check each
 * attribute through the Read helpers and throw CPyroException via Fail, naming the element and
 * row, on any error. An emitter looks up its texture among the textures read so far, so a texture
 * must appear before the emitters that use it. DrawPyroTexture stands apart and only maps one
 * texture definition to RGBA pixels.
 */
#include "pyro/PyroFileData.h"

#include "xmlinput/TinyXmlInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tinyxml.h>

namespace PyroParticles {

namespace {

// Every parsing error leaves through this throw, so a load fails as a whole and returns no partial
// record.
[[noreturn]] void Fail(const std::string& message)
{
    throw CPyroException(message);
}

// Error location such as "<emitter> in row 12", taken from TinyXML's row tracking.
std::string Where(const TiXmlElement* element)
{
    return "<" + element->ValueStr() + "> in row " + std::to_string(element->Row());
}

// Only whitespace may follow a number, so "12px" is rejected while "12 " is accepted.
bool IsBlankTail(const char* end)
{
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    return *end == '\0';
}

// The attribute as a finite number cut into [low, high]; fallback when absent.
float ReadNumber(const TiXmlElement* element, const char* name, float fallback, float low, float high)
{
    const char* text = element->Attribute(name);
    if (text == nullptr)
        return fallback;
    char* end = nullptr;
    // strtod also takes leading whitespace, exponents and hex floats. An empty string, trailing
    // text, inf or nan fails the file, while a finite value out of range is clamped: rate "2e9"
    // becomes 100000.
    const double value = std::strtod(text, &end);
    if (end == text || !IsBlankTail(end) || !std::isfinite(value))
        Fail(Where(element) + ": \"" + name + "\" is not a number: \"" + text + "\"");
    return float(std::clamp(value, double(low), double(high)));
}

// Whole numbers saturate at the bounds instead of wrapping.
int ReadCount(const TiXmlElement* element, const char* name, int fallback, int low, int high)
{
    // Clamping as a float first keeps lround within int. The value is then rounded, so "2.6" gives
    // 3, and "-5" for a count whose range starts at 0 gives 0.
    const float value = ReadNumber(element, name, float(fallback), float(low), float(high));
    return std::clamp(int(std::lround(value)), low, high);
}

// present, when given, records whether the attribute was there at all.
uint32_t ReadColor(const TiXmlElement* element, const char* name, uint32_t fallback, bool* present = nullptr)
{
    const char* text = element->Attribute(name);
    if (present != nullptr)
        *present = text != nullptr;
    if (text == nullptr)
        return fallback;
    char* end = nullptr;
    errno = 0;
    // errno is cleared first so ERANGE reflects only this call. Base 16 accepts an optional 0x
    // prefix. A minus sign is refused because strtoull would accept it and negate the value, and
    // values past 32 bits are refused.
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (end == text || !IsBlankTail(end) || errno == ERANGE || value > 0xFFFFFFFFull || std::strchr(text, '-'))
        Fail(Where(element) + ": \"" + name + "\" is not a colour 0xAARRGGBB: \"" + text + "\"");
    return uint32_t(value);
}

PyroTextureDef ReadTexture(const TiXmlElement* element)
{
    PyroTextureDef def;
    const char* id = element->Attribute("id");
    // An id is required and must be non-empty, since emitters refer to textures by it.
    if (id == nullptr || *id == '\0')
        Fail(Where(element) + ": a texture needs an \"id\"");
    def.id = id;
    const char* kind = element->Attribute("kind");
    // An absent kind means radial; an unknown kind fails the file.
    const std::string k = kind != nullptr ? kind : "radial";
    if (k == "radial")
        def.kind = TextureKind::Radial;
    else if (k == "ring")
        def.kind = TextureKind::Ring;
    else if (k == "star")
        def.kind = TextureKind::Star;
    else if (k == "spark")
        def.kind = TextureKind::Spark;
    else
        Fail(Where(element) + ": unknown texture kind \"" + k + "\"");
    // Side length is clamped to 2 to kMaxTextureSize pixels.
    def.size = ReadCount(element, "size", 32, 2, kMaxTextureSize);
    def.hardness = ReadNumber(element, "hardness", 0.5f, 0, 1);
    return def;
}

PyroEmitterDef ReadEmitter(const TiXmlElement* element, const std::vector<PyroTextureDef>& textures)
{
    PyroEmitterDef d;
    const char* name = element->Attribute("name");
    if (name == nullptr || *name == '\0')
        Fail(Where(element) + ": an emitter needs a \"name\"");
    d.name = name;
    const char* texture = element->Attribute("texture");
    if (texture == nullptr)
        Fail(Where(element) + ": emitter \"" + d.name + "\" names no texture");
    // Only textures read before this element are searched. The index found also indexes the file's
    // device textures, which CreateTextures makes one per definition in the same order.
    const auto found = std::find_if(textures.begin(), textures.end(),
                                    [&](const PyroTextureDef& t) { return t.id == texture; });
    if (found == textures.end())
        Fail(Where(element) + ": emitter \"" + d.name + "\" names an unknown texture \"" + texture + "\"");
    d.texture = int(found - textures.begin());
    const char* blend = element->Attribute("blend");
    const std::string b = blend != nullptr ? blend : "normal";
    if (b == "normal")
        d.blend = BlendKind::Normal;
    else if (b == "add")
        d.blend = BlendKind::Add;
    else if (b == "addnoalpha")
        d.blend = BlendKind::AddNoAlpha;
    else
        Fail(Where(element) + ": unknown blend \"" + b + "\"");

    // -1 is both the default and the lowest value, and means emission with no end.
    d.duration = ReadNumber(element, "duration", -1, -1, kMaxDuration);
    d.burst = ReadCount(element, "burst", 0, 0, kMaxParticlesPerEmitter);
    d.rate = ReadNumber(element, "rate", 0, 0, kMaxRate);
    d.lifeMin = ReadNumber(element, "life_min", 1, kMinLife, kMaxLife);
    // lifeMax is raised to lifeMin when smaller, so the life range is never reversed.
    d.lifeMax = std::max(d.lifeMin, ReadNumber(element, "life_max", d.lifeMin, kMinLife, kMaxLife));
    d.speedMin = ReadNumber(element, "speed_min", 0, -10000, 10000);
    // speedMax, sizeEnd and spinMax default to their min or start values, giving a fixed speed,
    // size and spin when absent.
    d.speedMax = ReadNumber(element, "speed_max", d.speedMin, -10000, 10000);
    d.direction = ReadNumber(element, "direction", 0, -3600, 3600);
    d.spread = ReadNumber(element, "spread", 360, 0, 360);
    d.gravity = ReadNumber(element, "gravity", 0, -10000, 10000);
    d.drag = ReadNumber(element, "drag", 0, 0, 1);
    d.areaWidth = ReadNumber(element, "area_w", 0, 0, 4096);
    d.areaHeight = ReadNumber(element, "area_h", 0, 0, 4096);
    d.sizeStart = ReadNumber(element, "size_start", 16, 0, 1024);
    d.sizeEnd = ReadNumber(element, "size_end", d.sizeStart, 0, 1024);
    d.sizeVar = ReadNumber(element, "size_var", 0, 0, 1);
    d.spinMin = ReadNumber(element, "spin_min", 0, -36000, 36000);
    d.spinMax = ReadNumber(element, "spin_max", d.spinMin, -36000, 36000);
    d.colorStart = ReadColor(element, "color_start", 0xFFFFFFFF);
    // Without color_end the particle keeps its start colour with alpha 0, so it fades out over its
    // life.
    d.colorEnd = ReadColor(element, "color_end", d.colorStart & 0x00FFFFFF);
    // The mid colour is used only when the attribute is present, as recorded in hasMid.
    d.colorMid = ReadColor(element, "color_mid", 0, &d.hasMid);
    d.fadeIn = ReadNumber(element, "fade_in", 0, 0, 1);
    // At least one particle may be alive; the default is 1000.
    d.maxParticles = ReadCount(element, "max", 1000, 1, kMaxParticlesPerEmitter);
    return d;
}

} // namespace

PyroFileData::~PyroFileData()
{
    DestroyTextures();
}

// Deletes the device textures, drops any pixels and forgets the device. Afterwards an emitter's
// Render returns early, and CreateTextures does nothing because the device is null.
void PyroFileData::DestroyTextures()
{
    for (PyroGraphics::ITexture* texture : textures)
        delete texture;
    textures.clear();
    pixels.clear();
    device = nullptr;
}

std::shared_ptr<PyroFileData> ParsePyroDocument(const char* text, size_t size)
{
    const std::string source(text, size);
    // The search covers the full given size, so a zero byte anywhere in the data is found.
    if (source.find('\0') != std::string::npos)
        Fail("a particle file is text; this one holds a zero byte");
    TiXmlDocument document;
    std::string reason;
    const XmlInput::ParseResult parsed = XmlInput::ParseDocument(document, source.data(), source.size(), &reason);
    // A document nested too deeply fails with the parser's reason as it stands; any other parse
    // failure adds the row TinyXML reports.
    if (parsed == XmlInput::ParseResult::TooDeep)
        Fail(reason);
    if (parsed != XmlInput::ParseResult::Parsed)
        Fail("not a particle file: " + reason + " (row " + std::to_string(document.ErrorRow()) + ")");
    const TiXmlElement* root = document.RootElement();
    // The root must be <pyro> with version exactly "1"; a missing version is reported as an empty
    // one.
    if (root == nullptr || root->ValueStr() != "pyro")
        Fail("not a particle file: the root element is not <pyro>");
    const char* version = root->Attribute("version");
    if (version == nullptr || std::string(version) != "1")
        Fail(std::string("unknown particle file version \"") + (version ? version : "") + "\"");

    auto data = std::make_shared<PyroFileData>();
    std::set<std::string> names;
    // Children other than texture and emitter are skipped without error.
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "texture") {
            PyroTextureDef def = ReadTexture(e);
            // Texture ids are checked with a linear search and emitter names with a set; either
            // kind of duplicate fails the file.
            for (const PyroTextureDef& t : data->textureDefs)
                if (t.id == def.id)
                    Fail(Where(e) + ": texture \"" + def.id + "\" is defined twice");
            data->textureDefs.push_back(def);
        } else if (e->ValueStr() == "emitter") {
            PyroEmitterDef def = ReadEmitter(e, data->textureDefs);
            if (!names.insert(def.name).second)
                Fail(Where(e) + ": emitter \"" + def.name + "\" is defined twice");
            data->emitters.push_back(def);
        }
    }
    // One seed per file, from its text, so runs repeat.
    uint32_t seed = 2166136261u;
    // Every byte of the text, whitespace included, feeds the seed, so the same file always gives
    // the same seed and any edit changes it.
    for (unsigned char c : source)
        seed = (seed ^ c) * 16777619u;
    // Setting the low bit keeps the seed odd and never zero.
    data->seed = seed | 1u;
    return data;
}

std::vector<uint8_t> DrawPyroTexture(const PyroTextureDef& def)
{
    // Clamped again so a definition not built by the reader still gives a size of 2 to 256.
    const int n = std::clamp(def.size, 2, kMaxTextureSize);
    std::vector<uint8_t> pixels(size_t(n) * size_t(n) * 4);
    // Coordinates are scaled so pixel centres fall inside -1 to 1: with n 32 the centre is 15.5
    // and the edge pixels sit at about plus or minus 0.97.
    const float centre = (n - 1) * 0.5f;
    const float hard = std::clamp(def.hardness, 0.0f, 1.0f);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float dx = (x - centre) / (centre + 0.5f);
            const float dy = (y - centre) / (centre + 0.5f);
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = 0;
            switch (def.kind) {
            case TextureKind::Radial: {
                // Full up to the hard radius, then falling smoothly to the rim.
                const float t = std::clamp((r - hard) / std::max(1.0f - hard, 0.001f), 0.0f, 1.0f);
                a = r >= 1 ? 0 : (1 - t) * (1 - t);
                break;
            }
            case TextureKind::Ring: {
                // Alpha falls from 1 at radius 0.7 to 0 at 0.7 plus or minus width, and width runs
                // from 0.42 at hardness 0 to 0.12 at hardness 1.
                const float width = 0.12f + 0.3f * (1 - hard);
                const float d = std::fabs(r - 0.7f) / width;
                a = d >= 1 ? 0 : (1 - d) * (1 - d);
                break;
            }
            case TextureKind::Star: {
                // A soft core with four thin rays.
                const float core = r >= 0.5f ? 0 : (1 - 2 * r) * (1 - 2 * r);
                // Each ray fades across its axis, reaching 0 at a distance of 1/8 when soft and
                // 1/24 when hard; the rays are then dimmed towards the rim by 1 - r.
                const float ray = std::max(0.0f, 1 - std::fabs(dx) * (8 + 16 * hard)) +
                                  std::max(0.0f, 1 - std::fabs(dy) * (8 + 16 * hard));
                a = std::min(1.0f, core + std::min(1.0f, ray) * std::max(0.0f, 1 - r));
                break;
            }
            case TextureKind::Spark: {
                // A short bright streak along y, for sparks flying along their heading.
                const float across = std::fabs(dx) * (3 + 6 * hard);
                const float along = std::fabs(dy);
                a = across >= 1 || along >= 1 ? 0 : (1 - across) * (1 - along * along);
                break;
            }
            }
            uint8_t* p = &pixels[(size_t(y) * size_t(n) + size_t(x)) * 4];
            // Pixels are white; the shape lives only in alpha.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    }
    return pixels;
}

} // namespace PyroParticles
