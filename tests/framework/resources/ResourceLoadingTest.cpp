/*
 * Drives the resource manager end to end against a mounted in-memory archive built from generated
 * PNG, JPEG, WAV and font-descriptor bytes. Each test parses an XML manifest into records, then
 * loads groups either whole with LoadResources or step by step with StartLoadResources followed by
 * repeated LoadNextResource. Lookups go through FindImage, FindFont and FindSoundId, which return
 * null or -1 when nothing is found, or through the Get...OrThrow calls, which throw and set the
 * error text. The StandaloneResourceHost sits between the manager and the sound manager and counts
 * file loads and shared images. Tests also cover failure, deletion, sharing, sound id exhaustion
 * and a concurrent loader.
 */
#include "framework/audio/DSoundManager.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "tests/framework/resources/ResourceTestSupport.h"
#include "tools/imagefiles/ImageFixtures.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace Zorva;
using namespace ResourceTesting;
using ImageFixtures::PngOfPixels;

namespace {

using ImageRes = ResourceManager::ImageRes;
using SoundRes = ResourceManager::SoundRes;
using FontRes = ResourceManager::FontRes;
using Files = std::map<std::string, std::string>;

// Builds a row-major pixel buffer of width * height copies of one colour; the size is multiplied
// as size_t so large sizes do not overflow int.
std::vector<uint32_t> Solid(int width, int height, uint32_t color)
{
    return std::vector<uint32_t>(size_t(width) * size_t(height), color);
}

// A 64 x 64 sheet of four 32 x 32 cels and the 32 x 32 alpha grid shared by the cels:
// the grid's blue channel is x * 8 of the pixel within the cel.
std::vector<uint32_t> GridPixels()
{
    // Every row is the same, so each cel of the sheet gets the same grid: the pixel at x within a
    // cel ends up with alpha (x % 32) * 8, which the sheet check further down recomputes.
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[size_t(y * 32 + x)] = 0xFF000000u | uint32_t(x * 8);
    return pixels;
}

// Three glyphs a, b, c on a white strip of 100 x 20.
const char* const kFontDescriptor = "CreateLayer Main; LayerSetImage Main glyphs.png; LayerSetAscent Main 12;"
                                    "LayerSetHeight Main 16; Define Chars ('a' 'b' 'c');"
                                    "LayerSetImageMap Main Chars ((0 0 8 16) (8 0 10 16) (18 0 6 16));"
                                    "LayerSetCharWidths Main Chars (9 11 7);";

// SetDefaults gives each following record of its group a path directory and an id prefix. Records
// without an id take the prefix plus the file stem, as in IMAGE_red. Paths may lack an extension,
// and the "!program", "!sys:" and "!ref:" paths mark records the manager treats specially.
const char* const kManifest = R"(<?xml version="1.0"?>
<!-- the test game's resources -->
<ResourceManifest>
  <Resources id="General">
    <SetDefaults path="images\" idprefix="IMAGE_"/>
    <Image path="red.png"/>
    <Image id="BLUE" path="blue" nopal="" ddsurface="" a8r8g8b8="" minsubdivide="" a4r4g4b4=""/>
    <Image id="SHEET" path="sheet.png" rows="2" cols="2" alphagrid="sheet_grid.png" anim="PingPong" framedelay="5"/>
    <Image id="MASKED" path="photo.jpg" alphaimage="photo_mask.png" nobits="" custom="kept" variant="v1"/>
    <Image id="GLOW" path="glow.png" alphacolor="FF0000"/>
    <Image id="SCREEN" path="!program"/>
  </Resources>
  <Resources id="Fonts">
    <SetDefaults path="fonts" idprefix="FONT_"/>
    <Font id="SYS" path="!sys:Arial" size="12" bold="" shadow=""/>
    <Font id="IMAGE" path="font.txt" tags="outline, big"/>
    <Font id="COPY" path="!ref:FONT_IMAGE"/>
  </Resources>
  <Resources id="Sounds">
    <SetDefaults path="sounds" idprefix="SOUND_"/>
    <Sound path="click" volume="0.5" pan="-300"/>
    <Sound id="BEEP" path="beep"/>
  </Resources>
</ResourceManifest>
)";

// Maps archive paths to file bytes. The keys use forward slashes while the manifest's image
// directory is written with a backslash, and glow has only its underscore-prefixed alpha
// companion, not a glow.png of its own.
std::map<std::string, std::string> FixtureFiles()
{
    // The mask's low byte is twice the pixel index, so pixel 5 gives alpha 10 and the last of the
    // 128 pixels gives 254, the two values the load test reads back.
    std::vector<uint32_t> mask(16 * 8);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = 0xFF000000u | uint32_t(i * 2);
    // The low byte 0x40 of this companion becomes the alpha of the loaded glow picture, and its
    // colour comes from the record's alphacolor, giving 0x40FF0000.
    std::vector<uint32_t> glow = Solid(4, 4, 0xFF000040);
    return {
        {"properties/resources.xml", kManifest},
        {"images/red.png", PngOfPixels(8, 8, Solid(8, 8, 0xFFFF0000))},
        {"images/blue.png", PngOfPixels(6, 4, Solid(6, 4, 0xFF0000FF))},
        {"images/sheet.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF00FF00))},
        {"images/sheet_grid.png", PngOfPixels(32, 32, GridPixels())},
        {"images/photo.jpg", ImageFixtures::JpegBytes(16, 8, Solid(16, 8, 0xFF808080), false)},
        {"images/photo_mask.png", PngOfPixels(16, 8, mask)},
        {"images/_glow.png", PngOfPixels(4, 4, glow)},
        {"fonts/font.txt", kFontDescriptor},
        {"fonts/glyphs.png", PngOfPixels(100, 20, Solid(100, 20, 0xFFFFFFFF))},
        {"sounds/click.wav", TestSupport::Wav16(1, 22050, std::vector<int16_t>(100, 8000))},
        {"sounds/beep.wav", TestSupport::Wav16(2, 44100, std::vector<int16_t>(200, -4000))},
    };
}

// The fixture archive mounted, a real sound manager on a recording output, a host and a
// manager that has read the manifest.
struct LoadedFixture {
    // Members are built in declaration order: the archive is mounted before the manager parses,
    // and the sound manager exists before the host is given its address.
    MountedArchive archive{FixtureFiles()};
    ScopedFakeAudio audio;
    DSoundManager sounds{SoundWindow(), false};
    StandaloneResourceHost host{&sounds};
    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>(&host);

    // Parsing only builds records, so every test starts with nothing loaded; a parse failure is
    // reported with the manager's error text but does not stop the test.
    LoadedFixture() { EXPECT_TRUE(manager->ParseResourcesFile("properties\\resources.xml")) << manager->GetErrorText(); }
    // Destroys the manager first, while the host and sound manager it loaded through still exist.
    ~LoadedFixture() { manager.reset(); }

    // Casts the untyped record to the type the caller names without checking; the three wrappers
    // below pair each record type with its ResType.
    template <class T> T* Res(ResourceManager::ResType type, const std::string& id)
    {
        return static_cast<T*>(manager->GetResource(type, id));
    }
    ImageRes* Image(const std::string& id) { return Res<ImageRes>(ResourceManager::ResType_Image, id); }
    SoundRes* Sound(const std::string& id) { return Res<SoundRes>(ResourceManager::ResType_Sound, id); }
    FontRes* FontRecord(const std::string& id) { return Res<FontRes>(ResourceManager::ResType_Font, id); }
};

// prefix + the number (built by appending, which keeps the optimiser's overlap warning quiet).
std::string Numbered(const char* prefix, int i)
{
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

// Collects the ids of a group's records in list order, so group order can be compared as a plain
// vector.
std::vector<std::string> Ids(const ResourceManager::ResList& list)
{
    std::vector<std::string> ids;
    for (const ResourceManager::BaseRes* res : list)
        ids.push_back(res->mId);
    return ids;
}

} // namespace

// Checks only what parsing stores in the records, before any file is read.
TEST(ResourceLoadingTest, ManifestRecordsCarryTheirOptions)
{
    LoadedFixture f;
    ImageRes* red = f.Image("IMAGE_red");
    ASSERT_NE(red, nullptr);
    // The default directory "images\" is turned into "images/" and joined to the path, and the
    // file extension is kept as written.
    EXPECT_EQ(red->mPath, "images/red.png");
    EXPECT_EQ(red->mResGroup, "General");
    EXPECT_TRUE(red->mPalletize);
    // Flags absent from the manifest are off, except palettizing, which is on unless nopal is
    // given.
    EXPECT_FALSE(red->mDDSurface || red->mPurgeBits || red->mA4R4G4B4 || red->mA8R8G8B8 || red->mMinimizeSubdivide);
    EXPECT_EQ(red->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(red->mNumCels, 1);
    EXPECT_EQ(red->mAnimInfo.mType, AnimType_None);

    ImageRes* blue = f.Image("IMAGE_BLUE");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->mPath, "images/blue");
    EXPECT_FALSE(blue->mPalletize);
    EXPECT_TRUE(blue->mDDSurface && blue->mA8R8G8B8 && blue->mMinimizeSubdivide && blue->mA4R4G4B4);

    ImageRes* sheet = f.Image("IMAGE_SHEET");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->mRows, 2);
    EXPECT_EQ(sheet->mCols, 2);
    EXPECT_EQ(sheet->mNumCels, 4);
    EXPECT_EQ(sheet->mAlphaGridImage, "images/sheet_grid.png");
    EXPECT_EQ(sheet->mAnimInfo.mType, AnimType_PingPong);
    EXPECT_EQ(sheet->mAnimInfo.mFrameDelay, 5);
    // PingPong runs the four cels forward and back without repeating the ends, giving six frames:
    // 0 1 2 3 2 1.
    EXPECT_EQ(sheet->mAnimInfo.mFrameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    // Total time is frames times frame delay: 6 * 5 = 30.
    EXPECT_EQ(sheet->mAnimInfo.mTotalTime, 30);

    ImageRes* masked = f.Image("IMAGE_MASKED");
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->mAlphaImage, "images/photo_mask.png");
    EXPECT_TRUE(masked->mPurgeBits);
    EXPECT_EQ(masked->mVariant, "v1");
    EXPECT_EQ(masked->mXMLAttributes.at("custom"), "kept");
    // The map keeps every attribute of the element, including id and path: id, path, alphaimage,
    // nobits, custom and variant make six.
    EXPECT_EQ(masked->mXMLAttributes.size(), 6u);

    EXPECT_EQ(f.Image("IMAGE_GLOW")->mAlphaColor, 0xFF0000u);
    EXPECT_TRUE(f.Image("IMAGE_SCREEN")->mFromProgram);
    EXPECT_EQ(f.Image("IMAGE_SCREEN")->mPath, "!program");

    FontRes* sys = f.FontRecord("FONT_SYS");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mSysFont);
    // The "!sys:" prefix is removed from the path and marks the record as a system font.
    EXPECT_EQ(sys->mPath, "Arial");
    EXPECT_EQ(sys->mSize, 12);
    EXPECT_TRUE(sys->mBold && sys->mShadow);
    EXPECT_FALSE(sys->mItalic || sys->mUnderline);
    FontRes* imageFont = f.FontRecord("FONT_IMAGE");
    ASSERT_NE(imageFont, nullptr);
    EXPECT_EQ(imageFont->mPath, "fonts/font.txt");
    EXPECT_EQ(imageFont->mTags, "outline, big");
    EXPECT_FALSE(imageFont->mSysFont);
    // A reference keeps its full "!ref:" path in the record; it is resolved only when loaded.
    EXPECT_EQ(f.FontRecord("FONT_COPY")->mPath, "!ref:FONT_IMAGE");

    SoundRes* click = f.Sound("SOUND_click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->mPath, "sounds/click");
    EXPECT_DOUBLE_EQ(click->mVolume, 0.5);
    EXPECT_EQ(click->mPanning, -300);
    // No sound id is given out before loading, so the record holds -1.
    EXPECT_EQ(click->mSoundId, -1);
    // An unset volume is stored as -1, and an unset pan as 0.
    EXPECT_DOUBLE_EQ(f.Sound("SOUND_BEEP")->mVolume, -1.0);
    EXPECT_EQ(f.Sound("SOUND_BEEP")->mPanning, 0);

    // Groups in manifest order, found in any letter case; the program's image is in its
    // group but not counted.
    EXPECT_EQ(Ids(f.manager->GetGroupList("general")),
              (std::vector<std::string>{"IMAGE_red", "IMAGE_BLUE", "IMAGE_SHEET", "IMAGE_MASKED", "IMAGE_GLOW",
                                        "IMAGE_SCREEN"}));
    EXPECT_EQ(Ids(f.manager->GetGroupList("FONTS")), (std::vector<std::string>{"FONT_SYS", "FONT_IMAGE", "FONT_COPY"}));
    // General has six records but counts five, because the "!program" image is left out of the
    // count.
    EXPECT_EQ(f.manager->CountGroupResources("General"), 5);
    EXPECT_EQ(f.manager->CountGroupResources("sounds"), 2);
    // An empty group name is expected to count over all groups, here 11.
    EXPECT_EQ(f.manager->CountGroupResources(""), 11);
    // Nothing is loaded by reading a manifest.
    EXPECT_EQ(f.manager->FindImage("IMAGE_red").GetImage(), nullptr);
    // The host's file counter stays at zero, showing that parsing opened no resource file.
    EXPECT_EQ(f.host.GetFilesLoaded(), 0);
}

// Loads all three groups of the shared manifest and checks what each record turned into once
// loaded.
TEST(ResourceLoadingTest, GroupsLoadFromTheArchiveAndAreFoundById)
{
    LoadedFixture f;
    for (const char* group : {"General", "Fonts", "Sounds"})
        ASSERT_TRUE(f.manager->LoadResources(group)) << group << ": " << f.manager->GetErrorText();
    EXPECT_TRUE(f.manager->IsGroupLoaded("general"));

    MemoryImage* red = f.manager->FindImage("IMAGE_red").GetImage();
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->IsPalettized());
    EXPECT_EQ(red->mWidth, 8);
    // The first pixel comes back as it was written, even though the picture was palettized.
    EXPECT_EQ(red->GetBits()[0], 0xFFFF0000u);
    // Ids compare exactly.
    EXPECT_EQ(f.manager->FindImage("image_red").GetImage(), nullptr);

    MemoryImage* blue = f.manager->FindImage("IMAGE_BLUE").GetImage();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->mWidth, 6);
    EXPECT_EQ(blue->mTextureFlags, 1 | 4 | 8);
    EXPECT_FALSE(blue->IsPalettized());

    // The alpha grid repeats in every cel; the sheet knows its cels and animation.
    MemoryImage* sheet = f.manager->FindImage("IMAGE_SHEET").GetImage();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->mCelRows, 2);
    EXPECT_EQ(sheet->mCelCols, 2);
    EXPECT_EQ(sheet->mCelCount, 4);
    ASSERT_NE(sheet->mAnimInfo, nullptr);
    EXPECT_EQ(sheet->mAnimInfo->mFrameMap.size(), 6u);
    const uint32_t* bits = sheet->GetBits();
    // Samples both edges of each cel in both directions; the grid's low byte, (x % 32) * 8,
    // becomes the alpha over the sheet's own colour.
    for (int y : {0, 31, 32, 63})
        for (int x : {0, 5, 31, 32, 37, 63})
            EXPECT_EQ(bits[y * 64 + x], (uint32_t((x % 32) * 8) << 24) | 0x00FF00u) << x << "," << y;

    MemoryImage* masked = f.manager->FindImage("IMAGE_MASKED").GetImage();
    ASSERT_NE(masked, nullptr);
    // The JPEG has no alpha of its own, so the mask supplies it: index 5 gives 5 * 2 = 10, and
    // index 127 gives 254.
    EXPECT_EQ(masked->GetBits()[5] >> 24, 10u);
    EXPECT_EQ(masked->GetBits()[16 * 8 - 1] >> 24, 254u);

    // A picture made from its alpha companion alone takes the record's alpha colour.
    MemoryImage* glow = f.manager->FindImage("IMAGE_GLOW").GetImage();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetBits()[0], 0x40FF0000u);
    // The record's alpha colour is used only for this load; the library's global alpha-only colour
    // is left at its default afterwards.
    EXPECT_EQ(ImageLib::GetAlphaOnlyColor(), ImageLib::kDefaultAlphaOnlyColor);
    // A "!program" record is never loaded from a file, so it stays empty.
    EXPECT_EQ(f.manager->FindImage("IMAGE_SCREEN").GetImage(), nullptr);

    auto* sys = dynamic_cast<SysFont*>(f.manager->FindFont("FONT_SYS"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mDrawShadow);
    EXPECT_GT(sys->mHeight, 0);
    auto* imageFont = dynamic_cast<ImageFont*>(f.manager->FindFont("FONT_IMAGE"));
    ASSERT_NE(imageFont, nullptr);
    // The width comes from LayerSetCharWidths (11), not from b's image-map cel width (10).
    EXPECT_EQ(imageFont->CharWidth('b'), 11);
    // Tags are split at commas, trimmed and upper-cased.
    EXPECT_EQ(imageFont->mTagVector, (std::vector<std::string>{"OUTLINE", "BIG"}));
    auto* copy = dynamic_cast<ImageFont*>(f.manager->FindFont("FONT_COPY"));
    ASSERT_NE(copy, nullptr);
    // The reference builds a font object of its own, and that object points at the same font data
    // as the font it names.
    EXPECT_NE(copy, imageFont);
    EXPECT_EQ(copy->mFontData, imageFont->mFontData);

    const int click = f.manager->FindSoundId("SOUND_click");
    const int beep = f.manager->FindSoundId("SOUND_BEEP");
    // Sound ids are handed out in load order from 0.
    EXPECT_EQ(click, 0);
    EXPECT_EQ(beep, 1);
    EXPECT_EQ(f.sounds.GetLoadedSoundCount(), 2);
    EXPECT_EQ(f.manager->GetSoundOrThrow("SOUND_BEEP"), 1);

    // Loading a loaded group again loads nothing and succeeds.
    const int files = f.host.GetFilesLoaded();
    // Records already loaded are skipped, so a second load opens no file and adds no sound.
    EXPECT_TRUE(f.manager->LoadResources("General"));
    EXPECT_EQ(f.host.GetFilesLoaded(), files);
    EXPECT_EQ(f.sounds.GetLoadedSoundCount(), 2);
}

// The finders return empty results quietly, while the throwing getters set the error text;
// deleting a group frees what it loaded but keeps its records.
TEST(ResourceLoadingTest, MissingIdsThrowWithTheirMessageAndDeletedGroupsAreGone)
{
    LoadedFixture f;
    ASSERT_TRUE(f.manager->LoadResources("General"));
    ASSERT_TRUE(f.manager->LoadResources("Sounds"));
    ASSERT_TRUE(f.manager->LoadResources("Fonts"));

    EXPECT_EQ(f.manager->FindImage("IMAGE_NONE").GetImage(), nullptr);
    EXPECT_EQ(f.manager->FindSoundId("SOUND_NONE"), -1);
    EXPECT_EQ(f.manager->FindFont("FONT_NONE"), nullptr);
    EXPECT_FALSE(f.manager->HadError()); // the finders never record an error

    // Each case pairs a throwing lookup with the exact text expected both in the exception and in
    // the manager's error text.
    const struct {
        std::function<void()> lookup;
        const char* message;
    } cases[] = {
        {[&] { f.manager->GetImageOrThrow("IMAGE_NONE"); }, "Image resource not found: IMAGE_NONE"},
        {[&] { f.manager->GetSoundOrThrow("SOUND_NONE"); }, "Sound resource not found: SOUND_NONE"},
        {[&] { f.manager->GetFontOrThrow("FONT_NONE"); }, "Font resource not found: FONT_NONE"},
    };
    for (const auto& c : cases) {
        f.manager->StartLoadResources("General"); // clears the error kept by the last case
        try {
            c.lookup();
            // Reached only if the lookup returned without throwing.
            ADD_FAILURE() << c.message;
        } catch (const ResourceManagerException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(f.manager->GetErrorText(), c.message);
        }
    }
    // A pending error is the text carried by the next throw.
    EXPECT_THROW(f.manager->GetImageOrThrow("IMAGE_OTHER"), ResourceManagerException);
    EXPECT_EQ(f.manager->GetErrorText(), "Font resource not found: FONT_NONE");

    // Deleting drops the loaded objects (any letter case of the group) and keeps the records.
    EXPECT_EQ(f.sounds.GetLoadedSoundCount(), 2);
    // The group name matches in any letter case here too.
    f.manager->DeleteGroup("SOUNDS");
    EXPECT_EQ(f.sounds.GetLoadedSoundCount(), 0);
    EXPECT_EQ(f.manager->FindSoundId("SOUND_click"), -1);
    f.manager->DeleteGroup("General");
    EXPECT_FALSE(f.manager->IsGroupLoaded("General"));
    EXPECT_EQ(f.manager->FindImage("IMAGE_red").GetImage(), nullptr);
    // Deleting General leaves the Fonts group loaded.
    EXPECT_NE(f.manager->FindFont("FONT_SYS"), nullptr);
    f.manager->StartLoadResources("General");
    EXPECT_THROW(f.manager->GetImageOrThrow("IMAGE_red"), ResourceManagerException);
    EXPECT_EQ(f.manager->GetErrorText(), "Image resource not found: IMAGE_red");
    // The record itself survives deletion, so the group can be loaded again.
    EXPECT_NE(f.Image("IMAGE_red"), nullptr);
    f.host.CleanSharedImages();
    EXPECT_EQ(f.host.GetSharedImageCount(), 1); // the image font's glyph sheet

    // Reloading brings the group back.
    EXPECT_TRUE(f.manager->LoadResources("General"));
    EXPECT_NE(f.manager->FindImage("IMAGE_red").GetImage(), nullptr);
}

// For each group, the number of successful LoadNextResource calls must equal CountGroupResources.
// A cursor that has run out keeps returning false without setting an error.
TEST(ResourceLoadingTest, ProgressCountsExactlyTheGroupAndStopsAtAFailure)
{
    LoadedFixture f;
    const struct {
        const char* group;
        int expected;
    } groups[] = {{"General", 5}, {"Fonts", 3}, {"Sounds", 2}};
    for (const auto& g : groups) {
        EXPECT_EQ(f.manager->CountGroupResources(g.group), g.expected);
        // Starting a group resets the cursor, so each group is counted from its first record.
        f.manager->StartLoadResources(g.group);
        int done = 0;
        while (f.manager->LoadNextResource())
            ++done;
        EXPECT_EQ(done, g.expected) << g.group;
        EXPECT_FALSE(f.manager->HadError()) << f.manager->GetErrorText();
        EXPECT_FALSE(f.manager->LoadNextResource());
    }
    // Nothing was started: nothing to load.
    ResourceManager fresh(&f.host);
    // A manager that never started a group has no cursor to advance.
    EXPECT_FALSE(fresh.LoadNextResource());
    EXPECT_FALSE(fresh.HadError());
}

// A failing record halts its group at that point; records before it stay loaded and other groups
// still load. Alpha-file mismatches are reported with both paths.
TEST(ResourceLoadingTest, AFailingResourceStopsItsGroupAndLeavesTheRestUsable)
{
    MountedArchive archive(Files{
        {"m.xml", "<ResourceManifest><Resources id=\"G\">"
                  "<Image path=\"a.png\"/><Image path=\"missing.png\"/><Image path=\"c.png\"/>"
                  "<Image path=\"wide.png\" alphaimage=\"narrow.png\"/>"
                  "<Image path=\"sheet.png\" rows=\"2\" cols=\"2\" alphagrid=\"full.png\"/>"
                  "</Resources>"
                  "<Resources id=\"Late\"><Font path=\"!ref:FONT_LATER\"/></Resources>"
                  "<Resources id=\"Later\"><Font id=\"FONT_LATER\" path=\"!sys:Tahoma\" size=\"9\"/></Resources>"
                  "<Resources id=\"Broken\"><Font path=\"broken.txt\"/><Sound path=\"nothing\"/></Resources>"
                  "</ResourceManifest>"},
        {"a.png", PngOfPixels(2, 2, Solid(2, 2, 0xFF102030))},
        {"c.png", PngOfPixels(2, 2, Solid(2, 2, 0xFF102030))},
        {"wide.png", PngOfPixels(4, 2, Solid(4, 2, 0xFF102030))},
        {"narrow.png", PngOfPixels(2, 2, Solid(2, 2, 0xFF102030))},
        {"sheet.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF102030))},
        {"full.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF102030))},
        {"broken.txt", "CreateLayer ("},
    });
    RecordingSoundManager sounds;
    StandaloneResourceHost host(&sounds);
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml")) << manager.GetErrorText();

    manager.StartLoadResources("G");
    // a.png loads, then missing.png fails, and c is never reached.
    EXPECT_TRUE(manager.LoadNextResource());
    EXPECT_FALSE(manager.LoadNextResource());
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: missing.png");
    EXPECT_FALSE(manager.LoadNextResource()); // the error holds the group
    EXPECT_EQ(manager.FindImage("c").GetImage(), nullptr);
    EXPECT_NE(manager.FindImage("a").GetImage(), nullptr);

    // The whole group, again: the loaded one is skipped, the same one fails.
    EXPECT_FALSE(manager.LoadResources("G"));
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: missing.png");
    EXPECT_FALSE(manager.IsGroupLoaded("G"));

    // The loads after it, one at a time from a cursor past the failure.
    const struct {
        const char* group;
        const char* message;
    } failures[] = {
        {"Late", "Ref font not found: FONT_LATER"},
        {"Broken", "Failed to load font: broken.txt"},
    };
    for (const auto& c : failures) {
        // Late fails because FONT_LATER's group is not loaded yet. Broken fails on its malformed
        // descriptor before its sound is reached.
        EXPECT_FALSE(manager.LoadResources(c.group));
        EXPECT_EQ(manager.GetErrorText(), c.message);
    }
    // Once the referenced font is loaded the reference loads too.
    EXPECT_TRUE(manager.LoadResources("Later"));
    EXPECT_TRUE(manager.LoadResources("Late"));

    // The records behind the missing picture fail on their alpha files.
    ImageRes* missing = static_cast<ImageRes*>(manager.GetResource(ResourceManager::ResType_Image, "missing"));
    // Marking the record as from the program makes the loader skip it, so the records after it can
    // be reached.
    missing->mFromProgram = true; // step over it
    manager.StartLoadResources("G");
    EXPECT_TRUE(manager.LoadNextResource()); // c
    EXPECT_FALSE(manager.LoadNextResource());
    // wide.png is 4 x 2 but narrow.png is 2 x 2, so the alpha image cannot be applied.
    EXPECT_EQ(manager.GetErrorText(), "AlphaImage size mismatch between wide.png and narrow.png");
    // The picture stays in the cache, but it is not taken later without its alpha.
    EXPECT_FALSE(manager.LoadResources("G"));
    EXPECT_EQ(manager.GetErrorText(), "AlphaImage size mismatch between wide.png and narrow.png");
    // A cached picture whose alpha failed is not handed out as the record's image.
    EXPECT_EQ(manager.FindImage("wide").GetImage(), nullptr);
}

// A grid the size of the whole sheet (64 x 64) is refused; a grid of one cel (32 x 32 for a 2 x 2
// sheet of 64 x 64) is applied to every cel.
TEST(ResourceLoadingTest, AlphaGridMustBeOneCelInSize)
{
    MountedArchive archive(Files{
        {"m.xml", "<ResourceManifest><Resources id=\"G\">"
                  "<Image id=\"BAD\" path=\"sheet.png\" rows=\"2\" cols=\"2\" alphagrid=\"full.png\"/>"
                  "<Image id=\"GOOD\" path=\"sheet2.png\" rows=\"2\" cols=\"2\" alphagrid=\"cel.png\"/>"
                  "</Resources></ResourceManifest>"},
        {"sheet.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF102030))},
        {"sheet2.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF102030))},
        {"full.png", PngOfPixels(64, 64, Solid(64, 64, 0xFF000080))},
        {"cel.png", PngOfPixels(32, 32, Solid(32, 32, 0xFF000080))},
    });
    StandaloneResourceHost host;
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));
    manager.StartLoadResources("G");
    EXPECT_FALSE(manager.LoadNextResource());
    EXPECT_EQ(manager.GetErrorText(), "GridAlphaImage size mismatch between sheet.png and full.png");
    // Skipping BAD lets the group load GOOD alone.
    manager.GetResource(ResourceManager::ResType_Image, "BAD")->mFromProgram = true;
    ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
    // The grid's low byte 0x80 becomes the alpha of the sheet's last pixel, over its colour
    // 0x102030.
    EXPECT_EQ(manager.FindImage("GOOD").GetImage()->GetBits()[64 * 64 - 1], 0x80102030u);
}

// ONE and TWO name the same picture in different letter case and share one image. THREE's variant
// gives it an image of its own.
TEST(ResourceLoadingTest, TwoRecordsOfOnePictureShareItAndTheAlphaIsAppliedOnce)
{
    MountedArchive archive(Files{
        {"m.xml", "<ResourceManifest><Resources id=\"G\">"
                  "<Image id=\"ONE\" path=\"p.png\" alphaimage=\"m.png\"/>"
                  "<Image id=\"TWO\" path=\"P.PNG\" alphaimage=\"other.png\"/>"
                  "<Image id=\"THREE\" path=\"p.png\" variant=\"x\"/>"
                  "</Resources></ResourceManifest>"},
        {"p.png", PngOfPixels(2, 2, Solid(2, 2, 0xFF102030))},
        {"m.png", PngOfPixels(2, 2, Solid(2, 2, 0xFF000011))},
    });
    StandaloneResourceHost host;
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));
    ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
    // Path matching ignores letter case here, unlike id lookup.
    EXPECT_EQ(manager.FindImage("ONE").GetImage(), manager.FindImage("TWO").GetImage());
    EXPECT_NE(manager.FindImage("ONE").GetImage(), manager.FindImage("THREE").GetImage());
    // Only ONE's mask (low byte 0x11) is applied; TWO's other.png is not in the archive, yet the
    // group still loads, because the shared picture already has its alpha.
    EXPECT_EQ(manager.FindImage("TWO").GetImage()->GetBits()[0], 0x11102030u);
    // The variant's copy is loaded without any alpha file and keeps its opaque 0xFF.
    EXPECT_EQ(manager.FindImage("THREE").GetImage()->GetBits()[0], 0xFF102030u);
}

TEST(ResourceLoadingTest, SoundsTakeFreeIdsWithTheirBaseValuesAndRunOutAfter256)
{
    // 257 sounds of one group; the last finds every id taken.
    std::string manifest = "<ResourceManifest><Resources id=\"Sounds\">"
                           "<Sound id=\"LOUD\" path=\"s0\" volume=\"0.25\" pan=\"500\"/>";
    std::map<std::string, std::string> files;
    files["s0.wav"] = TestSupport::Wav16(1, 22050, std::vector<int16_t>(20, 100));
    for (int i = 1; i <= 256; ++i) {
        manifest += "<Sound path=\"" + Numbered("s", i) + "\"/>";
        // Every numbered sound reuses the bytes of s0.
        files[Numbered("s", i) + ".wav"] = files["s0.wav"];
    }
    files["m.xml"] = manifest + "</Resources></ResourceManifest>";
    MountedArchive archive(files);

    {
        // The recording manager shows the base values given per id.
        RecordingSoundManager recording;
        // Only s0 and s1 will load through the recording manager, so the third sound fails.
        recording.mPresent = {"s0", "s1"};
        StandaloneResourceHost host(&recording);
        ResourceManager manager(&host);
        ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));
        manager.StartLoadResources("Sounds");
        EXPECT_TRUE(manager.LoadNextResource());
        EXPECT_TRUE(manager.LoadNextResource());
        // Only LOUD set a volume and pan, so only id 0 receives base values; s1's defaults are not
        // passed on.
        EXPECT_EQ(recording.mBaseVolumes, (std::map<int, double>{{0, 0.25}}));
        EXPECT_EQ(recording.mBasePans, (std::map<int, int>{{0, 500}}));
        EXPECT_FALSE(manager.LoadNextResource());
        EXPECT_EQ(manager.GetErrorText(), "Failed to load sound: s2");
        manager.DeleteGroup("Sounds");
        // Deleting the group releases each id it took, in load order.
        EXPECT_EQ(recording.mReleased, (std::vector<int>{0, 1}));
    }

    ScopedFakeAudio audio;
    DSoundManager sounds(SoundWindow(), false);
    StandaloneResourceHost host(&sounds);
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));
    manager.StartLoadResources("Sounds");
    int loaded = 0;
    while (manager.LoadNextResource())
        ++loaded;
    // Ids 0 to 255 are taken by LOUD and s1 to s255, so s256, the 257th sound, finds none.
    EXPECT_EQ(loaded, 256);
    EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
    EXPECT_EQ(sounds.GetLoadedSoundCount(), 256);
    EXPECT_EQ(manager.FindSoundId("s255"), 255);
    EXPECT_EQ(manager.FindSoundId("s256"), -1);
    // Freed ids are taken again.
    manager.DeleteGroup("Sounds");
    EXPECT_EQ(sounds.GetLoadedSoundCount(), 0);
    // The group fails again at s256, but the freed ids are handed out from 0 once more, so LOUD
    // gets 0.
    EXPECT_FALSE(manager.LoadResources("Sounds"));
    EXPECT_EQ(manager.FindSoundId("LOUD"), 0);
}

// A sound manager built without a window accepts every sound at id 0, even though the archive
// holds no a.wav or b.wav.
TEST(ResourceLoadingTest, WithoutASoundDeviceEverySoundLoadsIntoIdZero)
{
    MountedArchive archive(Files{
        {"m.xml", "<ResourceManifest><Resources id=\"S\"><Sound path=\"a\"/><Sound path=\"b\"/></Resources>"
                  "</ResourceManifest>"},
    });
    DSoundManager silent(nullptr, false);
    StandaloneResourceHost host(&silent);
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));
    ASSERT_TRUE(manager.LoadResources("S")) << manager.GetErrorText();
    EXPECT_EQ(manager.FindSoundId("a"), 0);
    EXPECT_EQ(manager.FindSoundId("b"), 0);

    // Without any sound manager a sound cannot load.
    StandaloneResourceHost none;
    ResourceManager without(&none);
    ASSERT_TRUE(without.ParseResourcesFile("m.xml"));
    EXPECT_FALSE(without.LoadResources("S"));
    EXPECT_EQ(without.GetErrorText(), "Failed to load sound: a");
}

// A font record with an image attribute loads its picture into the record and builds the font from
// the metrics file. A missing picture fails the record with the picture's full path.
TEST(ResourceLoadingTest, ImageFontFromAPictureAndAMetricsFile)
{
    // The metrics file of a picture font is read from the disk.
    TestSupport::TempDir dir;
    dir.WriteFile("strip.png", PngOfPixels(30, 10, Solid(30, 10, 0xFFFFFFFF)));
    dir.WriteFile("strip.txt", "4 8\na 10\nb 20\n");
    dir.WriteFile("m.xml", "<ResourceManifest><Resources id=\"F\">"
                           "<Font id=\"STRIP\" path=\"" + dir.File("strip.txt") + "\" image=\"" + dir.File("strip.png") +
                               "\"/><Font id=\"NOPIC\" path=\"x.txt\" image=\"" + dir.File("none.png") + "\"/>"
                               "</Resources></ResourceManifest>");
    PakTest::ScopedNoPakInterface disk;
    StandaloneResourceHost host;
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile(dir.File("m.xml"))) << manager.GetErrorText();
    manager.StartLoadResources("F");
    // Only STRIP loads here; NOPIC is reached by the next call.
    ASSERT_TRUE(manager.LoadNextResource()) << manager.GetErrorText();
    auto* record = static_cast<FontRes*>(manager.GetResource(ResourceManager::ResType_Font, "STRIP"));
    ASSERT_NE(record->mImage, nullptr);
    EXPECT_EQ(record->mImage->mWidth, 30);
    ASSERT_NE(manager.FindFont("STRIP"), nullptr);
    // The width comes from the metrics file's line for b.
    EXPECT_EQ(manager.FindFont("STRIP")->CharWidth('b'), 20);
    EXPECT_FALSE(manager.LoadNextResource());
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: " + dir.File("none.png"));
}

// The loading thread loads while the main thread looks resources up, as the title screen
// does; the sanitizers watch the shared tables.
TEST(ResourceLoadingTest, LookupsWhileAnotherThreadLoads)
{
    // Sixty 16 x 16 pictures, each with a different low byte, so every loaded picture can be told
    // apart afterwards.
    std::map<std::string, std::string> files;
    std::string manifest = "<ResourceManifest><Resources id=\"Many\">";
    for (int i = 0; i < 60; ++i) {
        manifest += "<Image path=\"" + Numbered("p", i) + ".png\"/>";
        files[Numbered("p", i) + ".png"] = PngOfPixels(16, 16, Solid(16, 16, 0xFF000000u + uint32_t(i)));
    }
    files["m.xml"] = manifest + "</Resources></ResourceManifest>";
    MountedArchive archive(files);
    StandaloneResourceHost host;
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml"));

    const int total = manager.CountGroupResources("Many");
    // Both counters are written by the loader thread and read by the main thread, so they are
    // atomics.
    std::atomic<int> done{0};
    std::atomic<bool> finished{false};
    // The loader thread starts the group itself, so the cursor is set and advanced on one thread
    // only.
    std::thread loader([&] {
        manager.StartLoadResources("Many");
        while (manager.LoadNextResource())
            ++done;
        finished = true;
    });
    int seen = 0;
    // Polls until the loader is done; each pass looks up every picture and the group list while
    // loading goes on.
    while (!finished) {
        for (int i = 0; i < 60; ++i) {
            SharedImageRef ref = manager.FindImage(Numbered("p", i));
            if (MemoryImage* image = ref.GetImage())
                seen += image->mWidth == 16;
        }
        // The group's record list stays at 60 throughout, because loading fills records but never
        // adds or removes any.
        EXPECT_EQ(manager.GetGroupList("many").size(), 60u);
        EXPECT_LE(done.load(), total);
    }
    loader.join();
    // With no error, every record counted by CountGroupResources was loaded.
    EXPECT_EQ(done, total);
    EXPECT_FALSE(manager.HadError()) << manager.GetErrorText();
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(manager.FindImage(Numbered("p", i)).GetImage()->GetBits()[0], 0xFF000000u + uint32_t(i));
    (void)seen;
}

// Cut-off picture, sound and font files are refused with their message; nothing of them
// stays loaded and the next group loads as usual.
TEST(ResourceLoadingTest, TruncatedResourceFilesFailCleanly)
{
    // The cut files are halves or prefixes of valid bytes: half the PNG, the first 30 bytes of the
    // WAV and the first 40 characters of the font descriptor.
    const std::string png = PngOfPixels(16, 16, Solid(16, 16, 0xFF336699));
    const std::string wav = TestSupport::Wav16(1, 22050, std::vector<int16_t>(400, 1000));
    MountedArchive archive(Files{
        {"m.xml", "<ResourceManifest>"
                  "<Resources id=\"Pic\"><Image path=\"cut.png\"/></Resources>"
                  "<Resources id=\"Snd\"><Sound path=\"cut\"/></Resources>"
                  "<Resources id=\"Fnt\"><Font path=\"cut.txt\"/></Resources>"
                  "<Resources id=\"Good\"><Image path=\"whole.png\"/><Sound path=\"whole\"/></Resources>"
                  "</ResourceManifest>"},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"cut.wav", wav.substr(0, 30)},
        {"cut.txt", std::string(kFontDescriptor).substr(0, 40)},
        {"whole.png", png},
        {"whole.wav", wav},
    });
    ScopedFakeAudio audio;
    DSoundManager sounds(SoundWindow(), false);
    StandaloneResourceHost host(&sounds);
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml")) << manager.GetErrorText();
    const struct {
        const char* group;
        const char* message;
    } cases[] = {
        {"Pic", "Failed to load image: cut.png"},
        {"Snd", "Failed to load sound: cut"},
        {"Fnt", "Failed to load font: cut.txt"},
    };
    // Each cut file fails its one-record group with the type-specific message and leaves the group
    // unloaded.
    for (const auto& c : cases) {
        EXPECT_FALSE(manager.LoadResources(c.group)) << c.group;
        EXPECT_EQ(manager.GetErrorText(), c.message);
        EXPECT_FALSE(manager.IsGroupLoaded(c.group));
    }
    EXPECT_EQ(manager.FindImage("cut").GetImage(), nullptr);
    EXPECT_EQ(manager.FindSoundId("cut"), -1);
    EXPECT_EQ(manager.FindFont("cut"), nullptr);
    EXPECT_EQ(sounds.GetLoadedSoundCount(), 0);
    // The failed sound took no id, so the good group's sound gets id 0.
    ASSERT_TRUE(manager.LoadResources("Good")) << manager.GetErrorText();
    EXPECT_EQ(manager.FindImage("whole").GetImage()->mWidth, 16);
    EXPECT_EQ(manager.FindSoundId("whole"), 0);
}
