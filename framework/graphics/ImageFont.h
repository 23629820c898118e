#pragma once

#include "framework/files/Rect.h"
#include "framework/graphics/Font.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Zorva {

class FontData;
struct FontLayer;
class Image;
class FontHost;
class MemoryImage;

// A layer of an image font in the form it is drawn at the font's current size: the layer's
// own glyph sheet, or a sheet rescaled for the size, which the active layer then owns.
class ActiveFontLayer {
public:
    FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;
    Rect mScaledCharImageRects[256];

    ActiveFontLayer() = default;
    // An owned sheet is copied, so that every copy owns its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();
};

// The font all game text is drawn with: glyph rectangles cut out of layered glyph sheets
// described by a shared FontData. The point size, an extra scale and upper-case tags
// select the layers in use; glyph draws of all layers are sorted into 256 order buckets,
// so that for example every outline of a text lies under every fill.
class ImageFont : public Font {
public:
    static constexpr int kGlyphPoolSize = 4096; // glyph draws of one call, over all layers
    // Rescaling a layer's sheet costs time and memory in the square of its factor: a layer
    // whose factor is larger (in size) is not used, and the rescaled sheets of one font
    // hold this many pixels at most. Either is reported as a font error.
    static constexpr double kMaxLayerFactor = 16.0;
    static constexpr int64_t kMaxRescaledPixels = int64_t(1) << 24;

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTagVector; // upper case
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

    // Loads a font descriptor; the font does not fail, the caller checks
    // mFontData->mInitialized and discards a font that did not load.
    ImageFont(FontHost* app, const std::string& fontDescFileName);
    // A single-strip font from an image and a metrics file; the image stays the caller's.
    ImageFont(MemoryImage* fontImage, const std::string& fontMetricsFileName);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    int CharWidth(char ch) override;
    int CharWidthKern(char ch, char previous) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clipRect) override;
    void DrawStringF(Graphics* g, int x, int y, const std::string& text, const Color& color,
                     const Rect& clipRect) override;
    Font* Duplicate() override;

    virtual void BuildActiveLayers();
    // Draws with the baseline at y; the clip rectangle is not used (the context clips).
    // drawnAreas receives one rectangle per glyph draw, width the advance of the text.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                              const Rect* clipRect, std::vector<Rect>* drawnAreas, int* width,
                              bool floatPositions);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // False when the font has it already; stored upper case.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    // Compares without upper-casing: only upper-case text can match.
    virtual bool HasTag(const std::string& tag);
    virtual std::string GetDefine(const std::string& name);
    virtual void EnsureActiveLayers();

private:
    double LayerFactor(const FontLayer* layer) const;
    void Init();
};

} // namespace Zorva
