#pragma once

#include "game/screens/Singleton.h"

// The player profiles. Start-up only creates and deletes it; the slots, the profile files
// and the current profile come with the profile issue.
class ProfileManager : public Singleton<ProfileManager> {
public:
    int mCurrentSlot = -1;

    ProfileManager() = default;
    ~ProfileManager() override = default;
};

// Clears the current profile's stored boards and level scores before a new level. Nothing
// without a current slot (always so far).
void PrepareNewLevel();
