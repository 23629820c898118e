// Reading resource manifests into the manager's records.

#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/XMLParser.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace Zorva {

namespace {

// Accepts the same six characters as isspace in the C locale, without consulting the current
// locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// atoi's reading: white space, a sign, decimal digits, up to the first other character;
// clamped to the int range. False when no digit follows.
bool ReadLeadingInt(const std::string& text, int& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    // The running value is capped at INT_MAX + 1, so no digit count can overflow int64, while
    // "-2147483648" still reaches INT_MIN exactly. For example, "99999999999" caps and then clamps
    // to INT_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT_MAX) + 1);
    // A lone sign or text such as "abc" has no digits. It returns false and leaves out unchanged,
    // so callers keep whatever value they put there beforehand.
    if (digits == 0)
        return false;
    value = negative ? -value : value;
    out = int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    return true;
}

// "%x": white space, an optional "0x", hexadecimal digits. False without a digit.
bool ReadLeadingHex(const std::string& text, uint32_t& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // The "0x" is skipped only when a hex digit follows it. So "0x" alone reads as the single
    // digit 0 and returns true with 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        const char c = text[i];
        // OR-ing with 0x20 lowercases A to F. For example, 'B' becomes 'b', and 'b' - 'a' + 10
        // gives 11.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // Saturates rather than wraps: "1FFFFFFFF" yields 0xFFFFFFFF.
        value = std::min<uint64_t>(value * 16 + uint64_t(digit), 0xFFFFFFFFull);
    }
    // Unlike ReadLeadingInt, out is written even when no digit was read, and it then receives 0.
    out = uint32_t(value);
    return digits > 0;
}

// "%lf": white space and a finite decimal number. False without one.
bool ReadLeadingDouble(const std::string& text, double& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // from_chars takes a minus sign but no plus sign, so a leading '+' is stepped over here.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "0.5dB" reads 0.5. Out-of-range
    // text, "inf" and "nan" are all rejected by the error check or the finiteness check.
    if (error != std::errc() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// A comma-separated list read as atoi reads: every entry from the start and after each
// ",", an entry without digits being 0.
std::vector<int32_t> ReadIntList(const std::string& text)
{
    std::vector<int32_t> values;
    size_t start = 0;
    while (true) {
        int value = 0;
        // When no comma follows, find returns npos, and npos - start still exceeds the remaining
        // length, so substr takes the rest of the text. For example, "1,,3" gives 1, 0, 3, an
        // empty text gives a single 0, and "1," gives 1, 0.
        if (!ReadLeadingInt(text.substr(start, text.find(',', start) - start), value))
            value = 0;
        values.push_back(value);
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// Null means the attribute is absent, which callers keep apart from an attribute given as empty.
// The pointer refers into the element's own map.
const std::string* Attribute(const XMLElement& element, const char* name)
{
    auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? nullptr : &it->second;
}

// Only presence counts, so nopal="false" still turns palettizing off.
bool Has(const XMLElement& element, const char* name) { return element.mAttributes.count(name) != 0; }

// The kind-specific options are checked before the record is made; a missing path is
// still the first error an element reports.
bool HasPath(const XMLElement& element)
{
    const std::string* path = Attribute(element, "path");
    return path != nullptr && !path->empty();
}

// Largest number of rows or columns: every cel is at least one pixel.
constexpr int kMaxCelSide = MemoryImage::kMaxSide;

// The options of an "Image" element, checked before any record is touched.
struct ImageOptions {
    // The defaults equal ImageRes's own, and the non-optional options are all written
    // unconditionally. A redefinition that omits one of them therefore resets it to this default.
    bool palettize = true;
    bool a4r4g4b4 = false;
    bool ddsurface = false;
    bool nobits = false;
    bool a8r8g8b8 = false;
    bool minsubdivide = false;
    // These are optional because the record's string is overwritten only when the attribute is
    // given. A redefinition that omits one keeps the old record's value.
    std::optional<std::string> alphaImage;
    std::optional<std::string> variant;
    std::optional<std::string> alphaGrid;
    uint32_t alphaColor = 0xFFFFFF;
    int rows = 1;
    int cols = 1;
    int cels = 1;
    AnimInfo anim;
};

} // namespace

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // The lock is held for the whole file, so lookups on other threads wait until parsing ends.
    ScopedLock lock(mLock);
    return ParseResourcesFileLocked(fileName);
}

bool ResourceManager::ReparseResourcesFile(const std::string& fileName)
{
    ScopedLock lock(mLock);
    // The previous value is restored rather than cleared. Because the lock is held, no other
    // thread sees the flag raised.
    const bool previous = mAllowAlreadyDefinedResources;
    mAllowAlreadyDefinedResources = true;
    const bool ok = ParseResourcesFileLocked(fileName);
    mAllowAlreadyDefinedResources = previous;
    return ok;
}

bool ResourceManager::ParseResourcesFileLocked(const std::string& fileName)
{
    XMLParser parser;
    // The pointer refers to this stack-local parser, and ParseResourceGroup reads through it. It
    // is reset before returning so nothing refers to the parser afterwards.
    mXMLParser = &parser;
    XMLElement element;
    if (!parser.OpenFile(fileName)) {
        Fail("Resource file not found: " + fileName);
    } else {
        bool sawStart = false;
        // Element types other than start tags that come before the first start tag are skipped.
        while (!sawStart && parser.NextElement(&element))
            sawStart = element.mType == XMLElement::TYPE_START;
        // A parser error met while scanning is recorded after the parse ends. Fail keeps only the
        // first error, so a root error recorded earlier would win over it.
        if (!parser.HasFailed()) {
            if (!sawStart) {
                Fail("Expecting ResourceManifest tag");
            } else {
                // A wrong root is an error, but the groups of the file are read all the same.
                if (element.mValue != "ResourceManifest")
                    Fail("Expecting ResourceManifest tag");
                // Only start tags and text are examined, so end tags, including the root's, pass.
                // Groups after the root closes are still read.
                while (parser.NextElement(&element)) {
                    if (element.mType == XMLElement::TYPE_START) {
                        if (element.mValue != "Resources") {
                            Fail("Invalid Section '" + element.mValue + "'");
                            break;
                        }
                        const std::string* id = Attribute(element, "id");
                        if (id == nullptr || id->empty()) {
                            Fail("No id specified.");
                            break;
                        }
                        mCurResGroup = *id;
                        // Creates the group list even when the group defines nothing, so an empty
                        // group still exists.
                        GroupListLocked(mCurResGroup);
                        // A failed group stops the whole file, but records defined before the
                        // failure stay in the tables.
                        if (!ParseResourceGroup())
                            break;
                    } else if (element.mType == XMLElement::TYPE_TEXT) {
                        Fail("Element Not Expected '" + element.mValue + "'");
                        break;
                    }
                }
            }
        }
    }
    if (parser.HasFailed())
        Fail(parser.GetErrorText());
    mXMLParser = nullptr;
    return !mHasFailed;
}

bool ResourceManager::ParseResourceGroup()
{
    XMLElement element;
    while (true) {
        if (!mXMLParser->NextElement(&element))
            return !mXMLParser->HasFailed(); // the file ended inside the group: no error
        switch (element.mType) {
        case XMLElement::TYPE_START: {
            const std::string& name = element.mValue;
            bool handled;
            if (name == "Image")
                handled = ParseImageResource(element);
            else if (name == "Sound")
                handled = ParseSoundResource(element);
            else if (name == "Font")
                handled = ParseFontResource(element);
            else if (name == "SetDefaults")
                handled = ParseSetDefaults(element);
            else
                return Fail("Invalid Section '" + name + "'");
            // The handler has already recorded its error through Fail.
            if (!handled)
                return false;
            // The element after a resource's start tag must be an end tag, so a resource element
            // can hold no children or text.
            XMLElement end;
            if (!mXMLParser->NextElement(&end)) {
                if (mXMLParser->HasFailed())
                    return false;
                return Fail("Unexpected element found.");
            }
            if (end.mType != XMLElement::TYPE_END)
                return Fail("Unexpected element found.");
            break;
        }
        case XMLElement::TYPE_TEXT:
            return Fail("Element Not Expected '" + element.mValue + "'");
        case XMLElement::TYPE_END:
            return true;
        // Any other element type inside a group is skipped.
        default:
            break;
        }
    }
}

bool ResourceManager::ParseCommonResource(XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map)
{
    // Reset for each element so that DefineResource reads only this element's outcome.
    mHadAlreadyDefinedError = false;
    const std::string* path = Attribute(element, "path");
    if (path == nullptr || path->empty())
        return Fail("No path specified.");

    res->mXMLAttributes = element.mAttributes;
    res->mFromProgram = false;
    // Paths starting with "!" skip the default path and are kept as written, for example
    // "!sys:Arial". Only the exact value "!program" marks a record as program-supplied.
    if ((*path)[0] == '!') {
        res->mPath = *path;
        res->mFromProgram = *path == "!program";
    } else {
        // For example, a default path of "images/" plus "hero.png" gives "images/hero.png".
        res->mPath = mDefaultPath + *path;
    }

    // The id prefix applies to a given id too, so an empty id attribute yields just the prefix.
    // Without the attribute, the id comes from GetFileName of the full path.
    if (const std::string* id = Attribute(element, "id"))
        res->mId = mDefaultIdPrefix + *id;
    else
        res->mId = mDefaultIdPrefix + GetFileName(res->mPath, true);
    res->mResGroup = mCurResGroup;

    // try_emplace inserts only when the id is new. For a duplicate, the map stays as it was and
    // the caller keeps ownership of the fully filled new record, which DefineResource then copies
    // from.
    auto [it, inserted] = map.try_emplace(res->mId);
    if (!inserted) {
        mHadAlreadyDefinedError = true;
        return Fail("Resource already defined.");
    }
    // The raw pointer is taken before the move. The group list keeps it, in manifest order, while
    // the map owns the record.
    BaseRes* record = res.get();
    it->second = std::move(res);
    GroupListLocked(mCurResGroup).push_back(record);
    return true;
}

ResourceManager::BaseRes* ResourceManager::DefineResource(XMLElement& element, std::unique_ptr<BaseRes> res,
                                                          ResMap& map)
{
    // This pointer stays valid on failure because res still owns the new record until this
    // function returns.
    BaseRes* record = res.get();
    if (ParseCommonResource(element, res, map))
        return record;
    if (!mHadAlreadyDefinedError || !mAllowAlreadyDefinedResources)
        return nullptr; // the new record goes with res
    // Redefinition: the existing record takes the new path and attributes and keeps its
    // group, its place in the group and its loaded object.
    mError.clear();
    mHasFailed = false;
    // The id is known to exist, so operator[] finds the entry without inserting one. The maps are
    // kept per kind, so the record is of the class the caller casts to.
    BaseRes* existing = map[record->mId].get();
    existing->mPath = record->mPath;
    existing->mXMLAttributes = record->mXMLAttributes;
    existing->mFromProgram = record->mFromProgram;
    return existing;
}

bool ResourceManager::ParseSoundResource(XMLElement& element)
{
    if (!HasPath(element))
        return Fail("No path specified.");
    // These are optional so that an absent attribute leaves a redefined record's volume or pan
    // untouched. For example, pan="-300" stores -300 hundredths of a decibel.
    std::optional<double> volume;
    std::optional<int> pan;
    if (const std::string* text = Attribute(element, "volume")) {
        double value = 0;
        if (!ReadLeadingDouble(*text, value))
            return Fail("Invalid value for 'volume': '" + *text + "'");
        volume = value;
    }
    if (const std::string* text = Attribute(element, "pan")) {
        int value = 0;
        if (!ReadLeadingInt(*text, value))
            return Fail("Invalid value for 'pan': '" + *text + "'");
        pan = value;
    }

    auto* res = static_cast<SoundRes*>(DefineResource(element, std::make_unique<SoundRes>(), mSoundMap));
    if (res == nullptr)
        return false;
    if (volume)
        res->mVolume = *volume;
    if (pan)
        res->mPanning = *pan;
    return true;
}

bool ResourceManager::ParseImageResource(XMLElement& element)
{
    if (!HasPath(element))
        return Fail("No path specified.");
    ImageOptions o;
    o.palettize = !Has(element, "nopal");
    o.a4r4g4b4 = Has(element, "a4r4g4b4");
    o.ddsurface = Has(element, "ddsurface");
    // Decided now: a later switch of the 3D mode does not change it.
    const bool is3D = mHost != nullptr && mHost->Is3DAccelerated();
    // In 3D mode only "nobits3d" counts besides "nobits", and "nobits2d" is ignored; outside 3D
    // mode it is the other way round.
    o.nobits = Has(element, "nobits") || (is3D ? Has(element, "nobits3d") : Has(element, "nobits2d"));
    o.a8r8g8b8 = Has(element, "a8r8g8b8");
    o.minsubdivide = Has(element, "minsubdivide");
    // Unlike "path", the alpha file always gets the default path prepended, even when it starts
    // with "!".
    if (const std::string* text = Attribute(element, "alphaimage"))
        o.alphaImage = mDefaultPath + *text;
    // Both "FF00FF" and "0xFF00FF" read as 0xFF00FF.
    if (const std::string* text = Attribute(element, "alphacolor"))
        if (!ReadLeadingHex(*text, o.alphaColor))
            return Fail("Invalid value for 'alphacolor': '" + *text + "'");
    if (const std::string* text = Attribute(element, "variant"))
        o.variant = *text;
    if (const std::string* text = Attribute(element, "alphagrid"))
        o.alphaGrid = mDefaultPath + *text;

    // Cel counts divide the picture: below one row or column, or more cels than the grid
    // holds, would reach outside it.
    for (auto [name, value] : {std::pair{"rows", &o.rows}, std::pair{"cols", &o.cols}}) {
        // ReadLeadingInt writes through the pointer only on success. For example, rows="4" and
        // cols="3" give 12 cels.
        if (const std::string* text = Attribute(element, name))
            if (!ReadLeadingInt(*text, *value) || *value < 1 || *value > kMaxCelSide)
                return Fail(std::string("Invalid value for '") + name + "': '" + *text + "'");
    }
    o.cels = o.rows * o.cols;
    if (const std::string* text = Attribute(element, "total")) {
        // With a 4 by 3 grid, total="10" and total="0" pass and total="13" fails. The comparison
        // is done in int64.
        if (!ReadLeadingInt(*text, o.cels) || o.cels < 0 || int64_t(o.cels) > int64_t(o.rows) * o.cols)
            return Fail("Invalid value for 'total': '" + *text + "'");
    }

    if (const std::string* text = Attribute(element, "anim")) {
        // The match ignores letter case, and the matched index becomes mType. For example, "Loop"
        // gives 3.
        static const char* const kAnimNames[] = {"none", "once", "pingpong", "loop"};
        int type = -1;
        for (int i = 0; i < 4; ++i)
            if (CompareNoCase(*text, kAnimNames[i]) == 0)
                type = i;
        if (type < 0)
            return Fail("Invalid animation type.");
        o.anim.mType = type;
    }
    // Delays, frame map and Compute apply only to an animated image; for an unanimated one, those
    // attributes are ignored.
    if (o.anim.mType != AnimType_None) {
        int beginDelay = 0;
        int endDelay = 0;
        // framedelay goes straight into the animation info, while the begin and end delays are
        // only handed to Compute.
        for (auto [name, value] : {std::pair{"framedelay", &o.anim.mFrameDelay}, std::pair{"begindelay", &beginDelay},
                                   std::pair{"enddelay", &endDelay}}) {
            if (const std::string* text = Attribute(element, name))
                if (!ReadLeadingInt(*text, *value))
                    return Fail(std::string("Invalid value for '") + name + "': '" + *text + "'");
        }
        // Per-frame delays are not range-checked; entries without digits become 0.
        if (const std::string* text = Attribute(element, "perframedelay"))
            o.anim.mPerFrameDelays = ReadIntList(*text);
        if (const std::string* text = Attribute(element, "framemap")) {
            o.anim.mFrameMap = ReadIntList(*text);
            // Frames show cels of the picture: an index outside them would be drawn from
            // outside the picture.
            for (int32_t cel : o.anim.mFrameMap)
                if (cel < 0 || cel >= std::max(o.cels, 1))
                    return Fail("Invalid value for 'framemap': '" + *text + "'");
        }
        // Compute receives the final cel count, after any "total" was applied.
        o.anim.Compute(o.cels, beginDelay, endDelay);
    }

    // Every option was checked above, so from here only DefineResource can fail, and a rejected
    // element never leaves a half-updated record.
    auto* res = static_cast<ImageRes*>(DefineResource(element, std::make_unique<ImageRes>(), mImageMap));
    if (res == nullptr)
        return false;
    res->mPalletize = o.palettize;
    res->mA4R4G4B4 = o.a4r4g4b4;
    res->mDDSurface = o.ddsurface;
    res->mPurgeBits = o.nobits;
    res->mA8R8G8B8 = o.a8r8g8b8;
    res->mMinimizeSubdivide = o.minsubdivide;
    if (o.alphaImage)
        res->mAlphaImage = *o.alphaImage;
    res->mAlphaColor = o.alphaColor;
    if (o.variant)
        res->mVariant = *o.variant;
    if (o.alphaGrid)
        res->mAlphaGridImage = *o.alphaGrid;
    res->mRows = o.rows;
    res->mCols = o.cols;
    res->mNumCels = o.cels;
    // A redefinition replaces the whole animation, so no frame map of an old one survives.
    res->mAnimInfo = o.anim;
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element)
{
    if (!HasPath(element))
        return Fail("No path specified.");
    const std::string* path = Attribute(element, "path");
    // A starts-with test: paths beginning "!sys:" are system fonts, and ParseCommonResource kept
    // them as written.
    const bool sysFont = path != nullptr && path->rfind("!sys:", 0) == 0;
    int size = -1;
    if (sysFont) {
        const std::string* text = Attribute(element, "size");
        // The size is required, and it must read as at least 1.
        if (text == nullptr || !ReadLeadingInt(*text, size) || size < 1)
            return Fail("SysFont needs point size");
    }

    auto* res = static_cast<FontRes*>(DefineResource(element, std::make_unique<FontRes>(), mFontMap));
    if (res == nullptr)
        return false;
    // The glyph strip path gets no default path prepended.
    if (const std::string* text = Attribute(element, "image"))
        res->mImagePath = *text;
    if (const std::string* text = Attribute(element, "tags"))
        res->mTags = *text;
    res->mSysFont = sysFont;
    // Size and style flags are written only for system fonts. A non-system redefinition leaves the
    // old record's values in place, as do absent "image" and "tags".
    if (sysFont) {
        // Strips exactly "!sys:", so "!sys:Arial" leaves the face name "Arial". On redefinition,
        // the existing record's path was copied with the prefix still on.
        res->mPath = res->mPath.substr(5);
        res->mSize = size;
        res->mBold = Has(element, "bold");
        res->mItalic = Has(element, "italic");
        res->mShadow = Has(element, "shadow");
        res->mUnderline = Has(element, "underline");
    }
    return true;
}

bool ResourceManager::ParseSetDefaults(XMLElement& element)
{
    // Only given attributes change. Nothing in parsing resets these defaults, so they carry over
    // to later groups and later manifests.
    if (const std::string* path = Attribute(element, "path")) {
        std::string prefix = *path;
        // One trailing separator is stripped before "/" is appended. So "gfx\" and "gfx" both
        // become "gfx/", and path="" becomes "/".
        if (!prefix.empty() && (prefix.back() == '/' || prefix.back() == '\\'))
            prefix.pop_back();
        mDefaultPath = prefix + "/";
    }
    if (const std::string* prefix = Attribute(element, "idprefix"))
        mDefaultIdPrefix = *prefix;
    return true;
}

} // namespace Zorva
