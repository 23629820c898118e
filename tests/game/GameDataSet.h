#pragma once

// The game's built archive for tests that check what a player sees: mounted on a file layer
// of the test's own for the scope's length, with chosen resource groups loaded into an
// application's resource manager. The folder is the build's bin folder (ZORVA_DATA_FOLDER).

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "platform/display/FakeDisplayDevice.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace GameDataSet {

class Scope {
public:
    explicit Scope(const std::string& folder) : mFolder(folder) {}
    ~Scope() { Zorva::SetPakInterface(mFormer); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Mounts main.pak, reads the manifests and loads the groups; a failure is reported to
    // the running test.
    void Load(Zorva::ResourceManager& resources, std::initializer_list<const char*> manifests,
              std::initializer_list<const char*> groups)
    {
        ASSERT_TRUE(mLayer->AddPakFile(mFolder + "/main.pak")) << "main.pak is not in " << mFolder;
        for (const char* manifest : manifests)
            ASSERT_TRUE(resources.ParseResourcesFile(manifest)) << resources.GetErrorText();
        for (const char* group : groups)
            ASSERT_TRUE(resources.LoadResources(group)) << group << ": " << resources.GetErrorText();
    }

private:
    std::string mFolder;
    std::unique_ptr<Zorva::PakInterface> mLayer = std::make_unique<Zorva::PakInterface>();
    Zorva::PakInterface* mFormer = Zorva::SetPakInterface(mLayer.get());
};

// The screen the game draws on, of a display that the application owns from here on, on a
// fake device of a 1280 x 800 desktop: drawn in software as the game draws. Null, with a
// failure reported to the running test, when the display does not start.
inline Zorva::DDImage* OpenScreen(Zorva::ZorvaAppBase& app)
{
    auto* display = new Zorva::DDInterface(&app);
    display->SetDeviceFactory([](Platform::Window*, std::string&) {
        auto fake = std::make_unique<Platform::FakeDisplayDevice>();
        fake->desktop = {1280, 800, 32, false, 60};
        return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
    });
    app.mDisplay = display;
    const int result = display->Init(app.mMainWindow.get(), true);
    EXPECT_EQ(result, Zorva::DDInterface::RESULT_OK);
    return result == Zorva::DDInterface::RESULT_OK ? display->GetScreenImage() : nullptr;
}

// The alpha of a picture's pixel (0 outside it).
inline int AlphaAt(Zorva::MemoryImage* picture, int x, int y)
{
    if (picture == nullptr || x < 0 || y < 0 || x >= picture->mWidth || y >= picture->mHeight)
        return 0;
    return int(picture->GetBits()[size_t(y) * size_t(picture->mWidth) + size_t(x)] >> 24);
}

} // namespace GameDataSet
