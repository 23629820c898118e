// Checks the built data set: the archives beside the executables hold every file the
// manifests name, every picture, font and sound decodes with the game's own readers, the
// texts are code page 1252, and every resource id the game's code names has its asset.
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileReaders.h"
#include "framework/files/Buffer.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PropertiesParser.h"
#include "framework/files/XMLParser.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "tools/dataset/DataSetIndex.h"
#include "tools/fontgen/FontSheetHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace DataSet;

namespace {

// The archives are mounted once for the whole program.
class DataSetEnvironment : public ::testing::Environment {
public:
    // Runs once before any test: mounts the three archives from the build's data folder, keeping
    // per archive whether AddPakFile accepted it, then loads the manifest index the tests read
    // through Index().
    void SetUp() override
    {
        for (const char* pak : {"main.pak", "other.pak", "voice.pak"})
            mMounted[pak] = Zorva::GetPakInterface()->AddPakFile(std::string(ZORVA_DATA_FOLDER) + "/" + pak);
        // A failed load is kept for ArchivesAreMountedAndManifestsRead to report rather than
        // stopping the run here.
        mLoaded = mIndex.Load();
    }
    // Archive name to whether mounting it succeeded; failures are reported by
    // ArchivesAreMountedAndManifestsRead, not by SetUp.
    static std::map<std::string, bool> mMounted;
    static DataSetIndex mIndex;
    static bool mLoaded;
};
std::map<std::string, bool> DataSetEnvironment::mMounted;
DataSetIndex DataSetEnvironment::mIndex;
bool DataSetEnvironment::mLoaded = false;
// Registering at static initialisation makes gtest run SetUp before the first test; gtest owns the
// environment object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DataSetEnvironment);

// Filled by the environment's SetUp, so it is only meaningful when read from inside a test.
const DataSetIndex& Index()
{
    return DataSetEnvironment::mIndex;
}

bool IsOgg(const std::string& file)
{
    // Case-sensitive suffix test: "x.ogg" matches, while a bare ".ogg" or "X.OGG" does not and
    // goes to the WAV decoder.
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
}

// Seconds of sound in a file, or -1 when it does not decode.
double SoundSeconds(const std::string& file)
{
    std::vector<uint8_t> bytes;
    Zorva::DecodedSound sound;
    if (!Zorva::ReadWholeFile(file, bytes))
        return -1;
    // make_shared from the lvalue copies the bytes into shared ownership for the Ogg decoder; the
    // WAV decoder reads the vector directly.
    bool ok = IsOgg(file) ? Zorva::DecodeOggSound(std::make_shared<const std::vector<uint8_t>>(bytes), sound)
                          : Zorva::DecodeWavSound(bytes, sound);
    // A zero block align would divide by zero below, and an empty buffer would give 0 seconds;
    // both count as not decoding.
    if (!ok || sound.format.BlockAlign() == 0 || sound.data.empty())
        return -1;
    // Bytes over bytes per frame give frames, over frames per second give seconds: 88200 bytes of
    // 16-bit stereo (block align 4) at 44100 Hz is 0.5 s.
    return double(sound.data.size()) / sound.format.BlockAlign() / sound.format.sampleRate;
}

} // namespace

TEST(DataSetCheck, ArchivesAreMountedAndManifestsRead)
{
    for (const auto& [pak, mounted] : DataSetEnvironment::mMounted)
        EXPECT_TRUE(mounted) << pak << " is not in " << ZORVA_DATA_FOLDER;
    EXPECT_TRUE(DataSetEnvironment::mLoaded);
    // Each index error becomes its own failure, so every bad manifest line shows, not just the
    // first.
    for (const std::string& error : Index().Errors())
        ADD_FAILURE() << error;
    EXPECT_GE(Index().Manifests().size(), 9u);
}

TEST(DataSetCheck, StartUpGroupsAreDeclared)
{
    // The groups the game loads by name; each must be declared (an empty one is allowed).
    std::set<std::string> groups;
    for (const ResourceEntry& entry : Index().Entries())
        groups.insert(entry.mGroup);
    for (const char* group : {"General", "Loading", "Fonts", "Bricks", "Sounds"})
        EXPECT_EQ(groups.count(group), 1u) << group;
}

TEST(DataSetCheck, EveryImageDecodes)
{
    for (const ResourceEntry& entry : Index().Entries()) {
        // Paths starting with '!' name something outside the archives, such as "!sys:Arial" in
        // ManifestRulesAndErrors, so they are skipped.
        if (entry.mKind != ResourceKind::Image || entry.mPath[0] == '!')
            continue;
        // Manifest paths carry no extension; FindWithExtensions tries the image extensions, and an
        // empty result means the file was not found.
        std::string file = FindWithExtensions(entry.mPath, ImageExtensions());
        ASSERT_FALSE(file.empty()) << entry.mId << ": " << entry.mPath << " is not in the archives";
        std::unique_ptr<Zorva::ImageLib::Image> image = Zorva::ImageLib::LoadImageFile(file, true);
        ASSERT_TRUE(image) << entry.mId << ": " << file << " does not decode";
        // A missing cols or rows attribute counts as 1, so a picture 200 pixels wide passes with
        // cols=4 and fails with cols=3.
        auto attribute = [&](const char* name) {
            auto it = entry.mAttributes.find(name);
            return it == entry.mAttributes.end() ? 1 : std::atoi(it->second.c_str());
        };
        EXPECT_EQ(image->mWidth % attribute("cols"), 0) << entry.mId << ": cels do not divide the width";
        EXPECT_EQ(image->mHeight % attribute("rows"), 0) << entry.mId << ": cels do not divide the height";
        for (const char* companion : {"alphaimage", "alphagrid"})
            if (entry.mAttributes.count(companion) != 0)
                ADD_FAILURE() << entry.mId << ": " << companion << " is not used by this data set";
    }
}

TEST(DataSetCheck, EveryFontLoads)
{
    FontGen::FontSheetHost host;
    for (const ResourceEntry& entry : Index().Entries()) {
        if (entry.mKind != ResourceKind::Font || entry.mPath[0] == '!')
            continue;
        // The font is built with the font generator's host rather than the game's, and a loaded
        // font must measure a sample string as wider than zero.
        Zorva::ImageFont font(&host, entry.mPath);
        ASSERT_NE(font.mFontData, nullptr) << entry.mId;
        EXPECT_TRUE(font.mFontData->mInitialized) << entry.mId << ": " << entry.mPath;
        EXPECT_GT(font.StringWidth("Quenmoor"), 0) << entry.mId;
    }
}

TEST(DataSetCheck, EverySoundDecodes)
{
    for (const ResourceEntry& entry : Index().Entries()) {
        if (entry.mKind != ResourceKind::Sound)
            continue;
        std::string file = FindWithExtensions(entry.mPath, SoundExtensions());
        ASSERT_FALSE(file.empty()) << entry.mId << ": " << entry.mPath << " is not in the archives";
        // The bounds are 0.02 s and 10 s; the -1 of a failed decode fails the first one.
        double seconds = SoundSeconds(file);
        EXPECT_GT(seconds, 0.02) << entry.mId << ": " << file << " does not decode";
        EXPECT_LT(seconds, 10.0) << entry.mId << ": too long for a sound effect";
    }
}

TEST(DataSetCheck, VoicesAreSpokenFromTheTranslation)
{
    for (const ResourceEntry& entry : Index().Entries()) {
        // rfind from position 0 only matches at the start, so only ids beginning with VOICE_ are
        // checked.
        if (entry.mKind != ResourceKind::Sound || entry.mId.rfind("VOICE_", 0) != 0)
            continue;
        // The key is voice_ plus the rest of the id in lower case: VOICE_WELCOME needs a non-empty
        // string voice_welcome.
        std::string key = "voice_";
        for (char c : entry.mId.substr(6))
            key += char(std::tolower(static_cast<unsigned char>(c)));
        auto text = Index().Strings().find(key);
        EXPECT_TRUE(text != Index().Strings().end() && !text->second.empty()) << entry.mId << " has no text " << key;
    }
}

TEST(DataSetCheck, MusicTracksLoopForAMinuteOrMore)
{
    std::string text;
    // The music list comes from the archives; every start element other than the Music root is a
    // track with a file attribute.
    ASSERT_TRUE(ReadDataFile("properties\\music.xml", text));
    Zorva::XMLParser reader;
    reader.SetStringSource(text);
    Zorva::XMLElement element;
    std::set<std::string> tracks;
    while (reader.NextElement(&element)) {
        if (element.mType != Zorva::XMLElement::TYPE_START || element.mValue == "Music")
            continue;
        tracks.insert(element.mValue);
        std::string file = element.mAttributes["file"];
        // A track whose file does not decode gets -1 and so fails the 60-second bound.
        double seconds = SoundSeconds(file);
        EXPECT_GE(seconds, 60.0) << element.mValue << ": " << file;
    }
    EXPECT_FALSE(reader.HasFailed()) << reader.GetErrorText();
    // The set must equal the five named tracks exactly, so both an extra and a missing track fail.
    EXPECT_EQ(tracks, (std::set<std::string>{"menu_track", "room_track", "level_track1", "level_track2", "level_track3"}));
}

TEST(DataSetCheck, TextsAreCodePage1252AndParse)
{
    // Checked for code page 1252: the translation, the two property files, the language file the
    // translation names, and every manifest.
    std::vector<std::string> files = {DataSetIndex::kTranslationFile, "properties\\gamesets.xml",
                                      "properties\\music.xml"};
    // The translation must name its language file under translation_file_language, and that file
    // is added to the list.
    auto language = Index().Strings().find("translation_file_language");
    ASSERT_NE(language, Index().Strings().end());
    files.push_back(language->second);
    files.insert(files.end(), Index().Manifests().begin(), Index().Manifests().end());
    for (const std::string& file : files) {
        std::string bytes;
        ASSERT_TRUE(ReadDataFile(file, bytes)) << file;
        size_t badAt = 0;
        // badAt reports the offset of the first rejected byte, as the CodePage1252 test shows.
        EXPECT_TRUE(IsCodePage1252Text(bytes, badAt)) << file << ": byte " << badAt;
    }
    // The property files parse as the game reads them.
    struct Sink : Zorva::PropertySink {
        // Every value is discarded, so only whether each parse succeeds is checked.
        void SetString(const std::string&, const Zorva::WideString&) override {}
        void SetBoolean(const std::string&, bool) override {}
        void SetInteger(const std::string&, int) override {}
        void SetDouble(const std::string&, double) override {}
        void AddStringList(const std::string&, const std::vector<std::string>&) override {}
    } sink;
    // Only these three are parsed as property files; the manifests and the music list were checked
    // for their bytes alone.
    for (const std::string& file : {std::string(DataSetIndex::kTranslationFile), language->second,
                                    std::string("properties\\gamesets.xml")}) {
        std::string bytes;
        ASSERT_TRUE(ReadDataFile(file, bytes));
        Zorva::Buffer buffer;
        // The bytes go in as a pointer and a length, and the length is narrowed to int.
        buffer.SetData(bytes.data(), int(bytes.size()));
        Zorva::PropertiesParser parser(&sink);
        EXPECT_TRUE(parser.ParseBuffer(buffer)) << file << ": " << parser.GetErrorText();
    }
    // The settings file beside the executables.
    std::ifstream config(std::string(ZORVA_DATA_FOLDER) + "/config.xml", std::ios::binary);
    // config.xml is read from the folder on disk, not from the archives; a missing file gives an
    // empty string and fails the next check.
    std::string bytes((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    size_t badAt = 0;
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(IsCodePage1252Text(bytes, badAt)) << "config.xml: byte " << badAt;
}

TEST(DataSetCheck, TheGamesResourceManagerLoadsEveryGroup)
{
    // The manifests in the game's order, then every group the game loads.
    Zorva::DSoundManager sounds(nullptr, false);
    // The sound manager gets no window, so sounds load without asking for an output device.
    Zorva::StandaloneResourceHost host(&sounds);
    Zorva::ResourceManager manager(&host);
    // Manifests are parsed in the index's order, because later files rely on defaults and ids of
    // earlier ones, as ManifestRulesAndErrors shows.
    for (const std::string& manifest : Index().Manifests())
        ASSERT_TRUE(manager.ParseResourcesFile(manifest)) << manager.GetErrorText();
    for (const char* group : {"General", "Loading", "Common", "Fonts", "Town", "Room", "Bricks", "Labels", "Sounds"})
        EXPECT_TRUE(manager.LoadResources(group)) << group << ": " << manager.GetErrorText();
    // After loading, every indexed entry must be found by id through the lookup for its kind;
    // anything neither image nor sound is looked up as a font.
    for (const ResourceEntry& entry : Index().Entries()) {
        if (entry.mKind == ResourceKind::Image)
            EXPECT_NE(manager.FindImage(entry.mId).GetImage(), nullptr) << entry.mId;
        else if (entry.mKind == ResourceKind::Sound)
            EXPECT_GE(manager.FindSoundId(entry.mId), 0) << entry.mId;
        else
            EXPECT_NE(manager.FindFont(entry.mId), nullptr) << entry.mId;
    }
}

TEST(DataSetCheck, EveryIdTheGameNamesHasItsAsset)
{
    namespace fs = std::filesystem;
    std::error_code error;
    int files = 0;
    // Walks every file under the game source; incrementing with an error code ends the loop on a
    // filesystem error instead of throwing.
    for (fs::recursive_directory_iterator it(ZORVA_GAME_SOURCE, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        ++files;
        std::ifstream file(it->path(), std::ios::binary);
        std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Each id found in the source must be declared under the kind its prefix gives, such as
        // VOICE_WELCOME as a sound.
        for (const std::string& id : ResourceIdsInSource(source))
            EXPECT_NE(Index().Find(KindOfId(id), id), nullptr)
                << it->path().string() << " names " << id << ", which no manifest declares";
    }
    // A walk that stopped on an error fails here instead of passing with files unseen.
    EXPECT_FALSE(error) << error.message();
}

// A setting given two values by two files: the later file wins without a word, as when
// "gamesets.xml" once made every level load the first level file.
TEST(DataSetCheck, NoSettingIsGivenTwoValues)
{
    std::vector<std::string> errors;
    // Each setting maps to its (file, value) pairs in reading order, starting from config.xml, and
    // the last pair is the value in effect.
    const SettingSources settings = ReadGameSettings(std::string(ZORVA_DATA_FOLDER) + "/config.xml", errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(ConflictingSettings(settings).empty()) << ::testing::PrintToString(ConflictingSettings(settings));
    // The files were read, with the settings the game's levels depend on.
    ASSERT_EQ(settings.count("int set_level_files"), 1u);
    // back() is the value read last, the one the game keeps: 50 level files.
    EXPECT_EQ(settings.at("int set_level_files").back().second, "50");
    EXPECT_EQ(settings.count("bool sound"), 1u);
}

TEST(DataSetIndex, ConflictingSettings)
{
    SettingSources settings;
    // set_level_files has two different values and is reported; set_game_type_moves repeats one
    // value and is not; a single source never conflicts.
    settings["int set_level_files"] = {{"config.xml", "50"}, {"properties\\gamesets.xml", "1"}};
    settings["int set_game_type_moves"] = {{"config.xml", "10"}, {"properties\\gamesets.xml", "10"}};
    settings["bool sound"] = {{"config.xml", "true"}};
    // Here a.xml and b.xml agree, so the report pairs the first source with the first that
    // differs: a.xml against c.xml.
    settings["string title"] = {{"a.xml", "A"}, {"b.xml", "A"}, {"c.xml", "B"}};
    EXPECT_EQ(ConflictingSettings(settings),
              (std::vector<std::string>{"int set_level_files: config.xml sets 50, properties\\gamesets.xml sets 1",
                                        "string title: a.xml sets A, c.xml sets B"}));
}

TEST(DataSetIndex, IdsInSource)
{
    // Only string literals that are whole ids count. A prefix completed at run time, a printf
    // format, an id inside a longer string, one in a comment and one inside escaped quotes are all
    // left out. The '"' character literal must not open a string.
    const std::string source = R"cpp(
        GetImageById("IMAGE_LOAD_LINE_BACK"); PlaySoundById("SOUND_GAME_LOADED");
        std::string glow = "BRICK_GLOW_" + name;            // a prefix, built at run time
        PlayRandomVoice("VOICE_TIMER%d", 1, 2, 1.0f);       // a format
        Log("Image: IMAGE_X"); char q = '"'; Find("FONT_BOARD"); // "CURSOR_ in a comment
        const char* escaped = "say \"SOUND_NOT_AN_ID\"";
    )cpp";
    EXPECT_EQ(ResourceIdsInSource(source),
              (std::vector<std::string>{"IMAGE_LOAD_LINE_BACK", "SOUND_GAME_LOADED", "FONT_BOARD"}));
    // The kind comes from the prefix: VOICE_ is a sound, FONT_ a font, and another prefix such as
    // TOWN_ an image.
    EXPECT_EQ(KindOfId("VOICE_WELCOME"), ResourceKind::Sound);
    EXPECT_EQ(KindOfId("FONT_BOARD"), ResourceKind::Font);
    EXPECT_EQ(KindOfId("TOWN_SEA"), ResourceKind::Image);
}

TEST(DataSetIndex, CodePage1252)
{
    size_t badAt = 0;
    EXPECT_TRUE(IsCodePage1252Text("Caf\xE9 \x80 5\r\n\t", badAt));
    EXPECT_FALSE(IsCodePage1252Text("ok\x81", badAt));
    EXPECT_EQ(badAt, 2u);
    // An embedded NUL is rejected at offset 1; the string is built with an explicit length so that
    // the NUL is kept.
    EXPECT_FALSE(IsCodePage1252Text(std::string("a\0b", 3), badAt));
    EXPECT_EQ(badAt, 1u);
}

TEST(DataSetIndex, ManifestRulesAndErrors)
{
    DataSetIndex index;
    ASSERT_TRUE(index.LoadManifest("a.xml", R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="One">
    <SetDefaults path="gfx\" idprefix="IMAGE_"/>
    <Image path="a.png"/>
    <Image id="B" path="sub/b"/>
    <Font id="X" path="!sys:Arial" size="12"/>
  </Resources>
</ResourceManifest>)"));
    ASSERT_EQ(index.Entries().size(), 3u);
    EXPECT_EQ(index.Entries()[0].mId, "IMAGE_a");
    EXPECT_EQ(index.Entries()[0].mPath, "gfx/a.png");
    EXPECT_EQ(index.Entries()[1].mId, "IMAGE_B");
    EXPECT_EQ(index.Entries()[1].mPath, "gfx/sub/b");
    EXPECT_EQ(index.Entries()[2].mPath, "!sys:Arial");
    EXPECT_EQ(index.Entries()[2].mGroup, "One");
    // Defaults carry over to the next file, as in the game.
    EXPECT_FALSE(index.LoadManifest("b.xml", "<ResourceManifest><Resources id=\"Two\"><Image path=\"a\"/></Resources></ResourceManifest>"));
    EXPECT_EQ(index.Errors().back(), "b.xml line 1: resource already defined: IMAGE_a");
    EXPECT_FALSE(index.LoadManifest("c.xml", "<Manifest/>"));
    EXPECT_EQ(index.Errors().back(), "c.xml line 1: expecting ResourceManifest tag");
    EXPECT_FALSE(index.LoadManifest("d.xml", "<ResourceManifest><Resources id=\"G\"><Picture path=\"a\"/></Resources></ResourceManifest>"));
    EXPECT_EQ(index.Errors().back(), "d.xml line 1: invalid section 'Picture'");
    EXPECT_FALSE(index.LoadManifest("e.xml", "<ResourceManifest><Resources id=\"G\"><Image id=\"Q\"/></Resources></ResourceManifest>"));
    EXPECT_EQ(index.Errors().back(), "e.xml line 1: no path specified");

    // Entries nested inside each other are taken one by one, but not deeper than the XML
    // reader's limit: 60,000 levels end there at once.
    std::string deep = "<ResourceManifest><Resources id=\"Deep\">\n";
    // Each Image start tag stays open, so the nesting grows by one per entry. With the manifest
    // and Resources levels, 254 images fit under the limit of 256 before the error.
    for (int i = 0; i < 60000; ++i)
        deep += "<Image id=\"D" + std::to_string(i) + "\" path=\"d\">\n";
    EXPECT_FALSE(index.LoadManifest("f.xml", deep));
    EXPECT_EQ(index.Errors().back(), "f.xml: elements nested deeper than 256");
    // Entries read before the limit stay in the index: three from a.xml and 254 from f.xml, since
    // the failed b.xml to e.xml added none.
    EXPECT_EQ(index.Entries().size(), 3u + 254u);
}

TEST(DataSetCheck, EveryEmitterTheGameNamesIsInTheParticleFiles)
{
    namespace fs = std::filesystem;
    std::set<std::string> emitters;
    // Emitter names are collected from the three particle files by matching the name attribute of
    // each emitter tag.
    for (const char* name : {"properties\\pyro\\particles.pyro", "properties\\pyro\\particles_addition.pyro",
                             "properties\\pyro\\particles_map.pyro"}) {
        std::string bytes;
        ASSERT_TRUE(ReadDataFile(name, bytes)) << name;
        const std::regex declared("<emitter name=\"([^\"]+)\"");
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), declared), end; it != end; ++it)
            emitters.insert((*it)[1].str());
    }
    ASSERT_FALSE(emitters.empty());
    // Each GfxPyroSystem call in a .cpp file that names its emitter as a literal must name a
    // declared emitter; names built at run time are not matched.
    const std::regex named("GfxPyroSystem\\(\"([^\"]+)\"");
    std::error_code error;
    for (fs::recursive_directory_iterator it(ZORVA_GAME_SOURCE, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".cpp")
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(source.begin(), source.end(), named), stop; m != stop; ++m)
            EXPECT_EQ(emitters.count((*m)[1].str()), 1u)
                << it->path().string() << " names emitter " << (*m)[1].str() << ", which no particle file declares";
    }
    // A walk that ended on a filesystem error fails here, so unscanned sources do not pass
    // silently.
    EXPECT_FALSE(error) << error.message();
}
