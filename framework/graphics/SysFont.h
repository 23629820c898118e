#pragma once

#include "framework/graphics/Font.h"

#include <memory>
#include <string>

namespace Platform {
class SystemFont;
}

namespace Zorva {

class FontHost;

// A font of the system's text service, used by the framework's own controls, dialogs and
// overlays and for system fonts named in the resource manifest. Text is rendered with
// anti-aliasing into an image whose alpha is the glyph coverage, drawn through the
// drawing context with its top at the baseline minus the ascent, so translation,
// clipping and colourising apply. The colour's alpha is not used.
class SysFont : public Font {
public:
    std::unique_ptr<Platform::SystemFont> mHFont; // none when no face could be opened
    FontHost* mApp = nullptr; // the application, kept for copies; text needs no window here
    bool mDrawShadow = false;   // a black copy one pixel right and down first
    bool mSimulateBold = false; // every text twice, the second one pixel to the right

    // Sizes from points at the screen's logical resolution.
    SysFont(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold = false,
            bool italic = false, bool underline = false);
    // Sizes from points at 96 dots per inch; the application is the one running (GetAppFontHost).
    SysFont(const std::string& faceName, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    // The same face and size, without shadow and simulated bold.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // The character set is accepted for its callers; texts are always code page 1252.
    void Init(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold, bool italic,
              bool underline, bool useScreenResolution);

    // The width of the widest line.
    int StringWidth(const std::string& text) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    // The character height in pixels asked of the text service.
    int GetPixelHeight() const { return mPixelHeight; }

private:
    int mPixelHeight = 0;
};

} // namespace Zorva
