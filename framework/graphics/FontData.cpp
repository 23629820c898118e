/*
 * Loads an image font's description into FontData, either from a descriptor or from a plain
 * metrics file for a single glyph strip. For a descriptor, DescParser passes each command to
 * HandleCommand, which finds the command in a table, checks its argument count, looks up the layer
 * for layer commands, and converts arguments through the DataTo* helpers. Those helpers look up
 * names among the definitions stored by Define and CreateHorzSpanRectList. Definitions and the
 * lists built from them are measured so their depth and element counts stay within the class
 * limits. Errors go through Error, which returns false so a handler can return its result
 * directly.
 */
#include "framework/graphics/FontData.h"

#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/FontHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <strings.h>

namespace Zorva {

namespace {

// Each value is also an index into kCommands, so the two must stay in the same order.
// HandleCommand also needs every layer command, the ones whose first argument names an existing
// layer, to come at or after kLayerRequireTags.
enum Command {
    kDefine,
    kCreateHorzSpanRectList,
    kSetDefaultPointSize,
    kSetCharMap,
    kCreateLayer,
    kCreateLayerFrom,
    kLayerRequireTags,
    kLayerExcludeTags,
    kLayerPointRange,
    kLayerSetPointSize,
    kLayerSetHeight,
    kLayerSetImage,
    kLayerSetDrawMode,
    kLayerSetColorMult,
    kLayerSetColorAdd,
    kLayerSetAscent,
    kLayerSetAscentPadding,
    kLayerSetLineSpacingOffset,
    kLayerSetOffset,
    kLayerSetCharWidths,
    kLayerSetSpacing,
    kLayerSetImageMap,
    kLayerSetCharOffsets,
    kLayerSetKerningPairs,
    kLayerSetBaseOrder,
    kLayerSetCharOrders,
    kCommandCount
};

struct CommandInfo {
    const char* mWord;
    // Counts the arguments only; HandleCommand compares it with the element count minus the
    // command word.
    size_t mArgumentCount;
};

// In this order: a word is matched against the table from the top.
constexpr CommandInfo kCommands[kCommandCount] = {
    {"Define", 2},
    {"CreateHorzSpanRectList", 3},
    {"SetDefaultPointSize", 1},
    {"SetCharMap", 2},
    {"CreateLayer", 1},
    {"CreateLayerFrom", 2},
    {"LayerRequireTags", 2},
    {"LayerExcludeTags", 2},
    {"LayerPointRange", 3},
    {"LayerSetPointSize", 2},
    {"LayerSetHeight", 2},
    {"LayerSetImage", 2},
    {"LayerSetDrawMode", 2},
    {"LayerSetColorMult", 2},
    {"LayerSetColorAdd", 2},
    {"LayerSetAscent", 2},
    {"LayerSetAscentPadding", 2},
    {"LayerSetLineSpacingOffset", 2},
    {"LayerSetOffset", 2},
    {"LayerSetCharWidths", 3},
    {"LayerSetSpacing", 2},
    {"LayerSetImageMap", 3},
    {"LayerSetCharOffsets", 3},
    {"LayerSetKerningPairs", 3},
    {"LayerSetBaseOrder", 2},
    {"LayerSetCharOrders", 3},
};

// These texts are shown to the user exactly as written, after the error header.
const char* const kInvalidType = "Invalid Paramater Type";
const char* const kSizeMismatch = "List Size Mismatch";
const char* const kTooDeep = "Lists Nested Too Deeply";
const char* const kTooLarge = "List Too Large";

// An int argument: a single element whose text, as written, is a number. Definitions are
// not looked up.
bool IntArg(const DataElement* element, int& out)
{
    if (element->mIsList)
        return false;
    return StringToInt(static_cast<const SingleDataElement*>(element)->mString, out);
}

// A name argument: a single element, upper-cased.
bool NameArg(const DataElement* element, std::string& out)
{
    if (element->mIsList)
        return false;
    out = StringToUpper(static_cast<const SingleDataElement*>(element)->mString);
    return true;
}

// The depth of nested lists (a token is 0, a flat list 1) and the number of elements.
void Measure(const DataElement* element, int& depth, int64_t& count)
{
    // Counts include the list nodes themselves: for [a, [b, c]] the inner list gives depth 1 and
    // count 3, so the whole gives depth 2 and count 1 + 1 + 3 = 5.
    depth = 0;
    count = 1;
    if (!element->mIsList)
        return;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->mElementVector) {
        int itemDepth;
        int64_t itemCount;
        Measure(item, itemDepth, itemCount);
        depth = std::max(depth, itemDepth);
        count += itemCount;
    }
    depth += 1;
}

// The code of a character given as a one-character string; -1 for any other length.
int CharCode(const std::string& text)
{
    // Going through uint8_t makes bytes above 127 give codes 128 to 255 instead of negative
    // values, so a valid result can always index a 256-entry table.
    return text.size() == 1 ? int(uint8_t(text[0])) : -1;
}

} // namespace

FontData::FontData()
{
    // Starts as the identity mapping, so a character nobody remaps uses its own glyph.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = uint8_t(i);
}

FontData::~FontData() = default;

bool FontData::Load(FontHost* app, const std::string& fontDescFileName)
{
    // mCurrentLine is cleared before parsing so Error cannot attach a line left over from earlier.
    // mSourceFile is kept because LoadLayerImage resolves image paths relative to it.
    if (mInitialized)
        return false;
    mApp = app;
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + fontDescFileName + "\r\n";
    mSourceFile = fontDescFileName;
    // LoadDescriptor, from DescParser, calls HandleCommand once per command. Its outcome is
    // recorded only in mInitialized.
    mInitialized = LoadDescriptor(fontDescFileName);
    return true;
}

bool FontData::LoadMetricsFile(MemoryImage* image, const std::string& fileName)
{
    if (mInitialized)
        return false;
    // The strip becomes a layer named "" whose cells span the full image height. The ascent set
    // here is replaced by the one read from the file.
    FontLayer* layer = AddLayer("", nullptr);
    layer->mImage = image;
    int imageHeight = image != nullptr ? image->mHeight : 0;
    layer->mDefaultHeight = imageHeight;
    layer->mAscent = imageHeight;

    FILE* file = std::fopen(fileName.c_str(), "r");
    if (file == nullptr)
        return false;
    mSourceFile = fileName;

    int spaceWidth = 0;
    int ascent = 0;
    // The file starts with two integers: the space width, then the ascent.
    if (std::fscanf(file, "%d%d", &spaceWidth, &ascent) != 2) {
        std::fclose(file);
        return false;
    }
    layer->mCharData[uint8_t(' ')].mWidth = spaceWidth;
    layer->mAscent = ascent;

    // The glyphs lie side by side from the left edge of the strip, in file order.
    int64_t x = 0;
    char character[2];
    int width;
    // %1s skips whitespace, so a space cannot be listed as a glyph; its width comes only from the
    // header. For "a 5 b 7", 'a' gets x 0 to 5 and 'b' gets x 5 to 12.
    while (!std::feof(file) && std::fscanf(file, "%1s%d", character, &width) == 2) {
        // x is kept in 64 bits, so the loop stops before a glyph position would overflow int.
        if (x > INT_MAX)
            break;
        CharData& data = layer->mCharData[uint8_t(character[0])];
        data.mImageRect = Rect(int(x), 0, width, imageHeight);
        data.mWidth = width;
        x += width;
    }

    // A letter without a width of its own falls back to its other case: if only 'a' has a width,
    // 'A' maps to 'a'. The test reads glyph widths rather than mCharMap, so this loop and the next
    // do not affect each other.
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        int lower = upper - 'A' + 'a';
        if (layer->mCharData[upper].mWidth == 0 && layer->mCharData[lower].mWidth != 0)
            mCharMap[upper] = uint8_t(lower);
    }
    for (int lower = 'a'; lower <= 'z'; ++lower) {
        int upper = lower - 'a' + 'A';
        if (layer->mCharData[lower].mWidth == 0 && layer->mCharData[upper].mWidth != 0)
            mCharMap[lower] = uint8_t(upper);
    }

    // Set only after the whole file is read, so a failed read leaves the font unloaded.
    mInitialized = true;
    std::fclose(file);
    return true;
}

bool FontData::Error(const std::string& message)
{
    // Without a host nothing is shown, but the result is still false. When a line is being parsed,
    // its number and text are appended after the message.
    if (mApp != nullptr) {
        std::string text = mFontErrorHeader + message;
        if (!mCurrentLine.empty())
            text += " on Line " + FormatString("%d:\r\n\r\n", mCurrentLineNum) + mCurrentLine;
        mApp->ShowFatalError(text);
    }
    return false;
}

FontLayer* FontData::AddLayer(const std::string& upperName, const FontLayer* copyFrom)
{
    // Layers live in a std::list, so adding one never moves the others and the pointers stored in
    // mFontLayerMap stay valid.
    if (copyFrom != nullptr)
        mFontLayerList.push_back(*copyFrom);
    else
        mFontLayerList.emplace_back();
    FontLayer* layer = &mFontLayerList.back();
    layer->mFontData = this;
    // A name that is already mapped is overwritten. HandleCommand checks for duplicates before
    // calling, but LoadMetricsFile does not.
    mFontLayerMap[upperName] = layer;
    return layer;
}

bool FontData::GetLayer(const DataElement* element, FontLayer*& layer)
{
    layer = nullptr;
    if (element->mIsList)
        return false;
    // Layer names are matched without regard to case, the same way CreateLayer stores them.
    auto it = mFontLayerMap.find(StringToUpper(static_cast<const SingleDataElement*>(element)->mString));
    if (it == mFontLayerMap.end())
        return Error("Undefined Layer");
    layer = it->second;
    return true;
}

std::string FontData::Unquote(const std::string& text)
{
    // Only text that starts with a quote is changed. Every instance of that quote character is
    // dropped, and a doubled one keeps one copy: 'it''s' becomes it's.
    if (text.empty() || (text[0] != '\'' && text[0] != '"'))
        return text;
    char quote = text[0];
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != quote)
            result += text[i];
        else if (i > 0 && text[i - 1] == quote)
            result += quote;
    }
    return result;
}

bool FontData::DataToString(const DataElement* source, std::string& out)
{
    out.clear();
    if (source->mIsList)
        return false;
    const std::string& text = static_cast<const SingleDataElement*>(source)->mString;
    // A name that is defined gives its definition's text, and a defined list cannot be a string.
    // Any other token is taken as the literal text.
    const DataElement* definition = FindDataElement(text);
    if (definition == nullptr) {
        out = Unquote(text);
        return true;
    }
    if (definition->mIsList)
        return false;
    out = Unquote(static_cast<const SingleDataElement*>(definition)->mString);
    return true;
}

bool FontData::DataToList(const DataElement* source, ListDataElement* target)
{
    if (!source->mIsList)
        return false;
    // The whole conversion shares one element counter, starting at depth 1 for the top list. The
    // result is built in a local first, so target is left unchanged when the conversion fails.
    int64_t count = 0;
    ListDataElement converted;
    if (!DataToListAt(static_cast<const ListDataElement*>(source), &converted, 1, count))
        return false;
    *target = converted;
    return true;
}

bool FontData::DataToListAt(const ListDataElement* source, ListDataElement* target, int depth, int64_t& count)
{
    // Checked at each level, so a deeply nested source fails before its contents are walked.
    if (depth > kMaxListDepth)
        return Error(kTooDeep);
    for (const DataElement* element : source->mElementVector) {
        // Every element counts toward the limit, including nested lists and skipped empty tokens.
        if (++count > kMaxListElements)
            return Error(kTooLarge);
        if (element->mIsList) {
            auto* nested = new ListDataElement();
            target->mElementVector.push_back(nested);
            if (!DataToListAt(static_cast<const ListDataElement*>(element), nested, depth + 1, count))
                return false;
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement*>(element)->mString;
        // Empty tokens are dropped without being copied.
        if (text.empty())
            continue;
        if (text[0] == '\'' || text[0] == '"') {
            target->mElementVector.push_back(new SingleDataElement(Unquote(text)));
        } else if (IsImmediate(text)) {
            target->mElementVector.push_back(element->Duplicate());
        } else {
            // Any other token must be a definition. Its copy is inserted in place, so its measured
            // depth and size count here as well.
            const DataElement* definition = FindDataElement(text);
            if (definition == nullptr)
                return Error("Unable to Dereference \"" + text + "\"");
            int definitionDepth;
            int64_t definitionCount;
            Measure(definition, definitionDepth, definitionCount);
            if (depth + definitionDepth > kMaxListDepth)
                return Error(kTooDeep);
            // One is subtracted because the ++count above already counted this token. For example,
            // a definition measuring 5 adds 4 more.
            count += definitionCount - 1;
            if (count > kMaxListElements)
                return Error(kTooLarge);
            target->mElementVector.push_back(definition->Duplicate());
        }
    }
    return true;
}

void FontData::RemoveDefinition(const std::string& upperName)
{
    auto it = mDefineMap.find(upperName);
    if (it == mDefineMap.end())
        return;
    int depth;
    int64_t count;
    Measure(it->second.get(), depth, count);
    // Keeps mDefinedElementCount equal to the total size of all stored definitions.
    mDefinedElementCount -= count;
    mDefineMap.erase(it);
}

bool FontData::StoreDefinition(const std::string& upperName, std::unique_ptr<DataElement> element)
{
    int depth;
    int64_t count;
    Measure(element.get(), depth, count);
    // The limit applies to all definitions together, not to each one. When storing fails, the
    // count is left unchanged.
    if (mDefinedElementCount + count > kMaxDefinedElements)
        return Error(kTooLarge);
    mDefinedElementCount += count;
    mDefineMap[upperName] = std::move(element);
    return true;
}

bool FontData::GetListArg(const DataElement* source, ListDataElement* target)
{
    // A written list is converted element by element. A name must refer to a list definition,
    // which is assigned as it stands without being converted again.
    if (source->mIsList)
        return DataToList(source, target);
    const DataElement* definition = FindDataElement(static_cast<const SingleDataElement*>(source)->mString);
    if (definition == nullptr || !definition->mIsList)
        return false;
    *target = *static_cast<const ListDataElement*>(definition);
    return true;
}

bool FontData::DataToStringVector(const DataElement* source, std::vector<std::string>& out)
{
    out.clear();
    ListDataElement converted;
    const ListDataElement* list = &converted;
    // A single token is accepted only as the name of a list definition. An undefined name is
    // reported here; a defined non-list simply returns false, which the caller reports.
    if (source->mIsList) {
        if (!DataToList(source, &converted))
            return false;
    } else {
        const std::string& text = static_cast<const SingleDataElement*>(source)->mString;
        const DataElement* definition = FindDataElement(text);
        if (definition == nullptr)
            return Error("Unable to Dereference \"" + text + "\"");
        if (!definition->mIsList)
            return false;
        list = static_cast<const ListDataElement*>(definition);
    }
    for (const DataElement* item : list->mElementVector) {
        // Only flat lists qualify. Output already gathered is discarded so the caller never sees a
        // partial vector.
        if (item->mIsList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement*>(item)->mString);
    }
    return true;
}

bool FontData::DataToIntVector(const DataElement* source, std::vector<int>& out)
{
    out.clear();
    std::vector<std::string> strings;
    if (!DataToStringVector(source, strings))
        return false;
    // A single entry that is not a number fails the whole vector.
    for (const std::string& text : strings) {
        int value;
        if (!StringToInt(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool FontData::DataToDoubleVector(const DataElement* source, std::vector<double>& out)
{
    out.clear();
    std::vector<std::string> strings;
    if (!DataToStringVector(source, strings))
        return false;
    for (const std::string& text : strings) {
        double value;
        if (!StringToDouble(text, value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool FontData::ParseColor(const DataElement* source, Color& out)
{
    if (source->mIsList) {
        std::vector<double> fractions;
        if (!DataToDoubleVector(source, fractions) || fractions.size() != 4)
            return false;
        // A list gives four fractions in the order written, each scaled by 255 and truncated: [1,
        // 0.5, 0, 1] gives 255, 127, 0, 255.
        out = Color(TruncToInt(fractions[0] * 255), TruncToInt(fractions[1] * 255), TruncToInt(fractions[2] * 255),
                    TruncToInt(fractions[3] * 255));
        return true;
    }
    int value;
    if (!StringToInt(static_cast<const SingleDataElement*>(source)->mString, value))
        return false;
    // A single token is a packed ARGB integer. A negative value wraps, so -1 gives 0xFFFFFFFF.
    out = Color::FromARGB(uint32_t(value));
    return true;
}

bool FontData::LoadLayerImage(FontLayer* layer, const std::string& fileName)
{
    // Image names are taken relative to the directory of the descriptor being loaded.
    std::string path = GetPathFrom(fileName, GetFileDir(mSourceFile, false));
    bool isNew = false;
    SharedImageRef image;
    if (mApp != nullptr)
        image = mApp->GetSharedImage(path, "", &isNew);
    else
        image.Release();
    MemoryImage* memoryImage = image.GetImage();
    if (memoryImage == nullptr)
        return Error("Failed to Load Image");
    // Palettized only when the host loaded the image just now, so an image that is already shared
    // is not converted again.
    if (isNew)
        memoryImage->Palettize();
    // A plain image is not shared; the reference then only points at it.
    if (image.mShared != nullptr)
        layer->mImage = image.mShared;
    else
        layer->mImage = image.mPlainImage;
    return true;
}

bool FontData::HandleCommand(const ListDataElement& params)
{
    const auto& elements = params.mElementVector;
    const std::string& word = static_cast<const SingleDataElement*>(elements[0])->mString;
    int command = 0;
    // The command word is matched without regard to case, and the index where the match stops is
    // the Command value.
    while (command < kCommandCount && strcasecmp(word.c_str(), kCommands[command].mWord) != 0)
        ++command;
    // A word with a NUL byte inside never names a command.
    if (command == kCommandCount || word.find('\0') != std::string::npos)
        return Error("Unknown Command");
    // The word itself is element 0, so the argument count is the size minus one.
    if (elements.size() - 1 != kCommands[command].mArgumentCount)
        return Error("Invalid Number of Parameters");
    const DataElement* arg1 = elements[1];
    const DataElement* arg2 = elements.size() > 2 ? elements[2] : nullptr;
    const DataElement* arg3 = elements.size() > 3 ? elements[3] : nullptr;

    FontLayer* layer = nullptr;
    // For every layer command, the first argument names an existing layer, which is looked up once
    // here. CreateLayerFrom is left out because its first argument is the new layer's name.
    bool layerCommand = command >= kLayerRequireTags || command == kCreateLayerFrom;
    if (layerCommand && command != kCreateLayerFrom && !GetLayer(arg1, layer))
        return Error(kInvalidType);

    switch (command) {
    case kDefine: {
        std::string name;
        // Definition names are stored upper-cased, and a name the parser treats as immediate
        // cannot be defined.
        if (!NameArg(arg1, name) || IsImmediate(name))
            return Error(kInvalidType);
        // The previous definition is removed first, so redefining a name does not count its old
        // size against the limit.
        RemoveDefinition(name);
        if (arg2->mIsList) {
            auto list = std::make_unique<ListDataElement>();
            if (!DataToList(arg2, list.get()))
                return false;
            return StoreDefinition(name, std::move(list));
        }
        // A single value that names a definition copies that definition; anything else is stored
        // as the token itself.
        const DataElement* definition = FindDataElement(static_cast<const SingleDataElement*>(arg2)->mString);
        return StoreDefinition(name,
                               std::unique_ptr<DataElement>(definition != nullptr ? definition->Duplicate()
                                                                                  : arg2->Duplicate()));
    }
    case kCreateHorzSpanRectList: {
        std::string name;
        std::vector<int> rect;
        std::vector<int> widths;
        if (!NameArg(arg1, name))
            return Error(kInvalidType);
        if (!DataToIntVector(arg2, rect) || rect.size() != 4)
            return Error(kInvalidType);
        if (!DataToIntVector(arg3, widths))
            return Error(kInvalidType);
        auto list = std::make_unique<ListDataElement>();
        // Wrapping sums: a file with absurd widths gets absurd rectangles, never an overflow.
        uint32_t x = uint32_t(rect[0]);
        // The rectangle's x, y and height are used for every span, and each width moves x along.
        // With rect [10, 0, 40, 16] and widths [5, 7], the spans are [10, 0, 5, 16] and [15, 0, 7,
        // 16].
        for (int width : widths) {
            auto* item = new ListDataElement();
            item->mElementVector.push_back(new SingleDataElement(FormatString("%d", int(x))));
            item->mElementVector.push_back(new SingleDataElement(FormatString("%d", rect[1])));
            item->mElementVector.push_back(new SingleDataElement(FormatString("%d", width)));
            item->mElementVector.push_back(new SingleDataElement(FormatString("%d", rect[3])));
            list->mElementVector.push_back(item);
            x += uint32_t(width);
        }
        RemoveDefinition(name);
        return StoreDefinition(name, std::move(list));
    }
    case kSetDefaultPointSize:
        if (!IntArg(arg1, mDefaultPointSize))
            return Error(kInvalidType);
        return true;
    case kSetCharMap: {
        std::vector<std::string> from;
        std::vector<std::string> to;
        if (!DataToStringVector(arg1, from))
            return Error(kInvalidType);
        if (!DataToStringVector(arg2, to))
            return Error(kInvalidType);
        if (from.size() != to.size())
            return Error(kSizeMismatch);
        bool skipped = false;
        // Pairs whose strings are not exactly one character are skipped, while the rest are still
        // applied. The command then fails afterwards if any pair was skipped.
        for (size_t i = 0; i < from.size(); ++i) {
            int fromCode = CharCode(from[i]);
            int toCode = CharCode(to[i]);
            if (fromCode < 0 || toCode < 0) {
                skipped = true;
                continue;
            }
            mCharMap[fromCode] = uint8_t(toCode);
        }
        return skipped ? Error(kInvalidType) : true;
    }
    case kCreateLayer: {
        std::string name;
        if (!NameArg(arg1, name))
            return Error(kInvalidType);
        // Existing layers are never replaced. The name check uses the same upper-cased form that
        // AddLayer stores.
        if (mFontLayerMap.count(name) != 0)
            return Error("Layer Already Exists");
        AddLayer(name, nullptr);
        return true;
    }
    case kCreateLayerFrom: {
        std::string name;
        FontLayer* source = nullptr;
        if (!NameArg(arg1, name))
            return Error(kInvalidType);
        if (!GetLayer(arg2, source))
            return Error(kInvalidType);
        if (mFontLayerMap.count(name) != 0)
            return Error("Layer Already Exists");
        // The new layer starts as a full copy of the source, glyphs and image included, and
        // AddLayer then points it back at this FontData.
        AddLayer(name, source);
        return true;
    }
    case kLayerRequireTags:
    case kLayerExcludeTags: {
        std::vector<std::string> tags;
        if (!DataToStringVector(arg2, tags))
            return Error(kInvalidType);
        // Tags accumulate over repeated commands and are upper-cased so that they match without
        // regard to case.
        auto& target = command == kLayerRequireTags ? layer->mRequiredTags : layer->mExcludedTags;
        for (const std::string& tag : tags)
            target.push_back(StringToUpper(tag));
        return true;
    }
    case kLayerPointRange: {
        int minimum;
        int maximum;
        if (!IntArg(arg2, minimum) || !IntArg(arg3, maximum))
            return Error(kInvalidType);
        layer->mMinPointSize = minimum;
        layer->mMaxPointSize = maximum;
        return true;
    }
    case kLayerSetPointSize:
    case kLayerSetHeight:
    case kLayerSetAscent:
    case kLayerSetAscentPadding:
    case kLayerSetLineSpacingOffset:
    case kLayerSetSpacing:
    case kLayerSetBaseOrder:
    case kLayerSetDrawMode: {
        int value;
        if (!IntArg(arg2, value))
            return Error(kInvalidType);
        switch (command) {
        case kLayerSetPointSize: layer->mPointSize = value; break;
        case kLayerSetHeight: layer->mHeight = value; break;
        case kLayerSetAscent: layer->mAscent = value; break;
        case kLayerSetAscentPadding: layer->mAscentPadding = value; break;
        case kLayerSetLineSpacingOffset: layer->mLineSpacingOffset = value; break;
        case kLayerSetSpacing: layer->mSpacing = value; break;
        case kLayerSetBaseOrder: layer->mBaseOrder = value; break;
        default:
            // Only 0 and 1 are accepted here; the layer's default of -1 cannot be set again by a
            // command.
            if (value != 0 && value != 1)
                return Error(kInvalidType);
            layer->mDrawMode = value;
            break;
        }
        return true;
    }
    case kLayerSetImage: {
        std::string fileName;
        if (!DataToString(arg2, fileName))
            return Error(kInvalidType);
        // Image load errors are reported by LoadLayerImage itself.
        return LoadLayerImage(layer, fileName);
    }
    case kLayerSetColorMult:
    case kLayerSetColorAdd: {
        Color color;
        if (!ParseColor(arg2, color))
            return Error(kInvalidType);
        (command == kLayerSetColorMult ? layer->mColorMult : layer->mColorAdd) = color;
        return true;
    }
    case kLayerSetOffset: {
        std::vector<int> offset;
        if (!DataToIntVector(arg2, offset) || offset.size() != 2)
            return Error(kInvalidType);
        layer->mOffsetX = offset[0];
        layer->mOffsetY = offset[1];
        return true;
    }
    case kLayerSetCharWidths:
    case kLayerSetCharOrders:
    case kLayerSetKerningPairs: {
        std::vector<std::string> characters;
        std::vector<int> values;
        if (!DataToStringVector(arg2, characters))
            return Error(kInvalidType);
        if (!DataToIntVector(arg3, values))
            return Error(kInvalidType);
        if (characters.size() != values.size())
            return Error(kSizeMismatch);
        bool skipped = false;
        for (size_t i = 0; i < characters.size(); ++i) {
            if (command == kLayerSetKerningPairs) {
                // A kerning pair names the first character and then the one that follows; the
                // value goes in the first character's table, indexed by the second character.
                if (characters[i].size() != 2) {
                    skipped = true;
                    continue;
                }
                // Kerning offsets are single signed bytes: 200 is stored as -56.
                layer->mCharData[uint8_t(characters[i][0])].mKerningOffsets[uint8_t(characters[i][1])] =
                    int8_t(uint8_t(values[i]));
                continue;
            }
            // Widths and orders take one-character strings; for a longer or empty string that
            // entry is skipped.
            int code = CharCode(characters[i]);
            if (code < 0) {
                skipped = true;
                continue;
            }
            (command == kLayerSetCharWidths ? layer->mCharData[code].mWidth : layer->mCharData[code].mOrder) =
                values[i];
        }
        return skipped ? Error(kInvalidType) : true;
    }
    case kLayerSetImageMap:
    case kLayerSetCharOffsets: {
        std::vector<std::string> characters;
        ListDataElement items;
        if (!DataToStringVector(arg2, characters))
            return Error(kInvalidType);
        if (!GetListArg(arg3, &items))
            return Error(kInvalidType);
        if (characters.size() != items.mElementVector.size())
            return Error(kSizeMismatch);
        MemoryImage* image = layer->mImage.GetImage();
        bool imageMap = command == kLayerSetImageMap;
        if (imageMap && image == nullptr)
            return Error("Layer image not set");
        // Image map entries are [x, y, width, height] and character offsets are [x, y]. An entry
        // of the wrong length, or one with a bad character, is skipped.
        size_t expected = imageMap ? 4 : 2;
        bool skipped = false;
        for (size_t i = 0; i < characters.size(); ++i) {
            int code = CharCode(characters[i]);
            std::vector<int> values;
            if (code < 0 || !DataToIntVector(items.mElementVector[i], values) || values.size() != expected) {
                skipped = true;
                continue;
            }
            CharData& data = layer->mCharData[code];
            if (!imageMap) {
                data.mOffsetX = values[0];
                data.mOffsetY = values[1];
                continue;
            }
            // A rectangle of negative size does not lie inside the image either.
            int64_t x = values[0];
            int64_t y = values[1];
            int64_t width = values[2];
            int64_t height = values[3];
            if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > image->mWidth
                || y + height > image->mHeight)
                return Error("Image rectangle out of bounds");
            // Reached only when the rectangle fits inside the image. In a 100-wide image, x 90
            // with width 20 reaches 110 and ends the command at once, unlike a skipped entry,
            // keeping the glyphs already set by this command.
            data.mImageRect = Rect(values[0], values[1], values[2], values[3]);
        }
        if (imageMap) {
            int64_t height = 0;
            // The default height is the greatest glyph bottom, height plus y offset, over all 256
            // glyphs, including glyphs set by earlier commands. It is capped at INT_MAX.
            for (const CharData& data : layer->mCharData)
                height = std::max<int64_t>(height, int64_t(data.mImageRect.mHeight) + data.mOffsetY);
            layer->mDefaultHeight = int(std::min<int64_t>(height, INT_MAX));
        }
        return skipped ? Error(kInvalidType) : true;
    }
    default:
        break;
    }
    // Reached only if a table entry has no case in the switch.
    return Error("Unknown Command");
}

} // namespace Zorva
