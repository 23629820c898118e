// resources_demo: writes a few pictures, an image font (made from DejaVu Sans with fontgen's
// generator) and a resource manifest naming them, packs everything into an archive, reads
// the manifest from the archive, loads its groups one resource at a time with the resource
// manager and draws every image and a line of text in each of its fonts into a picture.
//
//   resources_demo [picture.png]     (resources_demo.png when no name is given)

#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "platform/fonts/SystemFont.h"
#include "tools/fontgen/FontGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace Zorva;

namespace {

// The two groups, Pictures and Fonts, are loaded by main in that order; each SetDefaults gives its
// entries a folder and an id prefix, so main fetches the entry with id SPARK as IMAGE_SPARK, and
// the orb, which has no id, as IMAGE_orb.
const char* const kManifest = R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Pictures">
    <SetDefaults path="images" idprefix="IMAGE_"/>
    <Image path="orb.png"/>
    <Image id="SPARK" path="spark.png" rows="2" cols="2" alphagrid="spark_grid.png" anim="loop" framedelay="8"/>
    <Image id="CARD" path="card.png" alphaimage="card_mask.png"/>
    <Image id="HALO" path="halo.png" alphacolor="FFC040"/>
  </Resources>
  <Resources id="Fonts">
    <SetDefaults path="fonts" idprefix="FONT_"/>
    <Font id="TITLE" path="Title.txt"/>
    <Font id="TITLE_COPY" path="!ref:FONT_TITLE"/>
    <Font id="BODY" path="!sys:Arial" size="13"/>
    <Font id="BOLD" path="!sys:Tahoma" size="15" bold="" shadow=""/>
    <Font id="MONO" path="!sys:Courier New" size="12" italic="" underline=""/>
  </Resources>
</ResourceManifest>
)";

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    // A file that cannot be opened streams nothing, so the result is an empty vector rather than
    // an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Packs 0xAARRGGBB with each component clamped to 0..1 and rounded to 0..255, e.g. Rgb(1, 0.3,
// 0.3) gives red 255, green and blue lround(76.5) = 77, alpha 255.
uint32_t Rgb(double r, double g, double b, double a = 1.0)
{
    auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// A shaded ball with a soft edge.
std::vector<uint32_t> Orb(int size)
{
    std::vector<uint32_t> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres are mapped to -1..1, so d is 0 at the middle and 1 at the edge's
            // midpoints.
            const double dx = (x + 0.5) / size * 2 - 1;
            const double dy = (y + 0.5) / size * 2 - 1;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The highlight is brightest at (-0.35, -0.35), toward the upper left, and fades to
            // nothing one unit away from it, brightening red and green.
            const double light = std::max(0.0, 1.0 - std::hypot(dx + 0.35, dy + 0.35));
            // Alpha (1 - d) * 12 keeps the ball opaque until d is about 0.917 and then fades it to
            // 0 at the edge, e.g. d = 0.95 gives 0.6.
            pixels[size_t(y * size + x)] = Rgb(0.2 + light, 0.35 + light * 0.6, 0.8, std::clamp((1 - d) * 12, 0.0, 1.0));
        }
    return pixels;
}

// Four cels of one colour each; the shared alpha grid gives each cel a star shape.
std::vector<uint32_t> SparkSheet(int cel)
{
    // The sheet is 2 cels by 2 cels; index (y / cel) * 2 + x / cel puts red top left, green top
    // right, blue bottom left and yellow bottom right.
    const uint32_t colors[4] = {Rgb(1, 0.3, 0.3), Rgb(0.3, 1, 0.4), Rgb(0.4, 0.5, 1), Rgb(1, 0.9, 0.2)};
    std::vector<uint32_t> pixels(size_t(4 * cel * cel));
    for (int y = 0; y < 2 * cel; ++y)
        for (int x = 0; x < 2 * cel; ++x)
            pixels[size_t(y * 2 * cel + x)] = colors[(y / cel) * 2 + x / cel];
    return pixels;
}

// A single cel-sized picture: the manifest's alphagrid for the SPARK sheet, so every cel gets the
// same shape.
std::vector<uint32_t> StarGrid(int cel)
{
    std::vector<uint32_t> pixels(size_t(cel * cel));
    for (int y = 0; y < cel; ++y)
        for (int x = 0; x < cel; ++x) {
            const double dx = (x + 0.5) / cel * 2 - 1;
            const double dy = (y + 0.5) / cel * 2 - 1;
            const double angle = std::atan2(dy, dx);
            // |cos(2.5 angle)| peaks five times a turn, so the outline has five points with a
            // radius between 0.45 and 0.9.
            const double radius = 0.45 + 0.45 * std::pow(std::abs(std::cos(2.5 * angle)), 3);
            // The factor 8 softens the outline over one eighth of a unit.
            const double alpha = std::clamp((radius - std::hypot(dx, dy)) * 8, 0.0, 1.0);
            pixels[size_t(y * cel + x)] = 0xFF000000u | uint32_t(std::lround(alpha * 255)); // the blue channel
        }
    return pixels;
}

// A striped card whose rounded shape comes from a separate mask picture.
std::vector<uint32_t> Card(int w, int h, bool mask)
{
    std::vector<uint32_t> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (mask) {
                // rx and ry are how far a pixel lies inside a 12-pixel corner zone; both are 0
                // away from the corners, so alpha clamps to 1 there, while the corner pixel (0, 0)
                // gives 12.5 - 16.97, clamped to 0.
                const double rx = std::max({12.0 - x, x - (w - 13.0), 0.0});
                const double ry = std::max({12.0 - y, y - (h - 13.0), 0.0});
                const double alpha = std::clamp(12.5 - std::hypot(rx, ry), 0.0, 1.0);
                // The mask is at most 230 of 255 opaque, so the card stays a little translucent.
                pixels[size_t(y * w + x)] = 0xFF000000u | uint32_t(std::lround(alpha * 230));
            } else {
                // Stripes run diagonally, each 10 steps of x + y wide.
                const bool stripe = ((x + y) / 10) % 2 == 0;
                pixels[size_t(y * w + x)] = stripe ? Rgb(0.95, 0.55, 0.25) : Rgb(0.98, 0.8, 0.45);
            }
        }
    return pixels;
}

// A ring as an alpha picture alone: the manifest's alpha colour paints it.
std::vector<uint32_t> Halo(int size)
{
    std::vector<uint32_t> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1);
            // The ring is centred at d = 0.7 and falls off by 6 per unit, so it is visible for d
            // from about 0.53 to 0.87.
            const double alpha = std::clamp(1 - std::abs(d - 0.7) * 6, 0.0, 1.0);
            pixels[size_t(y * size + x)] = 0xFF000000u | uint32_t(std::lround(alpha * 255));
        }
    return pixels;
}

bool WriteInputs(const fs::path& data, std::string& error)
{
    // Folder errors are ignored here; they show up as failed writes below.
    std::error_code ignored;
    fs::create_directories(data / "images", ignored);
    fs::create_directories(data / "fonts", ignored);
    fs::create_directories(data / "properties", ignored);
    const std::string images = (data / "images").string();
    // The && chain stops at the first picture that cannot be written.
    const bool pictures = ImageLib::WritePNG(images + "/orb.png", Orb(96).data(), 96, 96) &&
                          ImageLib::WritePNG(images + "/spark.png", SparkSheet(48).data(), 96, 96) &&
                          ImageLib::WritePNG(images + "/spark_grid.png", StarGrid(48).data(), 48, 48) &&
                          ImageLib::WritePNG(images + "/card.png", Card(120, 80, false).data(), 120, 80) &&
                          ImageLib::WritePNG(images + "/card_mask.png", Card(120, 80, true).data(), 120, 80) &&
                          ImageLib::WritePNG(images + "/_halo.png", Halo(96).data(), 96, 96);
    if (!pictures) {
        error = "cannot write the pictures";
        return false;
    }
    std::ofstream(data / "properties" / "resources.xml", std::ios::binary) << kManifest;

    // The opened face is used only for its file path, which the font generator reads.
    auto face = Platform::SystemFont::Create("DejaVu Sans", 16, false, false, false);
    if (!face) {
        error = "no system font can be opened";
        return false;
    }
    FontGen::FontGenOptions options;
    options.mFontFile = face->FilePath();
    options.mPixelSize = 26;
    options.mName = "Title";
    options.mOutlineWidth = 2;
    options.mShadow = true;
    options.mShadowBlur = 1;
    FontGen::GeneratedFont generated;
    // The generated font is written into the fonts folder, where the manifest's TITLE entry looks
    // for Title.txt.
    return FontGen::GenerateFont(options, generated, error) &&
           FontGen::WriteFont(generated, (data / "fonts").string(), error);
}

bool PackFolder(const fs::path& data, const fs::path& archive, std::string& error)
{
    PakArchiveWriter writer;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file())
            continue;
        // Entries are named relative to the data folder with backslashes, the form main uses when
        // it asks for properties\resources.xml.
        std::string name = entry.path().lexically_relative(data).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        writer.AddFile(name, ReadBytes(entry.path()), 0);
    }
    // Errors are reported only from writing the archive; the added files are not checked.
    if (!writer.WriteFile(archive.string())) {
        error = writer.GetErrorText();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code ignored;
    // Absolute: the program works in a folder of its own below.
    const std::string output = fs::absolute(argc > 1 ? argv[1] : "resources_demo.png", ignored).string();
    // A random suffix keeps separate runs from sharing a folder.
    const fs::path folder = fs::temp_directory_path() / ("resources_demo-" + std::to_string(std::random_device()()));
    const fs::path data = folder / "data";
    std::string error;
    // Either step leaves its message in error, and the whole temporary folder is removed before
    // the program exits.
    if (!WriteInputs(data, error) || !PackFolder(data, folder / "demo.pak", error)) {
        std::fprintf(stderr, "resources_demo: %s\n", error.c_str());
        fs::remove_all(folder, ignored);
        return 1;
    }
    // Only the archive is left: the manifest and everything it names come from there.
    fs::remove_all(data, ignored);
    // Changing into the folder lets the relative name demo.pak below find the archive.
    fs::current_path(folder, ignored);
    if (!GetPakInterface()->AddPakFile("demo.pak")) {
        std::fprintf(stderr, "resources_demo: cannot mount the archive\n");
        fs::remove_all(folder, ignored);
        return 1;
    }

    // The result outlives the block below, which destroys the resource manager and its host before
    // the folder is removed.
    bool written = false;
    {
        StandaloneResourceHost host;
        ResourceManager resources(&host);
        if (!resources.ParseResourcesFile("properties\\resources.xml")) {
            std::fprintf(stderr, "resources_demo: %s\n", resources.GetErrorText().c_str());
            fs::remove_all(folder, ignored);
            return 1;
        }
        for (const char* group : {"Pictures", "Fonts"}) {
            // The count is taken before loading so each step can print done/total.
            const int total = resources.CountGroupResources(group);
            int done = 0;
            resources.StartLoadResources(group);
            // Each call loads one resource; the loop ends when the group is done or loading stops,
            // and HadError tells which.
            while (resources.LoadNextResource())
                std::printf("resources_demo: %s %d/%d\n", group, ++done, total);
            if (resources.HadError()) {
                std::fprintf(stderr, "resources_demo: %s\n", resources.GetErrorText().c_str());
                fs::remove_all(folder, ignored);
                return 1;
            }
        }

        MemoryImage picture;
        // A 760x470 canvas; vertical lines every 20 pixels cover its top 190 rows, behind the
        // images.
        picture.Create(760, 470);
        Graphics g(&picture);
        g.SetColor(Color(34, 40, 58));
        g.FillRect(0, 0, 760, 470);
        g.SetColor(Color(48, 56, 80));
        for (int x = 0; x < 760; x += 20)
            g.DrawLine(x, 0, x, 190);

        // The images: the ball, the four cels of the sheet, the card and the halo.
        const SharedImageRef orb = resources.GetImageOrThrow("IMAGE_orb");
        const SharedImageRef spark = resources.GetImageOrThrow("IMAGE_SPARK");
        const SharedImageRef card = resources.GetImageOrThrow("IMAGE_CARD");
        const SharedImageRef halo = resources.GetImageOrThrow("IMAGE_HALO");
        g.DrawImage(orb.GetImage(), 20, 40);
        // Cels are drawn 56 pixels apart, starting at x 140.
        for (int cel = 0; cel < spark.GetImage()->mCelCount; ++cel)
            g.DrawImageCel(spark.GetImage(), 140 + cel * 56, 64, cel);
        g.DrawImage(card.GetImage(), 380, 48);
        g.DrawImage(halo.GetImage(), 520, 40);
        // The second halo is drawn over a second orb at the same spot, so the ring is seen laid
        // over the ball.
        g.DrawImage(orb.GetImage(), 630, 40);
        g.DrawImage(halo.GetImage(), 630, 40);

        // A line in each font.
        const char* const fonts[] = {"FONT_TITLE", "FONT_TITLE_COPY", "FONT_BODY", "FONT_BOLD", "FONT_MONO"};
        const Color colors[] = {Color(250, 200, 60), Color(120, 200, 255), Color(230, 230, 230),
                                Color(255, 255, 255), Color(150, 240, 150)};
        // Five lines, 46 pixels apart, from y 240 to 424, stay inside the 470-pixel canvas.
        int y = 240;
        for (int i = 0; i < 5; ++i) {
            Font* font = resources.GetFontOrThrow(fonts[i]);
            g.SetFont(font);
            g.SetColor(colors[i]);
            g.DrawString(std::string(fonts[i]) + ": The quick brown fox jumps", 20, y);
            y += 46;
        }
        // Unsetting the font leaves g holding no pointer to a font that the manager frees at the
        // end of this block.
        g.SetFont(nullptr);
        written = ImageLib::WritePNG(output, picture.GetBits(), picture.mWidth, picture.mHeight);
    }
    // The folder, archive included, is removed whether or not the picture was written.
    fs::remove_all(folder, ignored);
    if (!written) {
        std::fprintf(stderr, "resources_demo: cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("resources_demo: wrote %s\n", output.c_str());
    return 0;
}
