/*
 * Builds the demo's pictures pixel by pixel in memory, makes an image font through the font
 * generator, and defines six small effects, each a gfxBase that steps itself in UpdateFraction or
 * Update and draws at a fixed place. MakePictures must run before any effect: it stores the
 * Pictures pointer that the effect-image lookup reads and installs the tween time hook, which
 * returns the frame length SetTweenFrame last stored. The New functions shift each effect into its
 * cell, and NewEffect picks one by kind. Effects hold raw image pointers into Pictures, so the
 * Pictures must outlive them.
 */
#include "examples/effects_demo/DemoEffects.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "game/effects/Animator.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/EffectImages.h"
#include "game/effects/FastMath.h"
#include "game/effects/ImageMesh.h"
#include "game/effects/ImageText.h"
#include "game/effects/LightningFigure.h"
#include "game/effects/ModuleTweens.h"
#include "game/effects/RandomFunctions.h"
#include "platform/fonts/SystemFont.h"
#include "tools/fontgen/FontGenerator.h"
#include "tools/fontgen/FontSheetHost.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

using namespace Zorva;

namespace DemoEffects {

namespace {

namespace fs = std::filesystem;

// Written only by SetTweenFrame and read by TweenStep, so every tween advances by the length of
// the most recent frame.
float gTweenSeconds = 0;
double TweenStep()
{
    return gTweenSeconds;
}

// Not owned; set by MakePictures and repointed by each later call.
Pictures* gPictures = nullptr;
// Serves only the two lightning ids; any other id, or a call before MakePictures, gets null.
Image* LookUp(const std::string& id)
{
    if (gPictures == nullptr)
        return nullptr;
    if (id == "IMAGE_GFX_LIGHTNING_LINE")
        return gPictures->mLightningLine.get();
    if (id == "IMAGE_GFX_LIGHTNING_LINE_CENTER")
        return gPictures->mLightningCenter.get();
    return nullptr;
}

// Each channel is clamped to 0..255 and truncated, then packed with alpha in the top byte:
// Pack(255, 300, -5, 12.7) gives 0xFFFF000C.
uint32_t Pack(float a, float r, float g, float b)
{
    const auto byte = [](float v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::unique_ptr<DDImage> FromPixels(const std::vector<uint32_t>& pixels, int width, int height)
{
    // Pixels are row-major, width times height; no application is passed to the image.
    auto image = std::make_unique<DDImage>(nullptr);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// Pixels outside the shape stay 0, transparent black.
std::unique_ptr<DDImage> MakeGem(int size)
{
    std::vector<uint32_t> pixels(size_t(size * size), 0);
    const float c = float(size - 1) * 0.5f, r = float(size) * 0.42f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            // An eight-sided gem, lit from the top left.
            const float d = std::max(std::abs(dx) + std::abs(dy) * 0.45f, std::abs(dy) + std::abs(dx) * 0.45f);
            if (d > r)
                continue;
            // Light is above 1 toward the top left and below 1 toward the bottom right; the rim
            // factor darkens the outermost 3 pixels.
            const float light = 1.0f - (dx + dy) / (2.5f * r);
            const float rim = d > r - 3 ? 0.6f : 1.0f;
            pixels[size_t(y * size + x)] = Pack(255, 60 * light * rim + 20, 200 * light * rim + 30, 120 * light * rim + 40);
        }
    }
    return FromPixels(pixels, size, size);
}

std::unique_ptr<DDImage> MakeLandscape(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The hill edge sits at 60% of the height and waves 10 pixels up and down; the hill is
            // checkered in 10-pixel squares, and the sky grows lighter row by row.
            const bool hill = float(y) > float(height) * 0.6f + 10 * std::sin(float(x) * 0.08f);
            const bool stripe = ((x / 10 + y / 10) & 1) != 0;
            pixels[size_t(y * width + x)] = hill ? Pack(255, 60, 150 + (stripe ? 30 : 0), 60)
                                                 : Pack(255, 90 + y, 140 + y, 230);
        }
    }
    // A sun.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x - 100) * (x - 100) + (y - 25) * (y - 25) < 196)
                pixels[size_t(y * width + x)] = Pack(255, 255, 220, 80);
    return FromPixels(pixels, width, height);
}

std::unique_ptr<DDImage> MakeSpinner(int cel, int cels)
{
    // Cels lie side by side in one row: cel k starts at column k times cel.
    std::vector<uint32_t> pixels(size_t(cel * cels * cel), 0);
    for (int k = 0; k < cels; ++k) {
        // Turns span half a circle, since a bar looks the same after a half turn. With 8 cels, cel
        // 3 is turned 67.5 degrees and, at cel 40, starts at column 120.
        const float angle = 3.14159265f * float(k) / float(cels);
        const float ux = std::cos(angle), uy = std::sin(angle);
        for (int y = 0; y < cel; ++y) {
            for (int x = 0; x < cel; ++x) {
                const float dx = float(x) - float(cel) * 0.5f, dy = float(y) - float(cel) * 0.5f;
                const float along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
                if (std::abs(along) < float(cel) * 0.45f && std::abs(across) < 4)
                    pixels[size_t(y * cel * cels + k * cel + x)] = Pack(255, 250, 160 + 10 * float(k), 40);
                else if (dx * dx + dy * dy < 36)
                    pixels[size_t(y * cel * cels + k * cel + x)] = Pack(255, 120, 60, 20);
            }
        }
    }
    auto image = FromPixels(pixels, cel * cels, cel);
    // Setting both cel fields to the strip's count lets an animator step through every cel in this
    // single row.
    image->mCelCols = cels;
    image->mCelCount = cels;
    return image;
}

// A soft ellipse of light, for the lightning's strokes.
std::unique_ptr<DDImage> MakeGlow(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // dx and dy run from -1 to 1 across pixel centres, so the ellipse fills the image
            // whatever its proportions.
            const float dx = (float(x) + 0.5f) / float(width) * 2 - 1, dy = (float(y) + 0.5f) / float(height) * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls as the square of the distance to the edge and is 0 at the ellipse and
            // beyond.
            const float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            pixels[size_t(y * width + x)] = Pack(255 * a, 200 + 55 * a, 220 + 35 * a, 255);
        }
    }
    return FromPixels(pixels, width, height);
}

// Returns null when the system face is missing, generation or writing fails, or the loaded font
// reports itself uninitialized.
std::unique_ptr<ImageFont> MakeFont(FontGen::FontSheetHost& host)
{
    auto face = Platform::SystemFont::Create("DejaVu Sans", 16, true, false, false);
    if (!face)
        return nullptr;
    FontGen::FontGenOptions options;
    options.mFontFile = face->FilePath();
    options.mPixelSize = 26;
    options.mName = "Swirl";
    options.mOutlineWidth = 2;
    FontGen::GeneratedFont generated;
    std::string error;
    std::error_code ignored;
    // A random folder name keeps separate runs from sharing files; errors while creating or
    // removing it go to an error code instead of throwing.
    const fs::path folder = fs::temp_directory_path() / ("effects_demo-" + std::to_string(std::random_device()()));
    fs::create_directories(folder, ignored);
    std::unique_ptr<ImageFont> font;
    if (FontGen::GenerateFont(options, generated, error) && FontGen::WriteFont(generated, folder.string(), error)) {
        font = std::make_unique<ImageFont>(&host, (folder / generated.mDescriptorFileName).string());
        if (!font->mFontData->mInitialized)
            font.reset();
    }
    // The folder is removed on every path once loading has been tried.
    fs::remove_all(folder, ignored);
    return font;
}

// ---- The effects ----

class Wobble : public gfxBase {
public:
    Wobble(Image* image, float x, float y) : mMesh(9, 7), mX(x), mY(y)
    {
        mMesh.SetImage(image);
        mMesh.FitToImage();
    }
    // Returning 0 rather than kFinished keeps the effect in its list.
    int Update() override { return 0; }
    void UpdateFraction(float frames) override
    {
        // Each vertex follows a sine over its row and a cosine over its column, so rows sway
        // together by 4 pixels and columns bob together by 3.
        mPhase += frames * 0.05f;
        for (int row = 0; row < mMesh.mRows; ++row)
            for (int column = 0; column < mMesh.mColumns; ++column)
                mMesh.SetVertexPos(column, row, 4 * FastSin(mPhase + float(row) * 0.9f),
                                   3 * FastCos(mPhase * 1.3f + float(column) * 0.7f), 0);
    }
    void Draw(Graphics* g) override { mMesh.DrawAt(g, int(mX), int(mY)); }

private:
    DistortionMesh mMesh;
    float mX, mY;
    float mPhase = 0;
};

// Shards fly outward, turn and fade over a second and a half, then gather again.
class ShatterMesh : public ImageMesh {
public:
    float mTime = 0; // seconds since the burst
    ShatterMesh(Image* image) : ImageMesh(image, 16, 0.8f) {}
    void GetPieceTransform(int column, int row, float* ox, float* oy, float* scale, float* angle,
                           float* alpha) override
    {
        // For mTime 2.0, t is 1.0: shards spread 16 pixels per index step and sink 20 pixels.
        const float t = mTime < 1.5f ? mTime : 3.0f - mTime; // out and back
        const float cx = float(column) - float(mColumns - 2) * 0.5f, cy = float(row) - float(mRows - 2) * 0.5f;
        const float spread = t * t * 16;
        *ox = cx * spread;
        *oy = cy * spread + t * t * 20;
        *scale = 1.0f - t * 0.3f;
        *angle = t * (float((column * 7 + row * 3) % 5) - 2) * 0.8f;
        *alpha = 1.0f - t * 0.5f;
    }
};

class Shatter : public gfxBase {
public:
    Shatter(Image* image, float x, float y) : mMesh(image), mX(x), mY(y) {}
    int Update() override { return 0; }
    void UpdateFraction(float frames) override
    {
        // At time 3 the out-and-back t is 0 again, so the shards are whole; from 3 to 4 the
        // picture is drawn unbroken.
        mMesh.mTime += frames * 0.01f;
        if (mMesh.mTime >= 4.0f)
            mMesh.mTime = 0; // a second at rest, then the next burst
    }
    void Draw(Graphics* g) override
    {
        g->Translate(int(mX), int(mY));
        if (mMesh.mTime < 3.0f)
            mMesh.DrawPieces(g);
        else
            mMesh.Draw(g);
        // Undoing the shift keeps later drawing in the list where it belongs.
        g->Translate(-int(mX), -int(mY));
    }

private:
    ShatterMesh mMesh;
    float mX, mY;
};

class Lightning : public gfxBase {
public:
    Lightning(Image* gem, float x, float y) : mGem(gem), mFigure(gem, 3), mX(x), mY(y) {}
    int Update() override { return 0; }
    void UpdateFraction(float frames) override { mFigure.Update(frames); }
    void Draw(Graphics* g) override
    {
        // The gem goes first so the arcs are drawn over it.
        g->DrawImage(mGem, int(mX), int(mY));
        mFigure.Draw(g, mX, mY);
    }

private:
    Image* mGem;
    LightningFigure mFigure;
    float mX, mY;
};

class Cels : public gfxBase {
public:
    Cels(Image* strip, float x, float y) : mX(x), mY(y)
    {
        mForward.SetImage(strip);
        mForward.SetAllDelays(6);
        mPingPong.SetImage(strip);
        mPingPong.SetAllDelays(4);
        mPingPong.mPingPong = true;
        mTinted.SetImage(strip);
        mTinted.SetAllDelays(5);
        mTinted.SetRandomOrder(true);
        mTinted.SetColor(80, 160, 255, 255);
    }
    // Cel timing is counted in whole update ticks, not in fractional frames.
    int Update() override
    {
        mForward.Update();
        mPingPong.Update();
        mTinted.Update();
        return 0;
    }
    void Draw(Graphics* g) override
    {
        mForward.Draw(g, int(mX), int(mY));
        // The three copies sit side by side: ping-pong 44 pixels right, 1.5 times larger and 8
        // pixels higher, the shuffled tinted copy 104 pixels right.
        mPingPong.DrawScaled(g, mX + 44, mY - 8, 1.5f);
        mTinted.Draw(g, int(mX) + 104, int(mY));
    }

private:
    Zorva::Animator mForward, mPingPong, mTinted;
    float mX, mY;
};

class SwirlText : public gfxBase {
public:
    SwirlText(ImageFont* font, float x, float y, const std::string& text) : mText(text, font, int(x), int(y)) {}
    int Update() override { return 0; }
    void UpdateFraction(float frames) override { mTime += frames * 0.01f; }
    void Draw(Graphics* g) override
    {
        float pen = float(mText.mX);
        for (int i = 0; i < mText.GlyphCount(); ++i) {
            const ImageTextGlyph& glyph = mText.mGlyphs[size_t(i)];
            // Each letter lags its left neighbour by 0.5 in phase, so the swirl runs along the
            // word; the turn stays within 0.35 radians and the scale between 0.75 and 1.25.
            const float phase = mTime * 3 - float(i) * 0.5f;
            Transform2D transform;
            transform.RotateRad(0.35f * FastSin(phase));
            const float scale = 1.0f + 0.25f * FastSin(phase * 0.7f);
            transform.Scale(scale, scale);
            // Glyphs are placed by the pen position plus half the glyph width, so each turns about
            // its own middle.
            transform.Translate(pen + float(glyph.mRect.mWidth) * 0.5f, float(mText.mY) + 10 * FastCos(phase));
            mText.DrawGlyph(g, i, transform);
            // The pen moves by the character's width, not the turned and scaled glyph, so spacing
            // stays steady.
            pen += float(mText.CharWidth(char(glyph.mChar)));
        }
    }

private:
    ImageText mText;
    float mTime = 0;
};

// A gem sent round a square by four tweens in a row, with a pause after each side.
class TweenSprite : public gfxBase, public baseObject {
public:
    TweenSprite(Image* image, float x, float y) : mImage(image), mLeft(x), mTop(y), mX(x), mY(y) {}
    int Update() override { return 0; }
    void UpdateFraction(float frames) override
    {
        // Refilling whenever the queue has run empty makes the round trip repeat forever: right
        // 90, down 70, left 90, up 70.
        if (ModuleCount() == 0) {
            const float corners[4][2] = {{90, 0}, {90, 70}, {0, 70}, {0, 0}};
            for (const auto& corner : corners) {
                AddModule(new mutValueTo<float>(&mX, mLeft + corner[0], 0.6f));
                AddModule(new mutValueTo<float>(&mY, mTop + corner[1], 0.6f));
                AddModule(new mutDelay(0, true)); // both axes arrive before the pause
                AddModule(new mutDelay(0.2f, false));
            }
        }
        // Stored before the modules run, so TweenStep returns this frame's length.
        SetTweenFrame(frames);
        UpdateModules();
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(255, 255, 255, 60));
        // The 24-pixel offset is half the 48-pixel default gem, so the outline traces the path of
        // the gem's centre.
        g->DrawRect(int(mLeft) + 24, int(mTop) + 24, 90, 70);
        g->DrawImage(mImage, int(mX), int(mY));
    }

private:
    Image* mImage;
    float mLeft, mTop;
    float mX, mY;
};

} // namespace

std::unique_ptr<Pictures> MakePictures(bool brickSize)
{
    auto pictures = std::make_unique<Pictures>();
    // With brickSize the sizes stay near 45 pixels; otherwise the gem is 48 and the big gem 96.
    pictures->mGem = MakeGem(brickSize ? 32 : 48);
    pictures->mBigGem = MakeGem(brickSize ? 45 : 96);
    pictures->mLandscape = brickSize ? MakeLandscape(48, 45) : MakeLandscape(128, 96);
    pictures->mSpinner = MakeSpinner(brickSize ? 24 : 40, 8);
    pictures->mLightningLine = MakeGlow(64, 16);
    pictures->mLightningCenter = MakeGlow(64, 32);
    pictures->mSheetHost = std::make_unique<FontGen::FontSheetHost>();
    pictures->mFont = MakeFont(*pictures->mSheetHost);
    // The lookup reads this pointer, so a newer call redirects lightning images to the newest
    // Pictures.
    gPictures = pictures.get();
    SetEffectImageLookup(&LookUp);
    gModuleTimerHooks.timeStep = &TweenStep;
    SetRandomState(2026);
    return pictures;
}

void SetTweenFrame(float frames)
{
    // frames 1.0 becomes 0.01 seconds.
    gTweenSeconds = frames * 0.01f;
}

gfxBase* NewWobble(Pictures& p, float x, float y)
{
    // Offsets place each effect inside its cell: cell corner (50, 100) puts the wobble at (66,
    // 122).
    return new Wobble(p.mLandscape.get(), x + 16, y + 22);
}

gfxBase* NewShatter(Pictures& p, float x, float y)
{
    return new Shatter(p.mLandscape.get(), x + 16, y + 22);
}

gfxBase* NewLightning(Pictures& p, float x, float y)
{
    return new Lightning(p.mBigGem.get(), x + 32, y + 22);
}

gfxBase* NewCels(Pictures& p, float x, float y)
{
    return new Cels(p.mSpinner.get(), x + 8, y + 50);
}

gfxBase* NewSwirlText(Pictures& p, float x, float y, const std::string& text)
{
    return new SwirlText(p.mFont.get(), x + 10, y + 56, text);
}

gfxBase* NewTweenSprite(Pictures& p, float x, float y)
{
    return new TweenSprite(p.mGem.get(), x + 10, y + 20);
}

gfxBase* NewEffect(Pictures& pictures, int kind, float x, float y)
{
    // Kinds wrap, so 7 gives the shatter; a negative kind leaves a negative remainder and falls to
    // the tween sprite.
    switch (kind % kKinds) {
    case 0:
        return NewWobble(pictures, x, y);
    case 1:
        return NewShatter(pictures, x, y);
    case 2:
        return NewLightning(pictures, x, y);
    case 3:
        return NewCels(pictures, x, y);
    case 4:
        return NewSwirlText(pictures, x, y, "Quenmoor");
    default:
        return NewTweenSprite(pictures, x, y);
    }
}

} // namespace DemoEffects
