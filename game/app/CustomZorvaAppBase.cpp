/*
 * Adds a typed settings reader, a per-frame game clock, sound switching, frame pacing, focus
 * pausing and debug keys to the framework application. ReadSettingsFile routes each child of a
 * "settings" root by tag to the property setters or to mNamedRects, collecting unreadable entries
 * as warnings. Initialize hooks the timer and image lookup before the framework starts, after
 * which FractionalUpdate feeds each frame's fraction into mAccumulatedUpdateTime and the timer. A
 * focus loss while running sets mPaused, which halts that clock until focus returns.
 */
#include "game/app/CustomZorvaAppBase.h"

#include "framework/audio/DSoundManager.h"
#include "framework/audio/MusicInterface.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/TinyXmlFunctions.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameClock.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/EffectImages.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/VirtualKeys.h"

#include <cerrno>
#include <cstdlib>

using namespace Zorva;

CustomZorvaAppBase* gCustomApp = nullptr;

namespace {

constexpr int kKeyF3 = Platform::VK_F1 + 2;
constexpr int kKeyF8 = Platform::VK_F1 + 7;
constexpr int kKeyF11 = Platform::VK_F1 + 10;
constexpr size_t kMaxHexDigits = 254;

// Accepts only when strtol consumed every character and the result fits in 32 bits; on failure out
// is left untouched. Leading whitespace is skipped but trailing text is not: "12" gives 12, while
// "12px" and "12 " fail.
bool ParseWholeInt(const char* text, int& out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

bool ParseWholeDouble(const char* text, double& out)
{
    if (text == nullptr || *text == '\0')
        return false;
    return StringToDouble(text, out);
}

// Parses up to 32 bits, and strtoul also takes an optional 0x prefix. The result goes through
// uint32_t, so on two's-complement targets "FFFFFFFF" yields -1, while "100000000" fails the range
// test.
bool ParseHex(const char* text, int& out)
{
    if (text == nullptr || *text == '\0' || std::string(text).size() > kMaxHexDigits)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFul)
        return false;
    out = int(uint32_t(value));
    return true;
}

// "true", "TRUE", "1" and any other non-empty text are true; "false", "FALSE", "0" and
// the empty text are false.
bool ParseSettingBool(const std::string& text)
{
    if (text.empty() || text == "false" || text == "FALSE" || text == "0")
        return false;
    return true;
}

// A missing or unparsable attribute reads as 0, because ParseWholeInt leaves value unchanged on
// failure.
int IntAttributeOrZero(const TiXmlElement* element, const char* name)
{
    int value = 0;
    ParseWholeInt(element->Attribute(name), value);
    return value;
}

} // namespace

CustomZorvaAppBase::CustomZorvaAppBase()
{
    gCustomApp = this;
}

CustomZorvaAppBase::~CustomZorvaAppBase()
{
    ShutdownTimer();
    mNamedRects.clear();
    // Clears the global only while it still names this object, so an instance constructed later
    // keeps it.
    if (gCustomApp == this)
        gCustomApp = nullptr;
}

bool CustomZorvaAppBase::ReadSettingsFile(const std::string& fileName)
{
    TiXmlDocument document;
    if (!LoadXmlDocument(document, fileName))
        return false;
    TiXmlElement* root = document.RootElement();
    // A wrong root adds a warning but returns before the printing loop, so that warning is not
    // printed here.
    if (root == nullptr || std::string(root->Value()) != "settings") {
        mSettingsWarnings.push_back(fileName + ": the root element is not \"settings\"");
        return false;
    }
    for (TiXmlElement* entry = root->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
        const std::string tag = entry->Value();
        const char* nameText = entry->Attribute("name");
        const std::string name = nameText != nullptr ? nameText : "";
        const char* value = entry->Attribute("val");
        auto skip = [&](const char* why) {
            mSettingsWarnings.push_back(FormatString("%s line %d: %s entry \"%s\" skipped: %s", fileName.c_str(),
                                                     entry->Row(), tag.c_str(), name.c_str(), why));
        };
        // Only these five tags need "val". rect and position read x, y, width and height instead,
        // and any other tag is ignored without a warning.
        const bool valued = tag == "int" || tag == "float" || tag == "string" || tag == "bool" || tag == "hex";
        if (valued && value == nullptr) {
            skip("no \"val\"");
            continue;
        }
        if (tag == "int") {
            int number = 0;
            if (ParseWholeInt(value, number))
                SetInteger(name, number);
            else
                skip("not a whole number");
        } else if (tag == "float") {
            double number = 0;
            if (ParseWholeDouble(value, number))
                SetDouble(name, number);
            else
                skip("not a number");
        } else if (tag == "string") {
            // string and bool entries cannot fail once "val" exists.
            SetString(name, StringToWide(value));
        } else if (tag == "bool") {
            SetBoolean(name, ParseSettingBool(value));
        } else if (tag == "hex") {
            int number = 0;
            if (ParseHex(value, number))
                SetInteger(name, number);
            else
                skip("not a hexadecimal number");
        } else if (tag == "rect" || tag == "position") {
            // Absent coordinates become 0, so a rect with only x="5" stores (5, 0, 0, 0); a
            // repeated name replaces the earlier rectangle.
            SetNamedRect(name, IntAttributeOrZero(entry, "x"), IntAttributeOrZero(entry, "y"),
                         IntAttributeOrZero(entry, "width"), IntAttributeOrZero(entry, "height"));
        }
    }
    // mSettingsWarnings is never cleared here, so each successful read prints every warning
    // gathered so far, including those from earlier files.
    for (const std::string& warning : mSettingsWarnings)
        Zorva::DebugPrintf("%s\r\n", warning.c_str());
    return true;
}

void CustomZorvaAppBase::SetNamedRect(const std::string& name, int x, int y, int width, int height)
{
    mNamedRects[name] = Rect(x, y, width, height);
}

void CustomZorvaAppBase::Initialize()
{
    InstallTimerCallbacks();
    SetEffectImageLookup(&GetImageById);
    ZorvaAppBase::Initialize();
    // The main loop calls FractionalUpdate once per drawn frame.
    mVsyncUpdates = true;
}

void CustomZorvaAppBase::FractionalUpdate(float fraction)
{
    // Four frames of 0.25 add 1.0 tick while the clock runs; the framework update still runs even
    // when paused.
    if (mVsyncUpdates && !mPaused) {
        mAccumulatedUpdateTime += fraction;
        UpdateTimer();
    }
    ZorvaAppBase::FractionalUpdate(fraction);
}

MusicInterface* CustomZorvaAppBase::CreateMusicInterface(Platform::Window* window)
{
    if (mNoSound)
        return new MusicInterface();
    return ZorvaAppBase::CreateMusicInterface(window);
}

void CustomZorvaAppBase::RecreateSoundManager()
{
    // Both objects are rebuilt, so the stored volumes are applied again to the new instances. With
    // mNoSound set, the sound manager gets no window and CreateMusicInterface returns the plain
    // interface.
    delete mSoundManager;
    mSoundManager = new DSoundManager(mNoSound ? nullptr : mMainWindow.get(), mUseFmod);
    SetSfxVolume(mSfxVolume);
    delete mMusicInterface;
    mMusicInterface = CreateMusicInterface(mMainWindow.get());
    SetMusicVolume(mMusicVolume);
}

void CustomZorvaAppBase::OnBeforeDisplayInit()
{
    // Without adjust_jerking the framework's pacing flags are left as they were. With it, windowed
    // mode waits for vertical sync and full screen paces itself by sleeping.
    if (!GetBoolean("adjust_jerking", false))
        return;
    if (mWindowed) {
        mWaitForVSync = true;
        mSleepPacedVSync = false;
    } else {
        mWaitForVSync = false;
        mSleepPacedVSync = true;
    }
}

bool CustomZorvaAppBase::IsCustomCursorWanted()
{
    bool wanted = false;
    // A stored registry value wins over the setting. OnLoadingComplete writes that value, so after
    // a full load the setting no longer decides.
    if (RegistryReadBoolean("custom_cursor", wanted))
        return wanted;
    return GetBoolean("custom_cursor", true);
}

void CustomZorvaAppBase::OnLostFocus()
{
    SetCursor(kArrowCursor);
    // A window that starts without the focus (no window manager, a headless display) has
    // lost nothing: only a loss while the main loop runs pauses the game.
    if (mRunning)
        mPaused = true;
}

void CustomZorvaAppBase::OnGotFocus()
{
    // Focus always unpauses, but the cursor is changed only once loading has finished.
    mPaused = false;
    if (mLoaded)
        SetCursor(IsCustomCursorWanted() ? kNoCursor : kArrowCursor);
}

bool CustomZorvaAppBase::OnDebugKey(int key)
{
    // Returns whether the key was handled; every key other than F3, F8 and F11 reports false.
    switch (key) {
    case kKeyF3: // the overlay and the video statistics work as in the framework
    case kKeyF8:
        return ZorvaAppBase::OnDebugKey(key);
    case kKeyF11:
        TakeScreenshot();
        return true;
    default:
        return false;
    }
}
