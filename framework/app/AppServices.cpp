// The application's services to the rest of the program: the output master volume,
// images (creation, loading, copies and the shared images by name), screenshots, web
// pages and the product version.
#include "framework/app/ZorvaAppBase.h"

#include "framework/audio/SoundManager.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/audio/AudioLevels.h"
#include "platform/system/Clock.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/system/UrlLauncher.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Zorva {

// ---------------------------------------------------------------------------------------
// Output master volume

double ZorvaAppBase::GetMasterVolume()
{
    // Without a sound manager the process's output volume is still there to read.
    if (mSoundManager == nullptr)
        return Platform::GetOutputVolume();
    return mSoundManager->GetWaveOutVolume();
}

void ZorvaAppBase::SetMasterVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager == nullptr)
        Platform::SetOutputVolume(volume);
    else
        mSoundManager->SetWaveOutVolume(volume);
}

// ---------------------------------------------------------------------------------------
// Images

MemoryImage* ZorvaAppBase::CreateDisplayImage()
{
    return new MemoryImage(this);
}

MemoryImage* ZorvaAppBase::LoadImage(const std::string& path, bool commit)
{
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(path, true);
    if (decoded == nullptr)
        return nullptr;
    MemoryImage* image = CreateDisplayImage();
    image->mFilePath = path;
    image->SetBits(decoded->GetBits(), decoded->mWidth, decoded->mHeight, commit);
    return image;
}

MemoryImage* ZorvaAppBase::CopyImage(MemoryImage* image)
{
    if (image == nullptr)
        return nullptr;
    return CopyImageRect(image, Rect(0, 0, image->mWidth, image->mHeight));
}

MemoryImage* ZorvaAppBase::CopyImageRect(Image* image, const Rect& rect)
{
    MemoryImage* copy = CreateDisplayImage();
    if (!copy->Create(rect.mWidth, rect.mHeight))
        return copy;
    if (auto* source = dynamic_cast<MemoryImage*>(image)) {
        // The pixels word for word: blending onto the new, transparent image would take
        // one level off every channel. Parts outside the source stay transparent.
        const Rect inside = rect.Intersection(Rect(0, 0, source->mWidth, source->mHeight));
        const uint32_t* from = inside.mWidth > 0 && inside.mHeight > 0 ? source->GetBits() : nullptr;
        if (from != nullptr) {
            uint32_t* to = copy->GetBits();
            for (int y = inside.mY; y < inside.mY + inside.mHeight; ++y)
                std::copy_n(from + int64_t(y) * source->mWidth + inside.mX, inside.mWidth,
                            to + int64_t(y - rect.mY) * rect.mWidth + (inside.mX - rect.mX));
            copy->BitsChanged();
            copy->CommitBits();
        }
    } else if (image != nullptr) {
        Graphics g(copy);
        g.DrawImage(image, -rect.mX, -rect.mY);
    }
    if (image != nullptr)
        copy->CopyAttributes(image);
    return copy;
}

SharedImageRef ZorvaAppBase::GetSharedImage(const std::string& name, const std::string& variant, bool* created)
{
    const std::pair<std::string, std::string> key(StringToUpper(name), StringToUpper(variant));
    SharedImageRef ref;
    bool inserted = false;
    {
        ScopedLock lock(GetDisplayLock());
        auto [it, isNew] = mSharedImages.try_emplace(key);
        inserted = isNew;
        ref = &it->second;
    }
    if (created != nullptr)
        *created = inserted;
    if (inserted) {
        // Loading happens outside the lock: other threads may go on meanwhile. The entry is
        // counted, so no cleanup takes it away.
        MemoryImage* image = !name.empty() && name[0] == '!' ? CreateDisplayImage() : LoadImage(name, false);
        ScopedLock lock(GetDisplayLock());
        ref.mShared->mImage = image;
    }
    return ref;
}

void ZorvaAppBase::CleanSharedImages()
{
    if (!TakeSharedImagesDirty())
        return; // nothing was let go since the last cleanup
    ScopedLock lock(GetDisplayLock());
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load() == 0) {
            delete it->second.mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
}

void ZorvaAppBase::DeleteSharedImages()
{
    ScopedLock lock(GetDisplayLock());
    for (auto& entry : mSharedImages) {
        delete entry.second.mImage;
        entry.second.mImage = nullptr;
    }
    mSharedImages.clear();
}

// ---------------------------------------------------------------------------------------
// Screenshots

namespace {

// The highest N of the files "image<N>...png" in the folder; 0 when there is none.
int HighestScreenshotNumber(const std::string& folder)
{
    int highest = 0;
    std::vector<std::string> names;
    if (!Platform::ListFolder(folder, names))
        return 0;
    for (const std::string& name : names) {
        if (name.size() < 4 || StringToLower(name.substr(name.size() - 4)) != ".png")
            continue;
        int number = 0;
        if (std::sscanf(name.c_str(), "image%d.png", &number) == 1 && number > highest)
            highest = number;
    }
    return highest;
}

std::string ToDiskPath(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace

std::string ScreenshotFileName(const std::string& folder)
{
    const std::string disk = ToDiskPath(folder);
    return disk + "image" + FormatString("%d.png", HighestScreenshotNumber(disk) + 1);
}

bool ZorvaAppBase::CopyScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    pixels.clear();
    MemoryImage* screen = mDisplay != nullptr ? mDisplay->GetScreenImage() : nullptr;
    if (screen == nullptr)
        return false;
    ScopedLock lock(GetDisplayLock());
    const uint32_t* bits = screen->GetBits();
    if (bits == nullptr)
        return false;
    width = screen->mWidth;
    height = screen->mHeight;
    pixels.assign(bits, bits + size_t(width) * size_t(height));
    return !pixels.empty();
}

void ZorvaAppBase::TakeScreenshot()
{
    if (mDisplay == nullptr || mDisplay->GetScreenImage() == nullptr)
        return;
    const std::string folder = GetAppDataFolder() + "_screenshots";
    MakeDirectories(folder);
    const std::string path = ScreenshotFileName(folder + "/");

    // The pixels are copied under the display lock and written outside it.
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!CopyScreenPixels(pixels, width, height))
        return;
    ImageLib::WritePNG(path, pixels.data(), width, height); // a failure is not reported
    // Saving takes time that the game must not owe.
    mFrameTimer->ForgetPendingTime();
}

// ---------------------------------------------------------------------------------------
// Web pages

bool ZorvaAppBase::OpenUrl(const std::string& url, bool quitAfter)
{
    if (mUrlPending && url == mPendingUrl)
        return true;
    mUrlQuitAfter = quitAfter;
    mUrlPending = true;
    mPendingUrl = url;
    mUrlOpenTime = Platform::TickCount();
    if (Platform::GetUrlLauncher().Open(url))
        return true;
    OnUrlOpenFailed(url);
    return false;
}

void ZorvaAppBase::OnUrlOpened(const std::string&)
{
    mUrlPending = false;
    if (mUrlQuitAfter)
        Shutdown();
}

void ZorvaAppBase::OnUrlOpenFailed(const std::string&)
{
    mUrlPending = false;
}

void ZorvaAppBase::CheckPendingUrl(uint32_t now)
{
    if (!mUrlPending || uint32_t(now - mTimerResumeTime) <= 5000)
        return;
    const uint32_t waited = now - mUrlOpenTime;
    if (waited > 8000 && !mActive)
        OnUrlOpened(mPendingUrl);
    else if (waited > 12000 && mActive)
        OnUrlOpenFailed(mPendingUrl);
}

// ---------------------------------------------------------------------------------------
// Product version

std::string ZorvaAppBase::GetProductVersion(const std::string& path)
{
    // Programs carry no version resource here: the build names the version of its own
    // executable, and other files have none.
    const std::string self = Platform::ExecutablePath();
    if (self.empty())
        return std::string();
    const std::optional<Platform::FileStatus> own = Platform::GetFileStatus(self);
    const std::optional<Platform::FileStatus> asked = Platform::GetFileStatus(ToDiskPath(path));
    if (!own || !asked || !own->SameFileAs(*asked))
        return std::string();
    return ZORVA_PRODUCT_VERSION;
}

} // namespace Zorva
