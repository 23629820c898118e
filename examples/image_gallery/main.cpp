// Writes a PNG, a JPEG, a GIF, a TGA and a JPEG-2000 picture (the last four with the
// writers the image tests use), packs them into an archive,
// loads them back through the archive layer, draws them with text, lines and boxes into an
// 800 x 600 memory image and saves that as "gallery.png".
//
//     image_gallery [output folder]
//
// Text is drawn with DejaVu Sans through FreeType.

#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "tools/imagefiles/ImageFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

// kTile is the side of every test picture. The centre 63.5 used below is (kTile - 1) / 2.
constexpr int kTile = 128;
// If this file is missing, both fonts are unusable and main exits with 1.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---- Text through FreeType ----

class FreeTypeFont : public Font {
public:
    // If either FreeType call fails, mFace stays null and IsUsable reports false. DrawString then
    // draws nothing.
    FreeTypeFont(const char* path, int pixelSize)
    {
        if (FT_Init_FreeType(&mLibrary) != 0 || FT_New_Face(mLibrary, path, 0, &mFace) != 0) {
            mFace = nullptr;
            return;
        }
        // A width of 0 asks FreeType to use the same value as the height.
        FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(pixelSize));
        // FreeType gives these metrics in 26.6 fixed point, so shifting by 6 gives whole pixels.
        mAscent = int(mFace->size->metrics.ascender >> 6);
        mHeight = int(mFace->size->metrics.height >> 6);
        // Advances are cached for the first 256 character codes. Any code that fails to load gets
        // width 0.
        for (int ch = 0; ch < 256; ++ch)
            mAdvance[ch] = FT_Load_Char(mFace, FT_ULong(ch), FT_LOAD_DEFAULT) == 0 ? int(mFace->glyph->advance.x >> 6) : 0;
    }
    ~FreeTypeFont() override
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
    bool IsUsable() const { return mFace != nullptr; }

    // The uint8_t cast maps bytes above 127 to indices 128 to 255 where char is signed, rather
    // than to negative indices.
    int CharWidth(char ch) override { return mAdvance[uint8_t(ch)]; }
    // The width is the sum of the cached advances, with no kerning.
    int StringWidth(const std::string& text) override
    {
        int width = 0;
        for (char ch : text)
            width += CharWidth(ch);
        return width;
    }
    // Each glyph becomes a small image of the colour with the glyph's coverage as alpha,
    // drawn through the context so its translation and clipping apply.
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        if (!mFace)
            return;
        // The colour's own alpha is removed here and applied per pixel through the glyph coverage.
        const uint32_t rgb = color.ToInt() & 0x00FFFFFF;
        for (char ch : text) {
            // A glyph that fails to render is skipped, but the pen still moves by its cached
            // advance.
            if (FT_Load_Char(mFace, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER) == 0) {
                const FT_Bitmap& bitmap = mFace->glyph->bitmap;
                // Glyphs with an empty bitmap, such as a blank, draw nothing but still advance x.
                if (bitmap.width > 0 && bitmap.rows > 0) {
                    std::vector<uint32_t> pixels(size_t(bitmap.width) * bitmap.rows);
                    for (unsigned row = 0; row < bitmap.rows; ++row)
                        for (unsigned col = 0; col < bitmap.width; ++col) {
                            // Rows are pitch bytes apart, and pitch can exceed the width, so the
                            // source index uses pitch.
                            uint32_t coverage = bitmap.buffer[row * unsigned(bitmap.pitch) + col];
                            // Alpha is coverage scaled by the colour's alpha. For example,
                            // coverage 128 gives alpha 128 with alpha 255, and 45 with alpha 90.
                            pixels[row * bitmap.width + col] = (coverage * uint32_t(color.mAlpha) / 255) << 24 | rgb;
                        }
                    MemoryImage glyph;
                    glyph.SetBits(pixels.data(), int(bitmap.width), int(bitmap.rows), true);
                    // y is the baseline. bitmap_top counts upward from it, so it is subtracted,
                    // while bitmap_left shifts right from the pen.
                    g->DrawImage(&glyph, x + mFace->glyph->bitmap_left, y - mFace->glyph->bitmap_top);
                }
            }
            x += CharWidth(ch);
        }
    }
    // There is no fractional placement: this draws exactly as DrawString does.
    void DrawStringF(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip) override
    {
        DrawString(g, x, y, text, color, clip);
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    // These are whole-pixel advances, indexed by byte value.
    int mAdvance[256] = {};
};

// ---- The five pictures ----

using Pixels = std::vector<uint32_t>;

// Each channel is clamped to 0..1 and rounded to 0..255, packed as ARGB. For example, Argb(1, 1.2,
// 0.5, -0.1) gives 0xFFFF8000.
uint32_t Argb(double a, double r, double g, double b)
{
    auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A soft-edged orb: partial alpha all round.
Pixels Orb()
{
    Pixels p(kTile * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // dx and dy run from about -1 to 1 across the tile.
            double dx = (x - 63.5) / 64, dy = (y - 63.5) / 64;
            double d = std::sqrt(dx * dx + dy * dy);
            double light = std::max(0.0, 1 - std::hypot(dx + 0.35, dy + 0.35));
            // Alpha is (1 - d) * 6, clamped to 0..1. It is full out to d = 5/6 and fades to 0 at d
            // = 1, so d = 0.9 gives 0.6. The highlight is centred up and to the left.
            p[size_t(y * kTile + x)] = Argb(std::clamp((1 - d) * 6, 0.0, 1.0), 0.2 + light, 0.5 + light * 0.5, 0.9);
        }
    return p;
}

// A sunset: smooth colours for the lossy formats.
Pixels Sunset()
{
    Pixels p(kTile * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // t runs from 0 at the top to 1 at the bottom. sun is a Gaussian of width 18 centred
            // at (80, 70).
            double t = y / 127.0;
            double sun = std::exp(-(std::pow((x - 80) / 18.0, 2) + std::pow((y - 70) / 18.0, 2)));
            // Rows 85 and below are sea, with a ripple of plus or minus 0.08 added to each
            // channel.
            bool sea = y > 84;
            double wave = sea ? 0.08 * std::sin(x * 0.4 + y * 0.9) : 0;
            p[size_t(y * kTile + x)] = sea ? Argb(1, 0.15 + wave + sun, 0.2 + wave, 0.45 + wave)
                                           : Argb(1, 0.95, 0.35 + 0.5 * t + sun, 0.3 + 0.2 * (1 - t) + sun * 0.6);
        }
    return p;
}

// Rings of a few palette colours with holes of the transparent colour.
std::vector<uint8_t> RingIndices()
{
    std::vector<uint8_t> indices(kTile * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Holes, index 0, fall on alternate 16-pixel squares beyond radius 52. Elsewhere the
            // index cycles through 1 to 7 in bands 8 pixels wide, so r = 20 gives 3.
            int r = int(std::hypot(x - 63.5, y - 63.5));
            bool hole = ((x / 16) + (y / 16)) % 2 == 0 && r > 52;
            indices[size_t(y * kTile + x)] = uint8_t(hole ? 0 : 1 + (r / 8) % 7);
        }
    return indices;
}

// These eight entries cover indices 0 to 7. Entry 0 is the one made transparent by
// rings.transparent in main.
const std::vector<uint32_t> kRingPalette = {0x000000, 0xE63946, 0xF4A261, 0xE9C46A, 0x2A9D8F, 0x457B9D, 0x1D3557, 0xA8DADC};

// Diagonal stripes with runs of repeated pixels and a fading alpha.
Pixels Stripes()
{
    Pixels p(kTile * kTile);
    const uint32_t colors[] = {0x00FF595E, 0x00FFCA3A, 0x008AC926, 0x001982C4, 0x006A4C93};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Alpha falls from 255 on the top row to 128 on row 127.
            uint32_t alpha = uint32_t(255 - y);
            // (x + y) / 16 picks a diagonal band 16 pixels wide, and the five colours repeat.
            p[size_t(y * kTile + x)] = alpha << 24 | colors[((x + y) / 16) % 5];
        }
    return p;
}

// A colour wheel.
Pixels Wheel()
{
    Pixels p(kTile * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // The three cosines are a third of a turn apart, giving hue by angle. d blends from
            // white at the centre to full colour at radius 64 and beyond.
            double angle = std::atan2(y - 63.5, x - 63.5);
            double d = std::min(1.0, std::hypot(x - 63.5, y - 63.5) / 64);
            auto wave = [&](double phase) { return 0.5 + 0.5 * std::cos(angle - phase); };
            p[size_t(y * kTile + x)] =
                Argb(1, 1 - d + d * wave(0), 1 - d + d * wave(2.094), 1 - d + d * wave(4.189));
        }
    return p;
}

// The string's bytes are copied unchanged, for AddFile.
std::vector<uint8_t> AsBytes(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Rows from the bottom, as a Targa file with descriptor 8 stores them.
Pixels BottomUp(const Pixels& pixels)
{
    // The last row comes first in the result, then the rows continue upward.
    Pixels rows;
    for (int y = kTile - 1; y >= 0; --y)
        rows.insert(rows.end(), pixels.begin() + y * kTile, pixels.begin() + (y + 1) * kTile);
    return rows;
}

// ---- The gallery ----

std::unique_ptr<MemoryImage> ToMemoryImage(std::unique_ptr<ImageLib::Image> decoded)
{
    // A failed decode yields null, which main reports as a load failure.
    if (!decoded)
        return nullptr;
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(decoded->GetBits(), decoded->mWidth, decoded->mHeight, true);
    return image;
}

void DrawBackground(Graphics& g)
{
    // Six hundred one-pixel rows blend from (20, 24, 48) at the top to (50, 44, 88) at the bottom.
    for (int y = 0; y < 600; ++y) {
        double t = y / 599.0;
        g.SetColor(int(20 + 30 * t), int(24 + 20 * t), int(48 + 40 * t));
        g.FillRect(0, y, 800, 1);
    }
    // A checkerboard under the pictures shows their transparent parts.
    for (int y = 150; y < 150 + kTile + 24; y += 12)
        for (int x = 30; x < 770; x += 12) {
            // The 12-pixel squares alternate by the parity of (x + y) / 12. They cover y 150 to
            // 302, under the tiles and their labels.
            g.SetColor(((x + y) / 12) % 2 ? Color(70, 74, 96) : Color(50, 54, 76));
            g.FillRect(x, y, 12, 12);
        }
}

} // namespace

int main(int argc, char** argv)
{
    // Without an argument, everything is written to the current directory.
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    // This overload throws if the folder cannot be created.
    std::filesystem::create_directories(folder / "gallery_files");
    const std::string files = (folder / "gallery_files").string();

    // 1. The inputs, written in their formats, then packed into an archive.
    std::vector<uint32_t> orb = Orb();
    // Only the PNG and JPEG-2000 pictures go to disk. They are read back as bytes for the archive,
    // while the other three are built in memory.
    if (!ImageLib::WritePNG(files + "/orb.png", orb.data(), kTile, kTile)
        || !ImageFixtures::WriteJ2K(files + "/wheel.jp2", kTile, kTile, Wheel(), true, 20)) {
        std::fprintf(stderr, "could not write the input pictures\n");
        return 1;
    }
    PakArchiveWriter writer;
    ImageFixtures::GifOptions rings;
    // Index 0 is made transparent, matching the holes produced by RingIndices.
    rings.transparent = 0;
    writer.AddFile("Gallery\\Orb.png", AsBytes(ImageFixtures::ReadFile(files + "/orb.png")), 0);
    writer.AddFile("Gallery\\Sunset.jpg", AsBytes(ImageFixtures::JpegBytes(kTile, kTile, Sunset(), false, 85)), 0);
    writer.AddFile("Gallery\\Rings.gif", AsBytes(ImageFixtures::GifBytes(kTile, kTile, RingIndices(), kRingPalette, rings)), 0);
    writer.AddFile("Gallery\\Stripes.tga", AsBytes(ImageFixtures::TgaBytes(kTile, kTile, BottomUp(Stripes()), 32, true, 8)), 0);
    writer.AddFile("Gallery\\Wheel.jp2", AsBytes(ImageFixtures::ReadFile(files + "/wheel.jp2")), 0);
    const std::string archive = (folder / "gallery.pak").string();
    if (!writer.WriteFile(archive)) {
        std::fprintf(stderr, "could not write %s: %s\n", archive.c_str(), writer.GetErrorText().c_str());
        return 1;
    }
    // Once the archive exists, the loose files are deleted, so the pictures can only come from the
    // archive.
    std::filesystem::remove_all(files);

    // 2. Everything is read back through the archive layer.
    if (!GetPakInterface()->AddPakFile(archive)) {
        std::fprintf(stderr, "could not mount %s\n", archive.c_str());
        return 1;
    }
    // The JPEG-2000 codec is loaded before the entries are decoded, since the wheel needs it.
    ImageLib::LoadJ2KCodec();
    struct Entry {
        const char* name;
        const char* label;
        std::unique_ptr<MemoryImage> image;
    };
    // The order matters below: entry 0 (orb) and entry 3 (stripes) are reused by index.
    Entry entries[] = {{"gallery\\orb", "PNG", nullptr},
                       {"gallery\\sunset", "JPEG", nullptr},
                       {"gallery\\rings", "GIF", nullptr},
                       {"gallery\\stripes", "TGA", nullptr},
                       {"gallery\\wheel", "JPEG-2000", nullptr}};
    for (Entry& entry : entries) {
        // A single picture that cannot be loaded ends the program with 1.
        entry.image = ToMemoryImage(ImageLib::LoadImageFile(entry.name, true));
        if (!entry.image) {
            std::fprintf(stderr, "could not load %s from the archive\n", entry.name);
            return 1;
        }
    }

    // 3. The picture.
    FreeTypeFont title(kFontPath, 30);
    FreeTypeFont body(kFontPath, 15);
    if (!title.IsUsable() || !body.IsUsable()) {
        std::fprintf(stderr, "could not open the font %s\n", kFontPath);
        return 1;
    }
    MemoryImage screen;
    screen.Create(800, 600);
    Graphics g(&screen);
    DrawBackground(g);
    screen.CommitBits();

    g.SetFont(&title);
    g.SetColor(Color::White);
    g.DrawMarkupString("Five ^FFD166^image formats^oldclr^ from one ^06D6A0^archive", 0, 62, 800, 0);
    g.SetFont(&body);
    g.SetColor(180, 190, 220);
    g.DrawMarkupString("loaded through the archive layer, drawn in software, written with WritePNG", 0, 96, 800, 0);

    // left = (800 - 4 * 148 - 128) / 2 = 40. The tiles start at 40, 188, 336, 484 and 632, and the
    // last ends at 760.
    const int step = 148;
    const int left = (800 - 4 * step - kTile) / 2;
    for (int i = 0; i < 5; ++i) {
        const int x = left + i * step;
        g.DrawImage(entries[i].image.get(), x, 160);
        g.SetColor(255, 255, 255, 90);
        // A faint frame sits one pixel outside each tile.
        g.DrawRect(x - 1, 159, kTile + 1, kTile + 1);
        g.SetColor(Color::White);
        g.DrawMarkupString(entries[i].label, x, 160 + kTile + 24, kTile, 0);
    }

    // A tinted and an additive copy of the orb, and a nine-part box.
    g.SetColorizeImages(true);
    g.SetColor(255, 140, 60, 200);
    g.DrawImage(entries[0].image.get(), 60, 360);
    g.SetColorizeImages(false);
    // Draw mode 1 applies only to the second orb copy. Mode 0 is restored before the box is drawn.
    g.SetDrawMode(1);
    g.DrawImage(entries[0].image.get(), 120, 400);
    g.SetDrawMode(0);
    // The dark panel is inset 16 pixels on each side of the box: 300 + 16 = 316, 460 - 32 = 428
    // and 200 - 32 = 168.
    g.DrawImageBox(Rect(300, 350, 460, 200), entries[3].image.get());
    g.SetColor(10, 12, 30, 200);
    g.FillRect(316, 366, 428, 168);

    g.SetColor(230, 235, 255);
    const std::string text = "Text is laid out with word wrapping inside this box: lines break at blanks, "
                             "at newlines and at the bar character.|Colour markers switch to ^FF6B6B^red^oldclr^, "
                             "^4ECDC4^teal^oldclr^ or ^FFE66D^yellow^oldclr^ in the middle of a line, and the "
                             "colour comes back after each marker.";
    // The returned height places a rule 6 pixels below the wrapped text.
    int height = g.DrawStringWrapped(Rect(330, 376, 400, 150), text, 19, -1);
    g.SetColor(120, 130, 170);
    g.DrawLine(330, 376 + height + 6, 730, 376 + height + 6);

    // Lines: plain and anti-aliased fans.
    for (int i = 0; i <= 8; ++i) {
        g.SetColor(255, 200 - i * 15, 80 + i * 20);
        g.DrawLine(30, 590, 30 + i * 28, 450 + i * 4);
        // These lines are drawn on the image itself rather than through g.
        screen.DrawLineAA(250.5, 590.5, 250.5 - i * 6, 470.25 + i * 3.5, Color(120 + i * 15, 220, 255), 0);
    }

    const std::string output = (folder / "gallery.png").string();
    // The finished 800 x 600 picture overwrites any earlier gallery.png in the folder.
    if (!ImageLib::WritePNG(output, screen.GetBits(), screen.mWidth, screen.mHeight)) {
        std::fprintf(stderr, "could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("wrote %s\n", output.c_str());
    return 0;
}
