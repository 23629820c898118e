/*
 * Keeps one profile loaded from five slot files and offers free functions that read and write its
 * values. At construction the manager picks the slot remembered in the registry, else the first
 * slot that loads; on destruction it writes the slot back and saves. SelectSlot saves the outgoing
 * profile before loading another. CreateSlot writes a default file without selecting it, so
 * CreateFirstProfile calls it and then SelectSlot. The free helpers go through the singleton and
 * do nothing, or answer 0 or an empty string, while no slot is current.
 */
#include "game/app/ProfileManager.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/DiskFileFunctions.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "game/app/GlobalLookups.h"
#include "game/app/Profile.h"
#include "platform/files/FileSystem.h"

using namespace Zorva;

namespace {

constexpr const char* kRegistryValue = "UserProfile";
constexpr int kRelaxedPlay = 2;

// Created on first use; holds the window installed by SetNewProfilePrompt and stays empty until
// then.
NewProfilePrompt& Prompt()
{
    static NewProfilePrompt prompt;
    return prompt;
}

// Null unless a slot of 0 or more is current with a profile held, so each helper below needs to
// test only one pointer.
Profile* CurrentProfile()
{
    ProfileManager* manager = ProfileManager::GetInstance();
    return manager->HasCurrentProfile() ? manager->GetCurrentProfile() : nullptr;
}

} // namespace

std::string GetProfilesFolder() { return GetAppDataFolder() + "profiles"; }

// Slot 2 gives "<profiles folder>\slot2.profile"; the backslashes are turned into disk separators
// before any Platform call.
std::string GetProfileSlotPath(int slot) { return FormatString("%s\\slot%d.profile", GetProfilesFolder().c_str(), slot); }

ProfileManager::ProfileManager()
{
    int remembered = -1;
    // The remembered slot is tried only when the read succeeds and the value is not negative. If
    // its file fails to load, the loop below tries slots 0 to 4 in turn and the first that loads
    // wins; otherwise no slot is current.
    if (gZorvaApp != nullptr && gZorvaApp->RegistryReadInteger(kRegistryValue, remembered) && remembered >= 0
        && SelectSlot(remembered))
        return;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SelectSlot(slot))
            return;
}

ProfileManager::~ProfileManager()
{
    // The slot is written even when it is -1, so the next run falls back to the scan.
    if (gZorvaApp != nullptr)
        gZorvaApp->RegistryWriteInteger(kRegistryValue, mCurrentSlot);
    SaveCurrent();
}

bool ProfileManager::SelectSlot(int slot)
{
    // No save or reload happens when the slot is already current.
    if (slot == mCurrentSlot)
        return true;
    // The outgoing profile is saved before the slot changes, because SaveCurrent writes to the
    // file of mCurrentSlot.
    SaveCurrent();
    if (slot < 0) {
        mCurrentSlot = slot;
        return true;
    }
    // The file is loaded into a separate object, so a failed load leaves the current profile and
    // slot untouched.
    auto profile = std::make_unique<Profile>();
    if (!profile->LoadFromFile(GetProfileSlotPath(slot), &mLastError)) {
        DebugPrintf("%s\r\n", mLastError.c_str());
        return false;
    }
    mLastError.clear();
    mCurrentProfile = std::move(profile);
    mCurrentSlot = slot;
    return true;
}

bool ProfileManager::SaveCurrent()
{
    if (!HasCurrentProfile())
        return true;
    // The folder is made on every save, so the first save of a run finds it.
    MakeDirectories(GetProfilesFolder());
    if (!mCurrentProfile->SaveToFile(GetProfileSlotPath(mCurrentSlot), &mLastError)) {
        DebugPrintf("%s\r\n", mLastError.c_str());
        return false;
    }
    mLastError.clear();
    return true;
}

bool ProfileManager::DeleteSlot(int slot)
{
    // Always answers true, whether or not a file was there.
    Platform::RemoveFile(ToDiskSeparators(GetProfileSlotPath(slot)));
    if (slot == mCurrentSlot && mCurrentProfile != nullptr) {
        mCurrentProfile.reset();
        mCurrentSlot = -1;
    }
    return true;
}

bool ProfileManager::CreateSlot(int slot)
{
    // Deleting the current slot first drops its profile, so a later SelectSlot of this slot loads
    // the fresh file instead of returning early.
    if (slot == mCurrentSlot)
        DeleteSlot(slot);
    const std::string file = ToDiskSeparators(GetProfileSlotPath(slot));
    // A damaged profile is not overwritten: it goes aside, as the settings store keeps its
    // own damaged file.
    if (Profile existing; Platform::PathExists(file) && !existing.LoadFromFile(GetProfileSlotPath(slot))) {
        if (!Platform::RenamePath(file, file + ".corrupt")) {
            mLastError = "cannot keep the damaged profile " + file + " aside";
            DebugPrintf("%s\r\n", mLastError.c_str());
            return false;
        }
        DebugPrintf("Damaged profile kept as %s.corrupt\r\n", file.c_str());
    }
    // A readable old file is removed here; a damaged one is already gone under its new name.
    Platform::RemoveFile(file);
    // The new profile is saved as the current one would be; the current one stays current.
    if (slot >= 0) {
        const Profile fresh;
        MakeDirectories(GetProfilesFolder());
        // A failed save is only logged: mLastError keeps the reason and the call still answers
        // true.
        if (!fresh.SaveToFile(GetProfileSlotPath(slot), &mLastError))
            DebugPrintf("%s\r\n", mLastError.c_str());
    }
    return true;
}

int GetProfileInt(const std::string& key)
{
    Profile* profile = CurrentProfile();
    return profile != nullptr ? profile->GetInt(key) : 0;
}

void SetProfileInt(const std::string& key, int value)
{
    if (Profile* profile = CurrentProfile())
        profile->SetInt(key, value);
}

std::string GetProfileString(const std::string& key)
{
    Profile* profile = CurrentProfile();
    return profile != nullptr ? profile->GetString(key) : std::string();
}

void SetProfileString(const std::string& key, const std::string& value)
{
    if (Profile* profile = CurrentProfile())
        profile->SetString(key, value);
}

void SaveCurrentProfile()
{
    ProfileManager* manager = ProfileManager::GetInstance();
    if (manager->HasCurrentProfile())
        manager->SaveCurrent();
}

// n = 2 gives "stored_game_field_2".
std::string StoredGameFieldKey(int n) { return FormatString("stored_game_field_%d", n); }

void ResetGameProgress()
{
    Profile* profile = CurrentProfile();
    if (profile == nullptr)
        return;
    profile->ResetGame();
    if (gZorvaApp != nullptr)
        gZorvaApp->SetInteger("game_completed", 0);
    SaveCurrentProfile();
}

void PrepareNewLevel()
{
    Profile* profile = CurrentProfile();
    if (profile == nullptr)
        return;
    // Present and empty: the board of each mode is built anew.
    for (int mode = 1; mode <= 3; ++mode)
        profile->SetBuffer(StoredGameFieldKey(mode), nullptr);
    profile->SetInt("score_level_bricks", 0);
    profile->SetInt("score_level_bonus", 0);
    profile->SetInt("score_level_combo", 0);
    profile->SetInt("game_type_moves", GameTypeMovesSetting());
    if (gZorvaApp != nullptr)
        gZorvaApp->SetInteger("game_completed", 0);
}

// Only existence is checked, so a slot whose file cannot be read counts as taken.
int FirstSlotWithoutFile()
{
    for (int slot = 0; slot < ProfileManager::kSlotCount; ++slot)
        if (!Platform::PathExists(ToDiskSeparators(GetProfileSlotPath(slot))))
            return slot;
    return -1;
}

void SetNewProfilePrompt(NewProfilePrompt prompt) { Prompt() = std::move(prompt); }

bool CreateFirstProfile()
{
    ProfileManager* manager = ProfileManager::GetInstance();
    if (manager->HasCurrentProfile() || (gZorvaApp != nullptr && gZorvaApp->mShutdown))
        return false;
    // The first slot without a file: a file may be one that failed to load, or one left when
    // no slot was current, and a new profile never overwrites it. With every slot taken the
    // player is not asked for a name that could go nowhere.
    const int slot = FirstSlotWithoutFile();
    if (slot < 0)
        return false;
    std::string name = GetLocalizedString("window_profiles_default_user_name");
    int progressType = kRelaxedPlay;
    // Without an installed window the result is 1, so the default name and relaxed play are
    // accepted.
    const int result = Prompt() ? Prompt()(name, progressType) : 1;
    if (result != 1)
        return true;
    // CreateSlot does not select the slot, hence the separate SelectSlot; the name and way of play
    // are set only once the slot is current.
    if (!manager->CreateSlot(slot))
        return true;
    if (!manager->SelectSlot(slot))
        return true;
    SetProfileString("user_name", name);
    SetProfileInt("progress_type", progressType);
    SaveCurrentProfile();
    return true;
}
