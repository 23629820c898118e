#pragma once

#include "framework/files/Color.h"
#include "framework/files/Rect.h"
#include "framework/graphics/DescParser.h"
#include "framework/graphics/SharedImageRef.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zorva {

class FontData;
class FontHost;
class MemoryImage;

// One glyph of a layer.
struct CharData {
    Rect mImageRect;        // the glyph's pixels in the layer image
    int mOffsetX = 0;       // added to the drawing position of this glyph
    int mOffsetY = 0;
    int8_t mKerningOffsets[256] = {}; // by layer code of the following character; added to the advance
    int mWidth = 0;         // advance
    int mOrder = 0;         // drawing order, added to the layer's base order
};

// One layer of an image font (a shadow, an outline, a fill...): its glyph sheet, the 256
// glyphs by layer character code, colours, placement and drawing order.
struct FontLayer {
    FontData* mFontData = nullptr;
    std::vector<std::string> mRequiredTags; // upper case; all must be on the font
    std::vector<std::string> mExcludedTags; // upper case; none may be on the font
    CharData mCharData[256];
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    SharedImageRef mImage;
    int mDrawMode = -1; // -1 the drawing context's mode, 0 normal, 1 additive
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;         // added to the advance between two characters
    int mMinPointSize = -1;
    int mMaxPointSize = -1;   // -1: no upper limit
    int mPointSize = 0;       // size the image was made for; 0: never rescaled for the size
    int mAscent = 0;          // from the top of a glyph cell to the baseline
    int mAscentPadding = 0;
    int mHeight = 0;          // 0: use mDefaultHeight
    int mDefaultHeight = 0;   // set by LayerSetImageMap
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

// Everything an image font knows about its glyphs, read from a font descriptor (a
// DescParser of 26 font commands) or from a metrics file of a single glyph strip.
// Shared by every copy of an ImageFont, which count their references.
class FontData : public DescParser {
public:
    // Lists built from definitions are held to these sizes (with the parser's depth
    // limit), so a descriptor cannot multiply them out of all proportion.
    static constexpr int64_t kMaxListElements = 1 << 16;
    static constexpr int64_t kMaxDefinedElements = 1 << 20; // over all definitions

    bool mInitialized = false; // loaded completely; loads happen once
    int mRefCount = 0;
    FontHost* mApp = nullptr; // images and error reports; none for metrics-file fonts
    int mDefaultPointSize = 0;
    uint8_t mCharMap[256];         // input character code to layer character code
    std::list<FontLayer> mFontLayerList;
    std::map<std::string, FontLayer*> mFontLayerMap; // by upper-case name
    std::string mSourceFile;
    std::string mFontErrorHeader;
    int64_t mDefinedElementCount = 0; // elements held by the definitions

    FontData();
    ~FontData() override;

    // False when already loaded; otherwise runs the descriptor and returns true. The
    // caller judges the outcome by mInitialized.
    bool Load(FontHost* app, const std::string& fontDescFileName);
    // A single layer from a strip image and a plain metrics file on the disk: the space
    // width and the ascent, then pairs of a character and its width.
    bool LoadMetricsFile(MemoryImage* image, const std::string& fileName);

    bool Error(const std::string& message) override;
    bool HandleCommand(const ListDataElement& params) override;

    bool GetLayer(const DataElement* element, FontLayer*& layer);

    // Value conversions; names are looked up among the definitions.
    static std::string Unquote(const std::string& text);
    bool DataToString(const DataElement* source, std::string& out);
    bool DataToList(const DataElement* source, ListDataElement* target);
    bool GetListArg(const DataElement* source, ListDataElement* target);
    bool DataToStringVector(const DataElement* source, std::vector<std::string>& out);
    bool DataToIntVector(const DataElement* source, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* source, std::vector<double>& out);
    bool ParseColor(const DataElement* source, Color& out);

private:
    bool DataToListAt(const ListDataElement* source, ListDataElement* target, int depth, int64_t& count);
    void RemoveDefinition(const std::string& upperName);
    bool StoreDefinition(const std::string& upperName, std::unique_ptr<DataElement> element);
    bool LoadLayerImage(FontLayer* layer, const std::string& fileName);
    FontLayer* AddLayer(const std::string& upperName, const FontLayer* copyFrom);
};

} // namespace Zorva
