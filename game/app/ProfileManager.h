#pragma once

#include "game/common/Singleton.h"

#include <functional>
#include <memory>
#include <string>

class Profile;

// The five profile slots (0 to 4), one file each under the profiles folder, and the one
// current profile. The registry value "UserProfile" remembers the current slot between
// runs. Main thread only.
class ProfileManager : public Singleton<ProfileManager> {
public:
    static constexpr int kSlotCount = 5;

    // Selects the slot remembered in the registry, else the first slot that loads, else
    // none.
    ProfileManager();
    // Remembers the current slot (-1 for none) in the registry and saves the profile.
    ~ProfileManager() override;

    // Makes the slot current, saving the current profile first. True when the slot already
    // was current; a negative slot clears the slot index (the profile object stays, unsaved
    // until a slot is selected). False when the slot's file cannot be loaded: the current
    // slot and profile stay.
    bool SelectSlot(int slot);
    // Writes the current profile to its slot file; true without a current profile.
    bool SaveCurrent();
    // Writes a new default profile into the slot's file without selecting it. A current
    // slot is deleted first, which leaves no profile current. A file there that cannot be
    // read is kept aside as "<file>.corrupt" (the newest only); false, with nothing
    // written, when it cannot be.
    bool CreateSlot(int slot);
    // Deletes the slot's file; the current profile goes with it when the slot is current.
    bool DeleteSlot(int slot);

    int GetCurrentSlot() const { return mCurrentSlot; }
    // The current profile, or null.
    Profile* GetCurrentProfile() const { return mCurrentProfile.get(); }
    // A slot of 0 or more with a profile held.
    bool HasCurrentProfile() const { return mCurrentSlot >= 0 && mCurrentProfile != nullptr; }
    // Why the last load or save of a slot failed; empty after a success.
    const std::string& GetLastError() const { return mLastError; }

private:
    int mCurrentSlot = -1;
    std::unique_ptr<Profile> mCurrentProfile;
    std::string mLastError;
};

// The profiles folder: the application data folder followed by "profiles".
std::string GetProfilesFolder();
// The file of a slot: "<profiles folder>\slot<N>.profile".
std::string GetProfileSlotPath(int slot);

// The current profile's values; 0 or "" and nothing done without a current profile.
int GetProfileInt(const std::string& key);
void SetProfileInt(const std::string& key, int value);
std::string GetProfileString(const std::string& key);
void SetProfileString(const std::string& key, const std::string& value);
// Saves the current profile when a slot is current.
void SaveCurrentProfile();
// "stored_game_field_<n>", the stored board of play mode n (1 to 3).
std::string StoredGameFieldKey(int n);

// A new game over the current profile's progress, saved; the application integer
// "game_completed" goes back to 0.
void ResetGameProgress();
// Before a level is built or the road advances: the stored boards empty, the level scores
// 0, the mode-change counter full, "game_completed" 0. Not saved.
void PrepareNewLevel();

// What the new-profile window answers: 1 for OK with the player's name and way of play
// (1 timed, 2 relaxed) filled in; anything else cancels. It is shown without its cancel
// button.
using NewProfilePrompt = std::function<int(std::string& name, int& progressType)>;
// The window that asks for the first profile's name. Until one is set, the default name
// and the relaxed way of play are taken without asking.
void SetNewProfilePrompt(NewProfilePrompt prompt);
// When no slot is current: asks for a name, creates a profile in the first slot without a
// file (slot 0 normally) and selects it. False when a slot is current, the application is
// shutting down or every slot has a file (none could be read, or none is current: the
// player is not asked for a name then); true otherwise, also when the player cancelled or
// the slot could not be selected (no profile is current then).
bool CreateFirstProfile();
// The first slot without a file, or -1 when every slot has one.
int FirstSlotWithoutFile();
