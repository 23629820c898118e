/*
 * Builds an index of the images, sounds and fonts that the game's XML resource manifests declare,
 * and separately gathers the game's typed settings to find values that disagree. Load first reads
 * the translation file's strings into mStrings through StringCollector. It then builds the
 * manifest list from fixed names plus the file names those strings give, and passes each
 * manifest's text to LoadManifest, which appends entries and records errors. The default path and
 * id prefixes set by SetDefaults live in the object and are never reset, so they carry from one
 * manifest to the next and manifest order matters. ReadGameSettings feeds a settings XML and
 * several properties files through SettingCollector, and ConflictingSettings compares the values
 * collected.
 */
#include "tools/dataset/DataSetIndex.h"

#include "framework/files/Buffer.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PropertiesParser.h"
#include "framework/files/TinyXmlFunctions.h"
#include "framework/files/XMLParser.h"

namespace DataSet {

namespace {

// Keeps the strings of a properties file; other values are of no interest here.
class StringCollector : public Zorva::PropertySink {
public:
    explicit StringCollector(std::map<std::string, std::string>& strings) : mStrings(strings) {}
    void SetString(const std::string& id, const Zorva::WideString& value) override
    {
        // Each wide character is narrowed by a plain cast to char, keeping only its low byte.
        std::string narrow;
        for (auto c : value)
            narrow += char(c);
        // A key seen again overwrites the earlier value, so the last definition wins.
        mStrings[id] = narrow;
    }
    void SetBoolean(const std::string&, bool) override {}
    void SetInteger(const std::string&, int) override {}
    void SetDouble(const std::string&, double) override {}
    void AddStringList(const std::string&, const std::vector<std::string>&) override {}

private:
    // Held by reference, so the map must outlive the collector.
    std::map<std::string, std::string>& mStrings;
};

// Keeps every typed value of a properties file, as text, under "type id".
class SettingCollector : public Zorva::PropertySink {
public:
    SettingCollector(SettingSources& settings, const std::string& file) : mSettings(settings), mFile(file) {}
    void SetString(const std::string& id, const Zorva::WideString& value) override
    {
        std::string narrow;
        for (auto c : value)
            narrow += char(c);
        Add("string " + id, narrow);
    }
    void SetBoolean(const std::string& id, bool value) override { Add("bool " + id, value ? "true" : "false"); }
    void SetInteger(const std::string& id, int value) override { Add("int " + id, std::to_string(value)); }
    void SetDouble(const std::string& id, double value) override { Add("double " + id, std::to_string(value)); }
    // String lists are dropped, so they never reach the settings map or the conflict check.
    void AddStringList(const std::string&, const std::vector<std::string>&) override {}
    // Appends a (file, value) pair, so a key set by several files keeps one pair per call in
    // reading order.
    void Add(const std::string& key, const std::string& value) { mSettings[key].push_back({mFile, value}); }

private:
    SettingSources& mSettings;
    std::string mFile;
};

// For example, "props\\img\\a.b.png" gives "a.b": the folder is cut at the last slash of either
// kind, then only the last extension is cut.
std::string FileNameWithoutExtension(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// Reads in 16 KiB chunks until the read returns zero; `bytes` is cleared only after a successful
// open, so on failure it keeps its old content.
bool ReadDataFile(const std::string& name, std::string& bytes)
{
    Zorva::PakFileHandle* file = Zorva::PakOpen(name, "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char chunk[16384];
    size_t count;
    while ((count = Zorva::PakRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, count);
    Zorva::PakClose(file);
    return true;
}

std::string FindWithExtensions(const std::string& path, const std::vector<std::string>& extensions)
{
    std::string ignored;
    size_t slash = path.find_last_of("/\\");
    // The search for a dot starts at the last slash, so a dot in a folder name does not count:
    // "images.v2\\logo" has no extension, while "images\\logo.png" has one.
    bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    if (hasExtension)
        return ReadDataFile(path, ignored) ? path : std::string();
    // The existence test reads each candidate whole; the first extension that opens wins, so list
    // order decides between "logo.png" and "logo.jpg".
    for (const std::string& extension : extensions)
        if (ReadDataFile(path + extension, ignored))
            return path + extension;
    return std::string();
}

const std::vector<std::string>& ImageExtensions()
{
    static const std::vector<std::string> extensions = {".png", ".jpg", ".gif", ".tga", ".j2k", ".jp2"};
    return extensions;
}

const std::vector<std::string>& SoundExtensions()
{
    static const std::vector<std::string> extensions = {".wav", ".ogg", ".au"};
    return extensions;
}

std::vector<std::string> ResourceIdsInSource(const std::string& source)
{
    static const char* const prefixes[] = {"IMAGE_", "FONT_", "SOUND_", "VOICE_", "BRICK_", "TOWN_", "ROOM_", "CURSOR_"};
    std::vector<std::string> ids;
    size_t at = 0;
    while ((at = source.find('"', at)) != std::string::npos) {
        // A quote inside a character literal ('"') starts no string.
        if (at > 0 && source[at - 1] == '\'' && at + 1 < source.size() && source[at + 1] == '\'') {
            at += 2;
            continue;
        }
        size_t end = at + 1;
        // A backslash skips the character after it, so an escaped quote does not end the literal;
        // a newline also ends the scan of a literal.
        while (end < source.size() && source[end] != '"' && source[end] != '\n') {
            if (source[end] == '\\')
                ++end;
            ++end;
        }
        // Only a literal running to the end of the source stops the whole scan.
        if (end >= source.size())
            break;
        std::string literal = source.substr(at + 1, end - at - 1);
        // The next search resumes after the closing quote (or newline), so a closing quote is
        // never mistaken for an opening one.
        at = end + 1;
        bool prefixed = false;
        // A bare prefix such as "IMAGE_" is rejected by the size check, since something must
        // follow the prefix.
        for (const char* prefix : prefixes)
            if (literal.rfind(prefix, 0) == 0 && literal.size() > std::string(prefix).size())
                prefixed = true;
        // A trailing underscore marks an id stem built at run time: "IMAGE_BG_" is left out.
        if (!prefixed || literal.back() == '_')
            continue;
        bool plain = true;
        // Any other character rejects the literal: "IMAGE_LOGO" is kept, while "VOICE_TIMER%d"
        // fails on '%' and "IMAGE_logo" fails on lower case.
        for (char c : literal)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                plain = false;
        if (plain)
            ids.push_back(literal);
    }
    return ids;
}

ResourceKind KindOfId(const std::string& id)
{
    // Prefixes such as "BRICK_", "TOWN_", "ROOM_" and "CURSOR_" fall through to Image.
    if (id.rfind("SOUND_", 0) == 0 || id.rfind("VOICE_", 0) == 0)
        return ResourceKind::Sound;
    if (id.rfind("FONT_", 0) == 0)
        return ResourceKind::Font;
    return ResourceKind::Image;
}

// `badAt` is written only when a bad byte is found; on success it keeps its previous value.
bool IsCodePage1252Text(const std::string& bytes, size_t& badAt)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = uint8_t(bytes[i]);
        bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        // 0x7F (delete) is rejected along with the lower control characters.
        if (undefined || control || c == 0x7F) {
            badAt = i;
            return false;
        }
    }
    return true;
}

// Returns false so callers can write `return Error(...)` or `ok = Error(...)` in one step.
bool DataSetIndex::Error(const std::string& message)
{
    mErrors.push_back(message);
    return false;
}

// A linear search returning the first match; LoadManifest rejects duplicate (kind, id) pairs, so
// there is at most one.
const ResourceEntry* DataSetIndex::Find(ResourceKind kind, const std::string& id) const
{
    for (const ResourceEntry& entry : mEntries)
        if (entry.mKind == kind && entry.mId == id)
            return &entry;
    return nullptr;
}

bool DataSetIndex::Load()
{
    bool ok = true;
    std::string text;
    // A missing translation file stops loading at once, because the manifest names depend on its
    // strings; any later problem is recorded and loading goes on.
    if (!ReadDataFile(kTranslationFile, text))
        return Error(std::string(kTranslationFile) + ": missing");
    {
        StringCollector collector(mStrings);
        Zorva::PropertiesParser parser(&collector);
        Zorva::Buffer buffer;
        buffer.SetData(text.data(), int(text.size()));
        if (!parser.ParseBuffer(buffer))
            ok = Error(std::string(kTranslationFile) + ": " + parser.GetErrorText());
    }
    // The order is five fixed manifests, then the fonts and labels files named by the translation
    // strings, then sounds, then the optional voice file; carried-over defaults and duplicate
    // rejection both depend on it.
    std::vector<std::string> manifests = {"properties\\resources.xml", "properties\\bricks.xml",
                                          "properties\\room.xml",      "properties\\town.xml",
                                          "properties\\loading.xml"};
    for (const char* key : {"translation_file_fonts", "translation_file_labels"}) {
        auto it = mStrings.find(key);
        if (it == mStrings.end() || it->second.empty())
            ok = Error(std::string(kTranslationFile) + ": no " + key);
        else
            manifests.push_back(it->second);
    }
    manifests.push_back("properties\\sounds.xml");
    auto voice = mStrings.find("translation_file_voice");
    if (voice != mStrings.end() && !voice->second.empty())
        manifests.push_back(voice->second);
    for (const std::string& manifest : manifests) {
        if (!ReadDataFile(manifest, text)) {
            ok = Error(manifest + ": missing");
            continue;
        }
        // LoadManifest comes first in the expression so it still runs after an earlier failure;
        // `ok && LoadManifest(...)` would short-circuit.
        ok = LoadManifest(manifest, text) && ok;
    }
    return ok;
}

bool DataSetIndex::LoadManifest(const std::string& fileName, const std::string& text)
{
    // The name is recorded before parsing, so manifests that fail still appear in Manifests().
    mManifests.push_back(fileName);
    Zorva::XMLParser reader;
    reader.SetStringSource(text);
    Zorva::XMLElement element;
    // Error lines carry the parser's current line number.
    auto fail = [&](const std::string& message) {
        return Error(fileName + " line " + std::to_string(reader.GetCurrentLineNum()) + ": " + message);
    };
    bool rootSeen = false;
    std::string group;
    while (reader.NextElement(&element)) {
        // Any text node aborts the manifest; entries added before the error stay in the index.
        if (element.mType == Zorva::XMLElement::TYPE_TEXT)
            return fail("text not expected: '" + element.mValue + "'");
        // End tags are skipped, so the group stays set after a closing Resources tag until the
        // next Resources tag.
        if (element.mType != Zorva::XMLElement::TYPE_START)
            continue;
        const std::string& tag = element.mValue;
        if (!rootSeen) {
            if (tag != "ResourceManifest")
                return fail("expecting ResourceManifest tag");
            rootSeen = true;
            continue;
        }
        if (tag == "Resources") {
            group = element.mAttributes["id"];
            if (group.empty())
                return fail("no id specified");
            continue;
        }
        if (group.empty())
            return fail("'" + tag + "' outside a Resources group");
        if (tag == "SetDefaults") {
            // Any trailing slash is stripped and one '/' is added: "images\\" and "images" both
            // give "images/".
            if (element.mAttributes.count("path") != 0) {
                std::string path = element.mAttributes["path"];
                if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
                    path.pop_back();
                mPathPrefix = path + "/";
            }
            if (element.mAttributes.count("idprefix") != 0)
                mIdPrefix = element.mAttributes["idprefix"];
            continue;
        }
        ResourceEntry entry;
        if (tag == "Image")
            entry.mKind = ResourceKind::Image;
        else if (tag == "Sound")
            entry.mKind = ResourceKind::Sound;
        else if (tag == "Font")
            entry.mKind = ResourceKind::Font;
        else
            return fail("invalid section '" + tag + "'");
        // All attributes are copied as written, including path and id.
        entry.mAttributes.insert(element.mAttributes.begin(), element.mAttributes.end());
        std::string path = entry.mAttributes["path"];
        if (path.empty())
            return fail("no path specified");
        // A path starting with '!' keeps no prefix; any other path gets the current default
        // prefix.
        entry.mPath = path[0] == '!' ? path : mPathPrefix + path;
        auto id = entry.mAttributes.find("id");
        // With id prefix "IMAGE_" and path "images/logo.png" and no id attribute, the id is
        // "IMAGE_logo"; the prefix also applies to explicit ids.
        entry.mId = mIdPrefix + (id != entry.mAttributes.end() ? id->second : FileNameWithoutExtension(entry.mPath));
        entry.mGroup = group;
        entry.mManifest = fileName;
        // The same id may exist once per kind, but a repeat within a kind is rejected, even across
        // manifests.
        if (Find(entry.mKind, entry.mId) != nullptr)
            return fail("resource already defined: " + entry.mId);
        mEntries.push_back(entry);
    }
    // Parser errors are checked only after NextElement stops returning elements.
    if (reader.HasFailed())
        return Error(fileName + ": " + reader.GetErrorText());
    if (!rootSeen)
        return Error(fileName + ": expecting ResourceManifest tag");
    return true;
}

SettingSources ReadGameSettings(const std::string& settingsFile, std::vector<std::string>& errors)
{
    SettingSources settings;
    // The settings file: one element a setting, its tag the type, "name" and "val".
    TiXmlDocument document;
    if (!Zorva::LoadXmlDocument(document, settingsFile) || document.RootElement() == nullptr) {
        errors.push_back(settingsFile + ": unreadable");
    } else {
        SettingCollector collector(settings, settingsFile);
        for (TiXmlElement* entry = document.RootElement()->FirstChildElement(); entry != nullptr;
             entry = entry->NextSiblingElement()) {
            const char* name = entry->Attribute("name");
            const char* value = entry->Attribute("val");
            // Elements lacking "name" or "val" are skipped without an error.
            if (name == nullptr || value == nullptr)
                continue;
            // "hex" settings land among the integers, "float" among the doubles.
            std::string type = entry->Value();
            type = type == "hex" ? "int" : type == "float" ? "double" : type;
            // Values from the settings file are kept as raw attribute text, not reformatted.
            collector.Add(type + " " + name, value);
        }
    }
    auto readProperties = [&](const std::string& file) {
        std::string text;
        if (!ReadDataFile(file, text)) {
            errors.push_back(file + ": missing");
            return;
        }
        SettingCollector collector(settings, file);
        Zorva::PropertiesParser parser(&collector);
        Zorva::Buffer buffer;
        buffer.SetData(text.data(), int(text.size()));
        if (!parser.ParseBuffer(buffer))
            errors.push_back(file + ": " + parser.GetErrorText());
    };
    readProperties(DataSetIndex::kTranslationFile);
    auto language = settings.find("string translation_file_language");
    // The last recorded value is used, whichever file has set it so far.
    if (language != settings.end() && !language->second.empty())
        readProperties(language->second.back().second);
    readProperties("properties\\gamesets.xml");
    return settings;
}

// Values are compared as text against the first file's value; only the first differing file is
// reported per key, e.g. "int x: config.xml sets 1, properties\\gamesets.xml sets 2".
std::vector<std::string> ConflictingSettings(const SettingSources& settings)
{
    std::vector<std::string> conflicts;
    for (const auto& [key, sources] : settings) {
        for (const auto& [file, value] : sources) {
            if (value == sources.front().second)
                continue;
            conflicts.push_back(key + ": " + sources.front().first + " sets " + sources.front().second + ", " + file
                                + " sets " + value);
            break;
        }
    }
    return conflicts;
}

} // namespace DataSet
