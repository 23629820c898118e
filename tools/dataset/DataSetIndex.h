#pragma once

// What the game's data set declares: every image, sound and font of the resource
// manifests the game reads, with the group, path and attributes each is declared with,
// read the way the game's resource manager reads them (default path and id prefixes,
// "!" paths kept as they are). The files are read through the file layer, so the
// archives mounted beforehand are searched first. Used by the contact sheet and the
// data-set check.

#include <map>
#include <string>
#include <vector>

namespace DataSet {

enum class ResourceKind { Image, Sound, Font };

struct ResourceEntry {
    ResourceKind mKind = ResourceKind::Image;
    std::string mId;
    std::string mGroup;
    std::string mPath;                              // after the default prefix
    std::map<std::string, std::string> mAttributes; // as written
    std::string mManifest;                          // the file that declares it
};

class DataSetIndex {
public:
    // The translation file the game reads first; it names the language's own manifests.
    static constexpr const char* kTranslationFile = "properties\\translation_00.xml";

    // Reads the translation file and every manifest the game reads at start-up; false when
    // any of them is missing or has an error (all problems are collected in Errors()).
    bool Load();
    // Reads one manifest into the index (exposed for tests).
    bool LoadManifest(const std::string& fileName, const std::string& text);

    const std::vector<ResourceEntry>& Entries() const { return mEntries; }
    const std::vector<std::string>& Manifests() const { return mManifests; }
    const std::vector<std::string>& Errors() const { return mErrors; }
    // The translation file's strings, by key.
    const std::map<std::string, std::string>& Strings() const { return mStrings; }
    const ResourceEntry* Find(ResourceKind kind, const std::string& id) const;

private:
    bool Error(const std::string& message);

    std::vector<ResourceEntry> mEntries;
    std::vector<std::string> mManifests;
    std::vector<std::string> mErrors;
    std::map<std::string, std::string> mStrings;
    std::string mPathPrefix; // defaults carry over from file to file, as in the game
    std::string mIdPrefix;
};

// The whole of a file through the file layer; false when it cannot be opened.
bool ReadDataFile(const std::string& name, std::string& bytes);

// The file a resource path names: the path itself when it exists, else the path with the
// first of the extensions that exists; "" when none does.
std::string FindWithExtensions(const std::string& path, const std::vector<std::string>& extensions);

// The resource ids a piece of C++ source names in string literals: whole literals that are
// an area prefix ("IMAGE_", "FONT_", "SOUND_", "VOICE_", "BRICK_", "TOWN_", "ROOM_",
// "CURSOR_") followed by upper-case letters, digits and underscores. Literals that end in
// "_" or hold a format ("VOICE_TIMER%d") are the starts of ids built at run time and are
// left out.
std::vector<std::string> ResourceIdsInSource(const std::string& source);
// The kind of resource an id's prefix names: sounds for "SOUND_" and "VOICE_", fonts for
// "FONT_", images for the rest.
ResourceKind KindOfId(const std::string& id);

// Whether the bytes are text in code page 1252: no byte the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) and no control character but tab, line feed and
// carriage return. The position of the first bad byte goes to `badAt`.
bool IsCodePage1252Text(const std::string& bytes, size_t& badAt);

// Extensions the game tries for images and for sounds, in its order.
const std::vector<std::string>& ImageExtensions();
const std::vector<std::string>& SoundExtensions();

// The game's typed settings as the files that set them give them: "config.xml" (the
// settings file beside the program, read first), the translation file, the language file
// it names and "properties\gamesets.xml", in the order the game reads them. Each setting
// ("int set_level_files") maps to the files that set it, with the value each gives, as
// text. Files that cannot be read add a line to `errors`.
using SettingSources = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
SettingSources ReadGameSettings(const std::string& settingsFile, std::vector<std::string>& errors);
// The settings two files give different values: the later file would silently win over
// the earlier, so one of them is wrong. One line a setting.
std::vector<std::string> ConflictingSettings(const SettingSources& settings);

} // namespace DataSet
