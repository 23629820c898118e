#pragma once

#include "framework/files/CriticalSection.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/SharedImageRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Zorva {

class Font;
class MemoryImage;
class ResourceHost;
class SoundManager;
class XMLElement;
class XMLParser;

// Thrown by the Get...OrThrow lookups; carries the manager's error text of the moment.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string what) : mWhat(std::move(what)) {}
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    std::string mWhat;
};

// Images, sounds and fonts by string id. Resource manifests (XML) name every resource,
// sort them into groups and give their load options; nothing loads while a manifest is
// read. Groups then load one resource at a time (LoadNextResource), so that a loading
// thread can count progress, and their loaded objects can be dropped again (DeleteGroup).
//
// Ids compare exactly; group names compare without regard to letter case everywhere.
// The first error is kept (with its line and file while a manifest is read) until a
// loading operation starts afresh.
//
// Threads: one thread parses or loads at a time (the loading thread), while others look
// resources up. Every table, the error state and each record's loaded object are guarded
// by one lock; files are decoded outside it. Records live as long as the manager, so
// record pointers stay valid.
class ResourceManager {
public:
    enum ResType : int32_t { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    // One resource named by a manifest. Only the loaded object comes and goes.
    class BaseRes {
    public:
        ResType mType;
        std::string mId;       // after the id prefix
        std::string mResGroup; // the group it was first defined in
        std::string mPath;     // after the path prefix, or the "!" value as written
        std::map<std::string, std::string> mXMLAttributes;
        bool mFromProgram = false; // path "!program": the program supplies it, never loaded here

        explicit BaseRes(ResType type) : mType(type) {}
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        // Drops the loaded object and keeps the record.
        virtual void DeleteResource() {}
    };

    class ImageRes : public BaseRes {
    public:
        SharedImageRef mImage; // empty until loaded
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mMinimizeSubdivide = false;
        bool mDDSurface = false;
        bool mPurgeBits = false; // "nobits", decided while the manifest is read
        int32_t mRows = 1;
        int32_t mCols = 1;
        int32_t mNumCels = 1;
        uint32_t mAlphaColor = 0xFFFFFF; // of a picture made from an alpha file alone
        AnimInfo mAnimInfo;

        ImageRes() : BaseRes(ResType_Image) {}
        void DeleteResource() override { mImage.Release(); }
    };

    class SoundRes : public BaseRes {
    public:
        int32_t mSoundId = -1;   // -1 until loaded
        double mVolume = -1.0;   // below 0: not given, the id's base volume stays
        int32_t mPanning = 0;    // hundredths of a decibel; 0: the id's base pan stays
        // Releasing asks the host for its sound manager of the moment: the program may
        // have replaced the one the sound was loaded into.
        ResourceHost* mHost = nullptr;

        SoundRes() : BaseRes(ResType_Sound) {}
        void DeleteResource() override;
    };

    class FontRes : public BaseRes {
    public:
        Font* mFont = nullptr;           // owned; null until loaded
        MemoryImage* mImage = nullptr;   // owned glyph strip of an "image" font
        std::string mImagePath;          // "image": a glyph strip; mPath is then its metrics file
        std::string mTags;
        bool mSysFont = false;           // mPath is then the face name
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int32_t mSize = -1;              // points, system fonts only

        FontRes() : BaseRes(ResType_Font) {}
        ~FontRes() override { DeleteResource(); }
        void DeleteResource() override;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::vector<BaseRes*>;

    // Orders group names without regard to letter case.
    struct GroupNameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    // The host supplies images, the sound manager and the 3D flag; it may be null for a
    // manager that only reads manifests (loading then fails).
    explicit ResourceManager(ResourceHost* host);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads one manifest into the tables; records and groups add up over all files. True
    // when no error was recorded, now or pending from before; what was read before an
    // error stays defined.
    bool ParseResourcesFile(const std::string& fileName);
    // The same, except that a resource of an id already defined replaces the old record's
    // path and options (keeping its group and loaded object) instead of failing.
    bool ReparseResourcesFile(const std::string& fileName);

    bool HadError();
    std::string GetErrorText();
    // Records the error unless one is kept already; always false. While a manifest is
    // read, " on Line N" and " in File 'name'" are appended.
    bool Fail(const std::string& message);

    // Virtual steps of parsing, loading and lookup, in the order of the class's slots.
    // Common attributes of every resource element; takes ownership of the record when it
    // is added (res is then null).
    virtual bool ParseCommonResource(XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map);
    virtual bool ParseSoundResource(XMLElement& element);
    virtual bool ParseImageResource(XMLElement& element);
    virtual bool ParseFontResource(XMLElement& element);
    virtual bool ParseSetDefaults(XMLElement& element);
    // The elements of one "Resources" group, after its start tag.
    virtual bool ParseResourceGroup();
    // Drops the loaded objects of the group's records.
    virtual void DeleteGroup(const std::string& group);
    // Every record of the map when the group is empty.
    virtual void DeleteGroupFromMap(ResMap& map, const std::string& group);
    virtual bool DoLoadImage(ImageRes* res);
    virtual bool DoLoadFont(FontRes* res);
    virtual bool DoLoadSound(SoundRes* res);
    virtual ~ResourceManager();
    // Loads the next record of the started group that needs it: true when one was loaded;
    // false when the group is done, nothing was started, an error is pending or the load
    // failed (HadError tells).
    virtual bool LoadNextResource();
    virtual void OnResourceLoaded(BaseRes* res);
    // Clears the error state and puts the loading cursor at the group's start.
    virtual void StartLoadResources(const std::string& group);
    // The whole group; true when every resource loaded (the group then counts as loaded).
    virtual bool LoadResources(const std::string& group);
    // Like the finders, but a missing or unloaded resource records "... resource not
    // found: id" (unless an error is pending) and throws ResourceManagerException.
    virtual SharedImageRef GetImageOrThrow(const std::string& id);
    virtual int GetSoundOrThrow(const std::string& id);
    virtual Font* GetFontOrThrow(const std::string& id);

    // Records of the group that are not program-supplied, loaded or not; with an empty
    // name every record of all kinds. The total a progress count may reach.
    int CountGroupResources(const std::string& group);
    // Empty reference, -1 or null when the id is missing or not loaded; never an error.
    SharedImageRef FindImage(const std::string& id);
    int FindSoundId(const std::string& id);
    Font* FindFont(const std::string& id); // stays the manager's
    // A copy of the group's record list in manifest order (the group is made when new).
    ResList GetGroupList(const std::string& group);
    // Whether LoadResources last completed the group without error (and no DeleteGroup since).
    bool IsGroupLoaded(const std::string& group);
    // The record of an id, or null. Its options must not be read while a manifest is parsed.
    BaseRes* GetResource(ResType type, const std::string& id);

protected:
    // The record counts as loaded when its loaded object exists.
    static bool IsLoaded(const BaseRes* res);
    ResMap& MapOf(ResType type);
    ResList& GroupListLocked(const std::string& group);
    bool ParseResourcesFileLocked(const std::string& fileName);
    // Adds the new record, or with redefinition allowed gives the existing one of its id
    // with the new path and attributes; null on failure.
    BaseRes* DefineResource(XMLElement& element, std::unique_ptr<BaseRes> res, ResMap& map);
    int CountInMap(const ResMap& map, const std::string& group);
    bool ApplyAlphaImage(MemoryImage* image, const std::string& imagePath, const std::string& alphaPath);
    bool ApplyAlphaGridImage(MemoryImage* image, const std::string& imagePath, const std::string& gridPath,
                             int rows, int cols);

    ResourceHost* mHost;
    CriticalSection mLock;

    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    std::map<std::string, ResList, GroupNameLess> mResGroupMap;
    std::set<std::string, GroupNameLess> mLoadedGroups;
    // Shared images (upper-cased path, variant) whose alpha files failed when they were made.
    std::set<std::pair<std::string, std::string>> mUnfinishedImages;

    std::string mError;
    bool mHasFailed = false;

    XMLParser* mXMLParser = nullptr; // only while a manifest is read
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;

    // The loading cursor: the group being loaded and the index of its next record.
    bool mLoadStarted = false;
    std::string mLoadGroup;
    size_t mLoadIndex = 0;
};

} // namespace Zorva
