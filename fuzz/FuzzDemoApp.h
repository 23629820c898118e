#pragma once

// The application the demo target replays its inputs in, and the seed maker records in:
// hidden windows, a settings file in the scratch folder, presents and mode switches dropped.

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Window.h"

#include <string>

namespace FuzzDemo {

class FuzzDemoApp : public Zorva::ZorvaAppBase {
public:
    explicit FuzzDemoApp(const std::string& settingsFile)
    {
        mRegistryKey = "FuzzDemo";
        SetSettingsFile(settingsFile);
        mMainWindow = Platform::Window::CreateHidden();
        mInvisibleWindow = Platform::Window::CreateHidden();
    }
    void PresentScreen(const Zorva::Rect*) override {}
    void SwitchScreenMode(bool, bool, bool) override {}
    Platform::WindowId Main() const { return mMainWindow->Id(); }
};

// A focused widget that reads recorded data on every update, as a game's screens do.
class ReadingWidget : public Zorva::Widget {
public:
    explicit ReadingWidget(FuzzDemoApp& app) : mApp(app) { Resize(0, 0, 200, 200); }
    void Update() override
    {
        Widget::Update();
        std::string text = "text";
        mApp.SyncString(text);
        int value = 0;
        mApp.RegistryReadInteger("Count", value);
        mApp.FileExists("nothing");
    }

private:
    FuzzDemoApp& mApp;
};

} // namespace FuzzDemo
