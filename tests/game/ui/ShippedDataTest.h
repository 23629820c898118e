#pragma once

// The fixture of the tests that check a window or a text as a player sees it: the game's
// windows' application with a data folder of its own, and the game's built archive mounted.

#include "framework/files/PathFunctions.h"
#include "tests/game/GameDataSet.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/FakeClockScope.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#ifdef ZORVA_DATA_FOLDER

class ShippedDataTest : public ::testing::Test {
protected:
    TestSupport::FakeClockScope clock;
    UiTesting::UiTestApp app;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(Zorva::GetAppDataFolder, Zorva::SetAppDataFolder, data.Path() + "/");
    // The game's own pictures and fonts: what a player sees.
    GameDataSet::Scope dataSet{ZORVA_DATA_FOLDER};
};

#endif // ZORVA_DATA_FOLDER
