#include "framework/app/OwnedView.h"

#include "framework/audio/DSoundManager.h"
#include "framework/audio/MusicInterface.h"
#include "tests/framework/app/TestApp.h"

#include <gtest/gtest.h>

#include <string>

using namespace AppTest;
using namespace Zorva;

namespace {

struct Counted {
    std::string* log;
    char name;
    Counted(std::string* l, char n) : log(l), name(n) {}
    ~Counted() { *log += name; }
};

class LoggedMusic : public MusicInterface {
public:
    std::string* log = nullptr;
    ~LoggedMusic() override { *log += 'M'; }
};

class LoggedSound : public DSoundManager {
public:
    std::string* log = nullptr;
    LoggedSound() : DSoundManager(nullptr, false) {}
    ~LoggedSound() override { *log += 'S'; }
};

} // namespace

// The owner follows the raw member: an object put there is adopted; one replaced or taken
// back stays with whoever did it.
TEST(OwnershipTest, OwnerFollowsTheRawMember)
{
    std::string log;
    auto owner = std::make_unique<Counted>(&log, 'a');
    Counted* view = owner.get();
    AdoptView(owner, view);
    EXPECT_EQ(owner.get(), view);

    Counted* replaced = view;
    view = new Counted(&log, 'b'); // set from outside: the owner takes it over
    AdoptView(owner, view);
    EXPECT_EQ(owner.get(), view);
    EXPECT_EQ(log, "");
    delete replaced; // the replacing code keeps the old one

    view = nullptr; // taken back from outside
    Counted* taken = owner.get();
    AdoptView(owner, view);
    EXPECT_EQ(owner, nullptr);
    delete taken;
    EXPECT_EQ(log, "ab");
}

// Objects handed to the application through its members are deleted once, music before
// the sound manager.
TEST(OwnershipTest, HandedOverObjectsGoInOrder)
{
    std::string log;
    {
        TestApp app;
        auto* music = new LoggedMusic();
        music->log = &log;
        auto* sound = new LoggedSound();
        sound->log = &log;
        app.mMusicInterface = music;
        app.mSoundManager = sound;
    }
    EXPECT_EQ(log, "MS");
}
