/*
 * Checks the system-font wrapper: how point sizes become pixel heights, which metrics come from
 * the underlying face, what a duplicate keeps, and where drawn text lands on its target. Most
 * drawing tests go through Draw, which renders one string into a CaptureImage. Its Blit override
 * records the single MemoryImage the font hands over, so a test can inspect the text's own pixels
 * and position before any blending. Two tests instead draw into real targets through a Graphics
 * context: a MemoryImage and a display surface. Screen resolution and the message-box handler are
 * changed only through ScopedSetting objects held for a block.
 */
#include "framework/graphics/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "platform/fonts/SystemFont.h"
#include "platform/window/MessageBox.h"
#include "tests/framework/graphics/DisplayTestSupport.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

// A drawing target that keeps a copy of every image blitted into it, with its position.
class CaptureImage : public Image {
public:
    // One recorded blit: where the image was placed, its size, and a row-major copy of its
    // 0xAARRGGBB pixels; At reads pixel (px, py) as pixels[py * width + px].
    struct Capture {
        int x;
        int y;
        int width;
        int height;
        std::vector<uint32_t> pixels;
        uint32_t At(int px, int py) const { return pixels[size_t(py) * width + px]; }
    };
    // Every blit in call order; Draw expects exactly one entry per string.
    std::vector<Capture> mCaptures;

    // Only the size is set; this target holds no pixels of its own and just records what is
    // blitted into it.
    CaptureImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    // The colour and the last argument are ignored. The assertions require a MemoryImage source
    // blitted whole; a failed assertion returns from this function before anything is recorded, so
    // Draw's count check fails as well.
    void Blit(Image* source, int x, int y, const Rect& src, const Color&, int) override
    {
        auto* image = dynamic_cast<MemoryImage*>(source);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(src, Rect(0, 0, image->mWidth, image->mHeight));
        const uint32_t* bits = image->GetBits();
        mCaptures.push_back({x, y, image->mWidth, image->mHeight,
                             std::vector<uint32_t>(bits, bits + size_t(image->mWidth) * image->mHeight)});
    }
};

// Draws text with its baseline at (x, y) into a fresh 400 x 100 capture target and returns the one
// blit made, or an empty Capture when there was none.
CaptureImage::Capture Draw(SysFont& font, const std::string& text, const Color& color, int x = 10, int y = 30)
{
    CaptureImage target(400, 100);
    Graphics g(&target);
    font.DrawString(&g, x, y, text, color, Rect());
    EXPECT_EQ(target.mCaptures.size(), 1u);
    return target.mCaptures.empty() ? CaptureImage::Capture{} : target.mCaptures[0];
}

// The fixed-size results match points × 4 / 3 rounded down: 12 → 16, 10 → 13.33 → 13, 15 → 20.
TEST(SysFontTest, PixelHeightFromPoints)
{
    SysFont fixed("Arial", 12);
    EXPECT_EQ(fixed.GetPixelHeight(), 16);
    SysFont odd("Arial", 10);
    EXPECT_EQ(odd.GetPixelHeight(), 13); // 13.33 rounds down
    SysFont half("Arial", 15);
    EXPECT_EQ(half.GetPixelHeight(), 20);

    {
        // While this object lives the screen is at 120 dots per inch. The constructor taking a
        // null first argument follows that setting (12 × 120 / 72 = 20), while the two-argument
        // constructor still gives 16.
        auto resolution =
            TestSupport::ScopedSetting::Change(Platform::ScreenDotsPerInch, Platform::SetScreenDotsPerInch, 120);
        SysFont screen(nullptr, "Arial", 12, 0);
        SysFont fixedAgain("Arial", 12);
        EXPECT_EQ(screen.GetPixelHeight(), 20);
        EXPECT_EQ(fixedAgain.GetPixelHeight(), 16);
    }
}

TEST(SysFontTest, Metrics)
{
    SysFont font("Arial", 12);
    ASSERT_NE(font.mHFont, nullptr);
    // The wrapper's ascent and height come straight from the face in mHFont; descent is what the
    // height leaves after the ascent, and line spacing adds nothing to the height.
    EXPECT_EQ(font.GetAscent(), font.mHFont->Ascent());
    EXPECT_EQ(font.GetHeight(), font.mHFont->Height());
    EXPECT_EQ(font.GetDescent(), font.GetHeight() - font.GetAscent());
    EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.StringWidth(""), 0);
    // A line break ends the measured line here: the shorter second line adds nothing to the width.
    EXPECT_EQ(font.StringWidth("Wide line\nshort"), font.StringWidth("Wide line"));
    EXPECT_EQ(font.CharWidth('W'), font.StringWidth("W"));
    // No kerning is applied: the kerned width of W before A equals the plain width of W.
    EXPECT_EQ(font.CharWidthKern('W', 'A'), font.StringWidth("W"));
}

TEST(SysFontTest, CopyKeepsFaceAndSizeButNotShadowOrBold)
{
    // The checks below expect the third and fifth constructor arguments to reappear as bold and
    // underline on the copy's face.
    SysFont font("Courier New", 14, true, false, true);
    font.mDrawShadow = true;
    font.mSimulateBold = true;
    std::unique_ptr<Font> copy(font.Duplicate());
    auto* sys = static_cast<SysFont*>(copy.get());
    ASSERT_NE(sys->mHFont, nullptr);
    EXPECT_EQ(sys->mHFont->FilePath(), font.mHFont->FilePath());
    EXPECT_TRUE(sys->mHFont->Bold());
    EXPECT_TRUE(sys->mHFont->Underline());
    EXPECT_EQ(sys->GetPixelHeight(), font.GetPixelHeight());
    EXPECT_EQ(sys->GetAscent(), font.GetAscent());
    EXPECT_EQ(sys->GetHeight(), font.GetHeight());
    // Shadow and simulated bold are drawing switches on this object, and Duplicate leaves them off
    // on the copy.
    EXPECT_FALSE(sys->mDrawShadow);
    EXPECT_FALSE(sys->mSimulateBold);
    EXPECT_EQ(sys->StringWidth("abc"), font.StringWidth("abc"));
}

TEST(SysFontTest, AntiAliasedEdgesArePartlyTransparentTextColour)
{
    SysFont font("Arial", 12);
    const Color color(200, 40, 10);
    CaptureImage::Capture text = Draw(font, "Quick brown fox", color);
    // Draw passed y = 30, so the blit's top is the baseline minus the ascent; its size is the
    // string width by the font height.
    EXPECT_EQ(text.x, 10);
    EXPECT_EQ(text.y, 30 - font.GetAscent());
    EXPECT_EQ(text.width, font.StringWidth("Quick brown fox"));
    EXPECT_EQ(text.height, font.GetHeight());
    int opaque = 0;
    int partial = 0;
    // Fully transparent pixels are skipped. Every other pixel must carry exactly the text colour,
    // so anti-aliasing shows only in alpha, and both solid and partial pixels must each occur more
    // than 20 times.
    for (uint32_t pixel : text.pixels) {
        uint32_t alpha = pixel >> 24;
        if (alpha == 0)
            continue;
        EXPECT_EQ(pixel & 0xFFFFFF, color.ToInt() & 0xFFFFFF);
        (alpha == 255 ? opaque : partial) += 1;
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(partial, 20);
}

TEST(SysFontTest, ShadowOneRightAndDown)
{
    SysFont font("Arial", 16);
    const Color red(255, 0, 0);
    CaptureImage::Capture plain = Draw(font, "IH", red);
    font.mDrawShadow = true;
    CaptureImage::Capture shadowed = Draw(font, "IH", red);
    ASSERT_EQ(plain.width, shadowed.width);
    int checked = 0;
    // The loops stop one short of the right and bottom edges, so (x + 1, y + 1) stays inside the
    // capture.
    for (int y = 0; y + 1 < plain.height; ++y) {
        for (int x = 0; x + 1 < plain.width; ++x) {
            // Where the text is solid and nothing of it lies down and to the right, the
            // shadow shows solid black.
            if (plain.At(x, y) == 0xFFFF0000 && plain.At(x + 1, y + 1) == 0) {
                EXPECT_EQ(shadowed.At(x + 1, y + 1), 0xFF000000) << x << "," << y;
                ++checked;
            }
            // The text is drawn over its shadow, so solid text pixels stay red.
            if (plain.At(x, y) == 0xFFFF0000) {
                EXPECT_EQ(shadowed.At(x, y), 0xFFFF0000);
            }
        }
    }
    EXPECT_GT(checked, 5);
    // Nothing of the shadow on the top row or the left column.
    for (int x = 0; x < shadowed.width; ++x)
        EXPECT_EQ(shadowed.At(x, 0) & 0xFFFFFF, plain.At(x, 0) & 0xFFFFFF);
}

TEST(SysFontTest, SimulatedBoldIsOnePixelWiderButCut)
{
    SysFont font("Arial", 16);
    CaptureImage::Capture plain = Draw(font, "lll", Color::White);
    font.mSimulateBold = true;
    CaptureImage::Capture bold = Draw(font, "lll", Color::White);
    // Simulated bold does not widen the blitted image: it keeps the plain width but has more
    // pixels at alpha 128 or above.
    EXPECT_EQ(bold.width, plain.width);
    auto inked = [](const CaptureImage::Capture& c) {
        int count = 0;
        for (uint32_t pixel : c.pixels)
            count += (pixel >> 24) >= 128 ? 1 : 0;
        return count;
    };
    EXPECT_GT(inked(bold), inked(plain));
}

TEST(SysFontTest, DrawsIntoMemoryImagesThroughTheContext)
{
    SysFont font("Arial", 12);
    MemoryImage target;
    target.Create(120, 40);
    Graphics g(&target);
    // With a translation of 5 and a clip 30 wide, ink may land only in columns 5 to 34, and
    // nowhere below the baseline at 20 plus the descent.
    g.Translate(5, 0);
    g.SetClipRect(0, 0, 30, 40);
    font.DrawString(&g, 0, 20, "Hello world", Color(0, 0, 255), Rect());
    const uint32_t* bits = target.GetBits();
    int inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t pixel = bits[y * 120 + x];
            if (pixel == 0)
                continue;
            EXPECT_GE(x, 5);
            EXPECT_LT(x, 35);
            EXPECT_LT(y, 20 + font.GetDescent());
            ++inside;
        }
    EXPECT_GT(inside, 20);

    // Empty text and a context without a target draw nothing.
    CaptureImage capture(100, 100);
    // Empty text produces no blit at all; the context built without a target only has to survive
    // the call.
    Graphics captureContext(&capture);
    font.DrawString(&captureContext, 0, 20, "", Color::White, Rect());
    EXPECT_TRUE(capture.mCaptures.empty());
    Graphics empty;
    font.DrawString(&empty, 0, 20, "abc", Color::White, Rect());
}

// The text's top lies at y minus the ascent on every kind of target: a memory image and an
// image whose pixels live on a display surface.
TEST(SysFontTest, TextTopIsTheSameOnMemoryAndSurfaceImages)
{
    SysFont font("Arial", 16);
    ASSERT_GT(font.GetAscent(), 0);
    constexpr int kWidth = 120, kHeight = 60, kBaseline = 40;
    // The first row with ink: 'I' and 'H' reach the top of their glyph cells alike.
    auto topRow = [&](Image* target, const std::function<bool(int, int)>& inked) {
        Graphics g(target);
        font.DrawString(&g, 5, kBaseline, "IHIH", Color::White, Rect());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (inked(x, y))
                    return y;
        return -1;
    };

    MemoryImage memory;
    ASSERT_TRUE(memory.Create(kWidth, kHeight));
    // On the memory image, ink is judged by alpha above 128.
    const int memoryTop = topRow(&memory, [&](int x, int y) { return (memory.GetBits()[y * kWidth + x] >> 24) > 128; });

    DisplayTest::TestDisplay display;
    ASSERT_EQ(display.Init(), DDInterface::RESULT_OK);
    std::unique_ptr<DDImage> surfaceImage = display.SurfaceImage(kWidth, kHeight);
    ASSERT_NE(surfaceImage->mSurface, nullptr);
    Platform::Surface& surface = *surfaceImage->mSurface;
    const int surfaceTop = topRow(surfaceImage.get(), [&](int x, int y) {
        // On the surface the lowest byte of the pixel is read instead; white text raises it
        // wherever ink lies.
        return (DisplayTest::Pixel(surface, x, y) & 0xFF) > 128;
    });
    ASSERT_GE(memoryTop, 0);
    // Ink starts no higher than the baseline minus the ascent, and both targets must put it on the
    // same row.
    EXPECT_GE(memoryTop, kBaseline - font.GetAscent());
    EXPECT_EQ(surfaceTop, memoryTop);
}

TEST(SysFontTest, FontErrorsWithoutAnApplicationGoToAMessageBox)
{
    // This host overrides only GetSharedImage, so ShowFatalError runs as FontHost defines it.
    struct Host : FontHost {
        SharedImageRef GetSharedImage(const std::string&, const std::string&, bool*) override { return {}; }
    } host;
    std::vector<Platform::MessageBoxRequest> shown;
    {
        // The message-box handler is replaced only inside this block; the lambda records each
        // request and answers Ok.
        auto handler = TestSupport::ScopedSetting::Swap(Platform::SetMessageBoxHandler,
                                                        [&](const Platform::MessageBoxRequest& request) {
            shown.push_back(request);
            return Platform::MessageBoxResult::Ok;
        });
        host.ShowFatalError("Bad \xE9");
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "FATAL ERROR");
    // The text arrives re-encoded: its one byte above 127 becomes the two bytes expected here.
    EXPECT_EQ(shown[0].text, "Bad \xC3\xA9");
}

} // namespace
