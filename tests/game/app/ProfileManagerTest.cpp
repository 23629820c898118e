/*
 * Tests the profile manager singleton and the free functions around it against slot files in a
 * temporary app-data folder. The fixture points the app-data folder at the temporary directory and
 * sets a registry key and a default user name. Start() then rebuilds the manager as at start-up.
 * The manager reads the remembered slot from the registry value "UserProfile" when it starts, and
 * writes it and saves when the instance is deleted, so tests delete and restart it to see what
 * persists. Damaged slots are made by flipping one bit in a saved file.
 */
#include "game/app/ProfileManager.h"

#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "game/app/Profile.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorva;

namespace {

class ProfileManagerTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    // data is declared before folder because folder reads its path. The trailing slash gives
    // GetProfilesFolder the form data.Path() + "/profiles" that the first test expects.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    ProfileManagerTest()
    {
        app.mRegistryKey = "Talvenor Studio\\ProfileTest";
        // The name that new profiles receive: CreateSlot writes "PLAYER", and the first-profile
        // prompt is offered it.
        app.SetString("window_profiles_default_user_name", StringToWide("PLAYER"));
    }
    ~ProfileManagerTest() override
    {
        // Deleting the manager saves and writes the remembered slot. The prompt is cleared because
        // several tests install lambdas that capture their locals by reference.
        ProfileManager::DeleteInstance();
        SetNewProfilePrompt(nullptr);
    }

    // Written with forward slashes, whereas GetProfileSlotPath joins with a backslash.
    static std::string SlotFile(int slot) { return "profiles/slot" + std::to_string(slot) + ".profile"; }
    bool SlotExists(int slot) const { return std::filesystem::exists(data.File(SlotFile(slot))); }
    std::string SlotBytes(int slot) const { return data.ReadFile(SlotFile(slot)); }
    // A slot file holding a profile of that name.
    void WriteSlot(int slot, const std::string& name)
    {
        std::filesystem::create_directories(data.File("profiles"));
        Profile profile;
        profile.SetString("user_name", name);
        ASSERT_TRUE(profile.SaveToFile(data.File(SlotFile(slot))));
    }
    // Flipping bit 0x40 of byte 20 makes the load fail with an error that mentions "damaged". A
    // saved profile with a name is longer than 21 bytes.
    void WriteDamagedSlot(int slot)
    {
        WriteSlot(slot, "DAMAGED");
        std::string bytes = SlotBytes(slot);
        bytes[20] = char(bytes[20] ^ 0x40);
        data.WriteFile(SlotFile(slot), bytes);
    }
    // A fresh manager as at start-up.
    ProfileManager* Start()
    {
        ProfileManager::DeleteInstance();
        return ProfileManager::GetInstance();
    }
    int Remembered()
    {
        // A sentinel that differs from every value the tests store; the expectation fails if the
        // value is absent.
        int value = 1234;
        EXPECT_TRUE(app.RegistryReadInteger("UserProfile", value));
        return value;
    }
};

} // namespace

TEST_F(ProfileManagerTest, SlotPathsLieInTheProfilesFolder)
{
    EXPECT_EQ(GetProfilesFolder(), data.Path() + "/profiles");
    EXPECT_EQ(GetProfileSlotPath(3), data.Path() + "/profiles\\slot3.profile");
    EXPECT_EQ(StoredGameFieldKey(2), "stored_game_field_2");
}

TEST_F(ProfileManagerTest, StartUpTakesTheRememberedSlotElseTheFirstLoadableOne)
{
    WriteSlot(1, "ONE");
    WriteSlot(2, "TWO");
    WriteDamagedSlot(3);
    const std::string damaged = SlotBytes(3);

    // Slot 0 has no file, so the first loadable slot is 1. Only a remembered 2 is honoured. Slot 3
    // is damaged, slot 4 has no file, and -1 or an absent value fall back as well.
    const struct {
        int remembered; // -2: no registry value
        int expected;
    } cases[] = {{2, 2}, {3, 1}, {4, 1}, {-1, 1}, {-2, 1}};
    for (const auto& c : cases) {
        // Deleting writes the remembered value, so each case must set its own value after the
        // delete, or it would be overwritten.
        ProfileManager::DeleteInstance(); // it writes the value when it goes
        if (c.remembered == -2)
            app.RegistryEraseValue("UserProfile");
        else
            app.RegistryWriteInteger("UserProfile", c.remembered);
        ProfileManager* manager = Start();
        EXPECT_EQ(manager->GetCurrentSlot(), c.expected) << c.remembered;
        EXPECT_EQ(GetProfileString("user_name"), c.expected == 2 ? "TWO" : "ONE");
    }
    // A failed load never rewrites the slot file.
    EXPECT_EQ(SlotBytes(3), damaged); // a damaged file is left as it was
}

TEST_F(ProfileManagerTest, WithoutProfilesNothingIsReadOrWrittenAndTheRegistryGetsMinusOne)
{
    // No slot file exists, so the remembered 2 is ignored. Setters do nothing, getters give 0 or
    // "", saves report success without creating the folder, and the delete stores -1.
    app.RegistryWriteInteger("UserProfile", 2);
    ProfileManager* manager = Start();
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    SetProfileInt("score_total", 5);
    SetProfileString("user_name", "X");
    EXPECT_EQ(GetProfileInt("score_total"), 0);
    EXPECT_EQ(GetProfileString("user_name"), "");
    SaveCurrentProfile();
    PrepareNewLevel();
    ResetGameProgress();
    EXPECT_TRUE(manager->SaveCurrent());
    EXPECT_FALSE(std::filesystem::exists(data.File("profiles")));
    ProfileManager::DeleteInstance();
    EXPECT_EQ(Remembered(), -1);
}

TEST_F(ProfileManagerTest, SwitchingSlotsSavesTheOldProfileAndAFailedSwitchKeepsIt)
{
    WriteSlot(0, "ZERO");
    WriteSlot(1, "ONE");
    WriteDamagedSlot(2);
    ProfileManager* manager = Start();
    ASSERT_EQ(manager->GetCurrentSlot(), 0);

    SetProfileInt("score_total", 77);
    const std::string before = SlotBytes(0);
    // Selecting the current slot returns true without saving or reloading, so the unsaved 77 stays
    // in memory only.
    EXPECT_TRUE(manager->SelectSlot(0)); // already current: neither saved nor reloaded
    EXPECT_EQ(SlotBytes(0), before);
    EXPECT_EQ(GetProfileInt("score_total"), 77);

    Profile* current = manager->GetCurrentProfile();
    // Each failed select saves the current profile first, then keeps the same profile object and
    // slot.
    EXPECT_FALSE(manager->SelectSlot(2)); // damaged
    EXPECT_NE(manager->GetLastError().find("damaged"), std::string::npos) << manager->GetLastError();
    EXPECT_FALSE(manager->SelectSlot(4)); // missing
    EXPECT_EQ(manager->GetCurrentSlot(), 0);
    EXPECT_EQ(manager->GetCurrentProfile(), current);
    EXPECT_EQ(GetProfileInt("score_total"), 77);
    EXPECT_NE(SlotBytes(0), before); // saved before the attempt

    EXPECT_TRUE(manager->SelectSlot(1));
    EXPECT_EQ(GetProfileString("user_name"), "ONE");
    // Going back to slot 0 reloads the file that the failed switch saved, so 77 returns.
    EXPECT_TRUE(manager->SelectSlot(0));
    EXPECT_EQ(GetProfileInt("score_total"), 77);
}

TEST_F(ProfileManagerTest, ANegativeSlotKeepsTheObjectButNothingIsCurrent)
{
    WriteSlot(0, "ZERO");
    ProfileManager* manager = Start();
    SetProfileInt("flower", 3);
    // A negative slot returns true and keeps the profile object, but getters give 0 and setters
    // are ignored.
    EXPECT_TRUE(manager->SelectSlot(-1));
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_NE(manager->GetCurrentProfile(), nullptr);
    EXPECT_FALSE(manager->HasCurrentProfile());
    EXPECT_EQ(GetProfileInt("flower"), 0);
    SetProfileInt("flower", 9); // nothing without a current slot
    EXPECT_EQ(manager->GetCurrentProfile()->GetInt("flower"), 3);
    // No slot is current, so a first profile is made: in a slot without a file, leaving
    // slot 0's file (with what was last saved there) alone.
    const std::string zero = SlotBytes(0);
    // Slot 0 has a file, so the first slot without one is 1.
    EXPECT_TRUE(CreateFirstProfile());
    EXPECT_EQ(manager->GetCurrentSlot(), 1);
    EXPECT_EQ(GetProfileString("user_name"), "PLAYER");
    EXPECT_EQ(SlotBytes(0), zero);
    ProfileManager::DeleteInstance();
    EXPECT_EQ(Remembered(), 1);
}

TEST_F(ProfileManagerTest, CreatingAndDeletingSlots)
{
    WriteSlot(0, "ZERO");
    ProfileManager* manager = Start();
    SetProfileInt("score_total", 40);

    // CreateSlot writes a file with the default name and progress_type 2, and leaves the current
    // slot and its memory alone.
    EXPECT_TRUE(manager->CreateSlot(2)); // another slot: the current one stays
    EXPECT_EQ(manager->GetCurrentSlot(), 0);
    EXPECT_EQ(GetProfileInt("score_total"), 40);
    Profile created;
    ASSERT_TRUE(created.LoadFromFile(data.File(SlotFile(2))));
    EXPECT_EQ(created.GetString("user_name"), "PLAYER");
    EXPECT_EQ(created.GetInt("progress_type"), 2);

    EXPECT_TRUE(manager->CreateSlot(0)); // the current slot: deleted first, nothing current after
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    // Selecting again loads the freshly created file, so the earlier 40 is gone.
    EXPECT_TRUE(manager->SelectSlot(0));
    EXPECT_EQ(GetProfileString("user_name"), "PLAYER");
    EXPECT_EQ(GetProfileInt("score_total"), 0);

    // Deleting a non-current slot only removes its file. Deleting the current one also clears the
    // current profile, and a slot without a file still returns true.
    EXPECT_TRUE(manager->DeleteSlot(2)); // not current
    EXPECT_FALSE(SlotExists(2));
    EXPECT_EQ(manager->GetCurrentSlot(), 0);
    EXPECT_TRUE(manager->DeleteSlot(0));
    EXPECT_FALSE(SlotExists(0));
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_TRUE(manager->DeleteSlot(4)); // no file: still true
}

TEST_F(ProfileManagerTest, TheEndRemembersTheSlotAndSaves)
{
    WriteSlot(0, "ZERO");
    WriteSlot(3, "THREE");
    ProfileManager* manager = Start();
    ASSERT_TRUE(manager->SelectSlot(3));
    SetProfileInt("game_current_level", 6);
    // The delete saves level 6 into slot 3 and remembers 3, so the restart comes back to the same
    // profile.
    ProfileManager::DeleteInstance();
    EXPECT_EQ(Remembered(), 3);

    manager = Start();
    EXPECT_EQ(manager->GetCurrentSlot(), 3);
    EXPECT_EQ(GetProfileInt("game_current_level"), 6);
}

TEST_F(ProfileManagerTest, PrepareNewLevelClearsTheLevelInMemoryOnly)
{
    WriteSlot(0, "ZERO");
    Start();
    Profile* profile = ProfileManager::GetInstance()->GetCurrentProfile();
    Buffer board;
    board.WriteInt32(99);
    for (int mode = 1; mode <= 3; ++mode)
        profile->SetBuffer(StoredGameFieldKey(mode), &board);
    SetProfileInt("score_level_bricks", 10);
    SetProfileInt("score_level_bonus", 20);
    SetProfileInt("score_level_combo", 30);
    SetProfileInt("score_total", 60);
    SetProfileInt("game_type_moves", 4);
    app.SetInteger("game_completed", 1);
    const std::string onDisk = SlotBytes(0);

    PrepareNewLevel();
    for (int mode = 1; mode <= 3; ++mode) {
        // PrepareNewLevel keeps each stored game field key but empties its buffer.
        ASSERT_NE(profile->GetBuffer(StoredGameFieldKey(mode)), nullptr) << mode; // present, empty
        EXPECT_EQ(profile->GetBuffer(StoredGameFieldKey(mode))->GetSize(), 0) << mode;
    }
    EXPECT_EQ(GetProfileInt("score_level_bricks"), 0);
    EXPECT_EQ(GetProfileInt("score_level_bonus"), 0);
    EXPECT_EQ(GetProfileInt("score_level_combo"), 0);
    EXPECT_EQ(GetProfileInt("score_total"), 60);
    // Per-level scores go to 0, the total stays 60, and game_type_moves is set to 10 whatever it
    // held. Nothing is written to the slot file.
    EXPECT_EQ(GetProfileInt("game_type_moves"), 10);
    EXPECT_EQ(app.GetInteger("game_completed", -1), 0);
    EXPECT_EQ(SlotBytes(0), onDisk);
}

TEST_F(ProfileManagerTest, ResetGameProgressStartsOverAndSaves)
{
    WriteSlot(0, "ZERO");
    Start();
    SetProfileInt("game_current_level", 30);
    SetProfileInt("score_total", 900);
    SetProfileInt("story", 0);
    app.SetInteger("game_completed", 1);
    // Progress goes back to zero, the app setting game_completed goes to 0, and the slot file is
    // saved with the name kept.
    ResetGameProgress();
    EXPECT_EQ(GetProfileInt("game_current_level"), 0);
    EXPECT_EQ(app.GetInteger("game_completed", -1), 0);
    Profile saved;
    ASSERT_TRUE(saved.LoadFromFile(data.File(SlotFile(0))));
    EXPECT_EQ(saved.GetInt("score_total"), 0);
    EXPECT_EQ(saved.GetInt("story"), 0); // not part of the progress
    EXPECT_EQ(saved.GetString("user_name"), "ZERO");
}

TEST_F(ProfileManagerTest, TheFirstProfileIsAskedForCreatedAndSelected)
{
    ProfileManager* manager = Start();
    ASSERT_EQ(manager->GetCurrentSlot(), -1);

    std::string offered;
    int answer = 0;
    // The prompt receives the default name and may change the name and progress type. Its return
    // value of 0 is treated as a cancel.
    SetNewProfilePrompt([&](std::string& name, int& progressType) {
        offered = name;
        if (answer == 1) {
            name = "ZED";
            progressType = 1;
        }
        return answer;
    });
    // A cancelled prompt still returns true but makes no slot.
    EXPECT_TRUE(CreateFirstProfile()); // cancelled: nothing made
    EXPECT_EQ(offered, "PLAYER");
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_FALSE(SlotExists(0));

    app.mShutdown = true;
    answer = 1;
    offered.clear();
    // While the application is shutting down, CreateFirstProfile returns false without asking.
    EXPECT_FALSE(CreateFirstProfile());
    EXPECT_TRUE(offered.empty());
    app.mShutdown = false;

    // With answer 1 the prompted name and type go into slot 0, the first slot without a file, and
    // are saved there.
    EXPECT_TRUE(CreateFirstProfile());
    EXPECT_EQ(manager->GetCurrentSlot(), 0);
    EXPECT_EQ(GetProfileString("user_name"), "ZED");
    EXPECT_EQ(GetProfileInt("progress_type"), 1);
    Profile saved;
    ASSERT_TRUE(saved.LoadFromFile(data.File(SlotFile(0))));
    EXPECT_EQ(saved.GetString("user_name"), "ZED");
    EXPECT_EQ(saved.GetInt("progress_type"), 1);

    EXPECT_FALSE(CreateFirstProfile()); // a slot is current now
}

TEST_F(ProfileManagerTest, ACorruptSlotDoesNotDisturbTheCurrentProfileOrItsFile)
{
    WriteSlot(0, "ZERO");
    Start();
    SetProfileInt("score_total", 12);
    SaveCurrentProfile();
    const std::string good = SlotBytes(0);
    // Another copy of the game (or a disk fault) spoils slot 1 in every way the tests know.
    WriteSlot(1, "ONE");
    std::string bytes = SlotBytes(1);
    // The file is cut to 0, 3, 6, half its size and all but its last byte. Each select fails, and
    // neither the current profile nor slot 0's file changes.
    for (size_t cut : {size_t(0), size_t(3), size_t(6), bytes.size() / 2, bytes.size() - 1}) {
        data.WriteFile(SlotFile(1), bytes.substr(0, cut));
        EXPECT_FALSE(ProfileManager::GetInstance()->SelectSlot(1)) << cut;
        EXPECT_EQ(ProfileManager::GetInstance()->GetCurrentSlot(), 0);
        EXPECT_EQ(GetProfileInt("score_total"), 12);
        EXPECT_EQ(SlotBytes(0), good);
    }
}

TEST_F(ProfileManagerTest, AFirstProfileNeverOverwritesAFileThatFailedToLoad)
{
    WriteDamagedSlot(0);
    const std::string damaged = SlotBytes(0);
    ProfileManager* manager = Start();
    ASSERT_EQ(manager->GetCurrentSlot(), -1);
    // Slot 0 holds a file that failed to load, so the first profile goes to slot 1.
    EXPECT_TRUE(CreateFirstProfile());
    EXPECT_EQ(manager->GetCurrentSlot(), 1);
    EXPECT_EQ(SlotBytes(0), damaged);

    // With a file in every slot no profile is made, and no name is asked for.
    ProfileManager::DeleteInstance();
    for (int slot = 1; slot < ProfileManager::kSlotCount; ++slot)
        WriteDamagedSlot(slot);
    manager = Start();
    ASSERT_EQ(manager->GetCurrentSlot(), -1);
    int asked = 0;
    // The comma expression counts the call and then answers 1.
    SetNewProfilePrompt([&](std::string&, int&) { return ++asked, 1; });
    EXPECT_EQ(FirstSlotWithoutFile(), -1);
    // With every one of the kSlotCount slots holding a file there is no free slot, so this returns
    // false before the prompt is called.
    EXPECT_FALSE(CreateFirstProfile());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(manager->GetCurrentSlot(), -1);
    EXPECT_EQ(SlotBytes(0), damaged);
}

// A damaged slot chosen for a new profile: its file goes aside, the newest damaged copy
// only, and the new profile takes the slot.
TEST_F(ProfileManagerTest, ANewProfileInADamagedSlotKeepsTheDamagedFileAside)
{
    WriteDamagedSlot(2);
    const std::string first = SlotBytes(2);
    ProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateSlot(2));
    // The damaged file is moved to the slot path with ".corrupt" added before the new profile is
    // written.
    EXPECT_EQ(data.ReadFile(SlotFile(2) + ".corrupt"), first);
    ASSERT_TRUE(manager->SelectSlot(2));
    EXPECT_EQ(GetProfileString("user_name"), "PLAYER");

    // A readable profile is replaced as before, with nothing kept.
    ASSERT_TRUE(manager->CreateSlot(2));
    // Replacing a readable profile leaves the earlier ".corrupt" copy untouched.
    EXPECT_EQ(data.ReadFile(SlotFile(2) + ".corrupt"), first);

    WriteDamagedSlot(2);
    std::string second = SlotBytes(2);
    // One more flipped bit makes this damaged copy differ from the first, so the check shows the
    // newer one took its place.
    second[30] = char(second[30] ^ 1);
    data.WriteFile(SlotFile(2), second);
    ASSERT_TRUE(manager->CreateSlot(2));
    EXPECT_EQ(data.ReadFile(SlotFile(2) + ".corrupt"), second);

    // Where it cannot be kept, nothing is written over it.
    WriteDamagedSlot(3);
    const std::string third = SlotBytes(3);
    std::filesystem::remove(data.File(SlotFile(3) + ".corrupt"));
    // A directory at the ".corrupt" path blocks the move, so CreateSlot fails and slot 3's file
    // stays as it was.
    std::filesystem::create_directories(data.File(SlotFile(3) + ".corrupt/in-the-way"));
    EXPECT_FALSE(manager->CreateSlot(3));
    EXPECT_EQ(SlotBytes(3), third);
}
