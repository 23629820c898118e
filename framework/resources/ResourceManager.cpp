/*
 * Keeps image, sound and font records in three maps by id, with lists of records per group, and
 * loads a group either at once through LoadResources or step by step through StartLoadResources
 * followed by repeated LoadNextResource calls. Each loader copies a record's options under mLock,
 * does the file work without the lock, then stores the result under the lock and calls
 * OnResourceLoaded. Fail keeps only the first error message, and once an error is set
 * LoadNextResource does nothing until the next start. Lookups return an empty value, -1 or null
 * for unknown or unloaded ids, while the OrThrow variants record an error and throw.
 */
#include "framework/resources/ResourceManager.h"

#include "framework/audio/SoundManager.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/XMLParser.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/resources/ResourceHost.h"

namespace Zorva {

namespace {

// The character set asked of system fonts: ANSI, as every text here is code page 1252.
constexpr int kAnsiCharSet = 0;

} // namespace

// mHost is set by DoLoadSound. Resetting mSoundId to -1 makes IsLoaded report the record as
// unloaded and makes a second call release nothing.
void ResourceManager::SoundRes::DeleteResource()
{
    SoundManager* sounds = mHost != nullptr ? mHost->GetSoundManager() : nullptr;
    if (mSoundId >= 0 && sounds != nullptr)
        sounds->ReleaseSound(mSoundId);
    mSoundId = -1;
}

void ResourceManager::FontRes::DeleteResource()
{
    // The pointers are nulled so that IsLoaded sees the record as unloaded and a repeated call
    // deletes nothing twice.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

bool ResourceManager::GroupNameLess::operator()(const std::string& a, const std::string& b) const
{
    // Names that differ only in letter case compare equal under this ordering.
    return CompareNoCase(a, b) < 0;
}

ResourceManager::ResourceManager(ResourceHost* host) : mHost(host) {}

ResourceManager::~ResourceManager()
{
    ScopedLock lock(mLock);
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        // Each record's content is freed before the maps are cleared. The group lists point at
        // these records, so they are cleared afterwards as well.
        for (auto& [id, res] : *map)
            res->DeleteResource();
        map->clear();
    }
    mResGroupMap.clear();
    mLoadedGroups.clear();
}

bool ResourceManager::HadError()
{
    ScopedLock lock(mLock);
    return mHasFailed;
}

std::string ResourceManager::GetErrorText()
{
    ScopedLock lock(mLock);
    return mError;
}

bool ResourceManager::Fail(const std::string& message)
{
    ScopedLock lock(mLock);
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = message;
    if (mXMLParser != nullptr) {
        if (mXMLParser->GetCurrentLineNum() > 0)
            mError += " on Line " + std::to_string(mXMLParser->GetCurrentLineNum());
        if (!mXMLParser->GetFileName().empty())
            mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

ResourceManager::ResMap& ResourceManager::MapOf(ResType type)
{
    switch (type) {
    case ResType_Sound:
        return mSoundMap;
    case ResType_Font:
        return mFontMap;
    case ResType_Image:
    // Any other type falls back to the image map.
    default:
        return mImageMap;
    }
}

ResourceManager::ResList& ResourceManager::GroupListLocked(const std::string& group)
{
    // operator[] creates an empty list for a group not seen before. Callers must hold mLock.
    return mResGroupMap[group];
}

ResourceManager::ResList ResourceManager::GetGroupList(const std::string& group)
{
    ScopedLock lock(mLock);
    // Returns a copy, so the caller can walk the list without holding the lock.
    return GroupListLocked(group);
}

bool ResourceManager::IsGroupLoaded(const std::string& group)
{
    ScopedLock lock(mLock);
    return mLoadedGroups.count(group) != 0;
}

ResourceManager::BaseRes* ResourceManager::GetResource(ResType type, const std::string& id)
{
    ScopedLock lock(mLock);
    ResMap& map = MapOf(type);
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

bool ResourceManager::IsLoaded(const BaseRes* res)
{
    // Takes no lock itself; LoadNextResource calls it with mLock held.
    switch (res->mType) {
    case ResType_Image:
        return static_cast<const ImageRes*>(res)->mImage.GetImage() != nullptr;
    case ResType_Sound:
        return static_cast<const SoundRes*>(res)->mSoundId != -1;
    case ResType_Font:
        return static_cast<const FontRes*>(res)->mFont != nullptr;
    }
    return false;
}

int ResourceManager::CountInMap(const ResMap& map, const std::string& group)
{
    int count = 0;
    for (const auto& [id, res] : map) {
        // An empty group counts every record, including those made by the program. A named group
        // counts only manifest records whose group matches regardless of case.
        if (group.empty())
            ++count;
        else if (!res->mFromProgram && CompareNoCase(res->mResGroup, group) == 0)
            ++count;
    }
    return count;
}

int ResourceManager::CountGroupResources(const std::string& group)
{
    ScopedLock lock(mLock);
    return CountInMap(mImageMap, group) + CountInMap(mSoundMap, group) + CountInMap(mFontMap, group);
}

// ---------------------------------------------------------------------------------------
// Deleting

void ResourceManager::DeleteGroupFromMap(ResMap& map, const std::string& group)
{
    ScopedLock lock(mLock);
    for (auto& [id, res] : map)
        if (group.empty() || CompareNoCase(res->mResGroup, group) == 0)
            res->DeleteResource();
}

void ResourceManager::DeleteGroup(const std::string& group)
{
    ScopedLock lock(mLock);
    DeleteGroupFromMap(mImageMap, group);
    DeleteGroupFromMap(mSoundMap, group);
    DeleteGroupFromMap(mFontMap, group);
    // Erases the group name exactly as given.
    mLoadedGroups.erase(group);
}

// ---------------------------------------------------------------------------------------
// Loading

void ResourceManager::StartLoadResources(const std::string& group)
{
    ScopedLock lock(mLock);
    // Clears any earlier failure so that it does not block this load.
    mError.clear();
    mHasFailed = false;
    mCurResGroup = group;
    GroupListLocked(group);
    mLoadGroup = group;
    mLoadIndex = 0;
    mLoadStarted = true;
}

bool ResourceManager::LoadNextResource()
{
    BaseRes* res = nullptr;
    {
        ScopedLock lock(mLock);
        // Without a StartLoadResources call, nothing loads.
        if (mHasFailed || !mLoadStarted)
            return false;
        const ResList& list = GroupListLocked(mLoadGroup);
        while (res == nullptr) {
            if (mLoadIndex >= list.size())
                return false;
            // mLoadIndex moves past every entry it reads, so records made by the program and
            // records already loaded are skipped and never revisited.
            BaseRes* next = list[mLoadIndex++];
            if (!next->mFromProgram && !IsLoaded(next))
                res = next;
        }
    }
    // The loader runs after the lock is released, and it takes mLock itself to read options and to
    // store its result.
    switch (res->mType) {
    case ResType_Image:
        return DoLoadImage(static_cast<ImageRes*>(res));
    case ResType_Sound:
        return DoLoadSound(static_cast<SoundRes*>(res));
    case ResType_Font:
        return DoLoadFont(static_cast<FontRes*>(res));
    }
    // An unknown type returns false, which ends the LoadResources loop.
    return false;
}

bool ResourceManager::LoadResources(const std::string& group)
{
    StartLoadResources(group);
    // Each step returns false once the list is exhausted or a load fails, which ends the loop.
    while (LoadNextResource()) {
    }
    ScopedLock lock(mLock);
    if (mHasFailed)
        return false;
    // A group is recorded as loaded only when no failure was recorded.
    mLoadedGroups.insert(group);
    return true;
}

// Called after each successful load, once the record holds its result. It does nothing here.
void ResourceManager::OnResourceLoaded(BaseRes* res) { (void)res; }

bool ResourceManager::ApplyAlphaImage(MemoryImage* image, const std::string& imagePath, const std::string& alphaPath)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImageFile(alphaPath, true);
    if (alpha == nullptr)
        return Fail("Failed to load image: " + alphaPath);
    // The two images must match in size exactly.
    if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
        return Fail("AlphaImage size mismatch between " + imagePath + " and " + alphaPath);
    uint32_t* bits = image->GetBits();
    const uint32_t* alphaBits = alpha->GetBits();
    if (bits == nullptr || alphaBits == nullptr)
        return Fail("Failed to load image: " + alphaPath);
    const int64_t count = int64_t(image->mWidth) * image->mHeight;
    // The low byte of each alpha-image pixel becomes the new alpha. Example: colour 0x00123456
    // with alpha pixel 0x000000C8 gives 0xC8123456.
    for (int64_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | (alphaBits[i] << 24);
    image->BitsChanged();
    return true;
}

bool ResourceManager::ApplyAlphaGridImage(MemoryImage* image, const std::string& imagePath,
                                          const std::string& gridPath, int rows, int cols)
{
    std::unique_ptr<ImageLib::Image> grid = ImageLib::LoadImageFile(gridPath, true);
    if (grid == nullptr)
        return Fail("Failed to load image: " + gridPath);
    // Every cel takes the same alpha from the grid image. Example: a 256×128 image with 4 columns
    // and 2 rows needs a 64×64 grid image.
    const int celWidth = image->mWidth / cols;
    const int celHeight = image->mHeight / rows;
    if (grid->mWidth != celWidth || grid->mHeight != celHeight)
        return Fail("GridAlphaImage size mismatch between " + imagePath + " and " + gridPath);
    uint32_t* bits = image->GetBits();
    const uint32_t* gridBits = grid->GetBits();
    if (bits == nullptr || gridBits == nullptr)
        return Fail("Failed to load image: " + gridPath);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            for (int y = 0; y < celHeight; ++y) {
                // The row offset is computed in int64, so large images cannot overflow int.
                uint32_t* line = bits + int64_t(row * celHeight + y) * image->mWidth + int64_t(col) * celWidth;
                const uint32_t* alphaLine = gridBits + int64_t(y) * celWidth;
                for (int x = 0; x < celWidth; ++x)
                    line[x] = (line[x] & 0x00FFFFFF) | (alphaLine[x] << 24);
            }
        }
    }
    image->BitsChanged();
    return true;
}

bool ResourceManager::DoLoadImage(ImageRes* res)
{
    if (mHost == nullptr)
        return Fail("Failed to load image: " + res->mPath);

    // The options as they stand now; the record itself is only touched under the lock.
    std::string path, variant, alphaPath, gridPath;
    uint32_t alphaColor;
    bool palettize, a4r4g4b4, a8r8g8b8, minsubdivide, ddsurface, purgeBits;
    int rows, cols, cels;
    AnimInfo anim;
    {
        ScopedLock lock(mLock);
        path = res->mPath;
        variant = res->mVariant;
        alphaPath = res->mAlphaImage;
        gridPath = res->mAlphaGridImage;
        alphaColor = res->mAlphaColor;
        palettize = res->mPalletize;
        a4r4g4b4 = res->mA4R4G4B4;
        a8r8g8b8 = res->mA8R8G8B8;
        minsubdivide = res->mMinimizeSubdivide;
        ddsurface = res->mDDSurface;
        purgeBits = res->mPurgeBits;
        rows = res->mRows;
        cols = res->mCols;
        cels = res->mNumCels;
        anim = res->mAnimInfo;
    }

    bool created = false;
    SharedImageRef ref;
    {
        // The alpha colour is in effect only around the shared-image call.
        ImageLib::ScopedAlphaOnlyColor color(alphaColor);
        ref = mHost->GetSharedImage(path, variant, &created);
    }
    MemoryImage* image = ref.GetImage();
    if (image == nullptr)
        return Fail("Failed to load image: " + path);

    // An image already in the cache was set up by the record that loaded it, unless that
    // failed: its alpha files were refused before any pixel changed, so it is set up again
    // instead of being taken without its alpha.
    const std::pair<std::string, std::string> key(StringToUpper(path), StringToUpper(variant));
    bool setUp = created;
    if (!setUp) {
        ScopedLock lock(mLock);
        setUp = mUnfinishedImages.count(key) != 0;
    }
    if (setUp) {
        // The alpha image is applied before the grid, and a failure skips the rest. The key stays
        // recorded so that the next record loading this image tries the setup again.
        if ((!alphaPath.empty() && !ApplyAlphaImage(image, path, alphaPath)) ||
            (!gridPath.empty() && !ApplyAlphaGridImage(image, path, gridPath, rows, cols))) {
            ScopedLock lock(mLock);
            mUnfinishedImages.insert(key);
            return false;
        }
        ScopedLock lock(mLock);
        mUnfinishedImages.erase(key);
    }
    image->CommitBits();
    image->mPurgeRequested = purgeBits;

    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    // An image without alpha asks for a surface when it is a DDImage and has its bits purged. An
    // image with alpha keeps its bits.
    if (ddsurface) {
        image->CommitBits();
        if (!image->mHasAlpha) {
            if (surfaceImage != nullptr)
                surfaceImage->mWantsSurface = true;
            image->mPurgeRequested = true;
        }
    }
    if (palettize) {
        // With a surface present, palettizing is only requested. Without one it runs now.
        if (surfaceImage != nullptr && surfaceImage->mSurface != nullptr)
            image->mPalettizeRequested = true;
        else
            image->Palettize();
    }
    if (a4r4g4b4)
        image->mTextureFlags |= 4;
    if (a8r8g8b8)
        image->mTextureFlags |= 8;
    if (minsubdivide)
        image->mTextureFlags |= 1;
    if (anim.mType != AnimType_None)
        image->mAnimInfo = std::make_unique<AnimInfo>(anim);
    image->mCelRows = rows;
    image->mCelCols = cols;
    image->mCelCount = cels;
    // The purge comes last, after every step that reads the bits.
    if (image->mPurgeRequested)
        image->PurgeBits();

    {
        ScopedLock lock(mLock);
        // The result is stored last, so FindImage and IsLoaded see the record as loaded only after
        // its setup is done.
        res->mImage = ref;
    }
    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::DoLoadSound(SoundRes* res)
{
    std::string path;
    double volume;
    int pan;
    {
        ScopedLock lock(mLock);
        path = res->mPath;
        volume = res->mVolume;
        pan = res->mPanning;
    }
    SoundManager* sounds = mHost != nullptr ? mHost->GetSoundManager() : nullptr;
    if (sounds == nullptr)
        return Fail("Failed to load sound: " + path);

    const int soundId = sounds->GetFreeSoundId();
    if (soundId < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSound(soundId, path))
        return Fail("Failed to load sound: " + path);
    // A negative volume and a pan of 0 both leave the sound manager's defaults in place.
    if (volume >= 0)
        sounds->SetBaseVolume(soundId, volume);
    if (pan != 0)
        sounds->SetBasePan(soundId, pan);

    {
        ScopedLock lock(mLock);
        res->mSoundId = soundId;
        // The host is kept so that DeleteResource can release the id later.
        res->mHost = mHost;
    }
    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::DoLoadFont(FontRes* res)
{
    std::string path, imagePath, tags;
    bool sysFont, bold, italic, underline, shadow;
    int size;
    {
        ScopedLock lock(mLock);
        path = res->mPath;
        imagePath = res->mImagePath;
        tags = res->mTags;
        sysFont = res->mSysFont;
        bold = res->mBold;
        italic = res->mItalic;
        underline = res->mUnderline;
        shadow = res->mShadow;
        size = res->mSize;
    }

    std::unique_ptr<MemoryImage> fontImage; // declared first: the font goes before its image
    std::unique_ptr<Font> font;
    // There are four kinds of font: a system font, an image font with its own sheet, a copy of
    // another font named after "!ref:", or an image font loaded through the font host.
    if (sysFont) {
        auto* system = new SysFont(mHost != nullptr ? mHost->GetFontHost() : nullptr, path, size, kAnsiCharSet, bold,
                                   italic, underline);
        system->mDrawShadow = shadow;
        font.reset(system);
    } else if (!imagePath.empty()) {
        fontImage.reset(mHost != nullptr ? mHost->LoadImage(imagePath, true) : nullptr);
        if (fontImage == nullptr)
            return Fail("Failed to load image: " + imagePath);
        font = std::make_unique<ImageFont>(fontImage.get(), path);
    } else if (path.rfind("!ref:", 0) == 0) {
        // Example: "!ref:Title" gives "Title". The referenced font must already be loaded, or
        // FindFont returns null.
        const std::string refId = path.substr(5);
        Font* other = FindFont(refId);
        if (other == nullptr)
            return Fail("Ref font not found: " + refId);
        font.reset(other->Duplicate());
    } else {
        FontHost* fontHost = mHost != nullptr ? mHost->GetFontHost() : nullptr;
        if (fontHost == nullptr)
            return Fail("Failed to load font: " + path);
        font = std::make_unique<ImageFont>(fontHost, path);
    }

    // Only image fonts are checked for initialized data and given tags.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (imageFont->mFontData == nullptr || !imageFont->mFontData->mInitialized)
            return Fail("Failed to load font: " + path); // the font and its image go here
        if (!tags.empty()) {
            size_t start = 0;
            while (start < tags.size()) {
                // Tags are split on commas and whitespace, and empty pieces are skipped. Example:
                // "bold, big" adds "bold" and "big".
                size_t end = tags.find_first_of(", \r\n\t", start);
                if (end == std::string::npos)
                    end = tags.size();
                if (end > start)
                    imageFont->AddTag(tags.substr(start, end - start));
                start = end + 1;
            }
            imageFont->EnsureActiveLayers();
        }
    }

    {
        ScopedLock lock(mLock);
        // Ownership passes to the record, and FontRes::DeleteResource frees both objects.
        res->mFont = font.release();
        res->mImage = fontImage.release();
    }
    OnResourceLoaded(res);
    return true;
}

// ---------------------------------------------------------------------------------------
// Lookup

SharedImageRef ResourceManager::FindImage(const std::string& id)
{
    ScopedLock lock(mLock);
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return SharedImageRef();
    const auto* res = static_cast<const ImageRes*>(it->second.get());
    // A record whose image has not loaded gives an empty reference, the same as an unknown id.
    return res->mImage.GetImage() != nullptr ? res->mImage : SharedImageRef();
}

int ResourceManager::FindSoundId(const std::string& id)
{
    ScopedLock lock(mLock);
    auto it = mSoundMap.find(id);
    // -1 means either an unknown id or a sound not loaded yet.
    return it == mSoundMap.end() ? -1 : static_cast<const SoundRes*>(it->second.get())->mSoundId;
}

Font* ResourceManager::FindFont(const std::string& id)
{
    ScopedLock lock(mLock);
    auto it = mFontMap.find(id);
    // Null means either an unknown id or a font not loaded yet.
    return it == mFontMap.end() ? nullptr : static_cast<const FontRes*>(it->second.get())->mFont;
}

SharedImageRef ResourceManager::GetImageOrThrow(const std::string& id)
{
    ScopedLock lock(mLock);
    SharedImageRef ref = FindImage(id);
    if (ref.GetImage() == nullptr) {
        // Fail keeps any earlier message, so the exception can carry an earlier error rather than
        // this one.
        Fail(FormatString("Image resource not found: %s", id.c_str()));
        throw ResourceManagerException(mError);
    }
    return ref;
}

int ResourceManager::GetSoundOrThrow(const std::string& id)
{
    ScopedLock lock(mLock);
    const int soundId = FindSoundId(id);
    if (soundId == -1) {
        // As with images, the thrown text is whichever error was recorded first.
        Fail(FormatString("Sound resource not found: %s", id.c_str()));
        throw ResourceManagerException(mError);
    }
    return soundId;
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    ScopedLock lock(mLock);
    Font* font = FindFont(id);
    if (font == nullptr) {
        // As with images, the thrown text is whichever error was recorded first.
        Fail(FormatString("Font resource not found: %s", id.c_str()));
        throw ResourceManagerException(mError);
    }
    return font;
}

} // namespace Zorva
