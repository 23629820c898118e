#pragma once

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/support/FakeClockScope.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace AppTest {

using TestSupport::FakeClockScope;

// A widget that runs a function on every update and records what reaches it.
class ProbeWidget : public Zorva::Widget {
public:
    std::function<void()> onUpdate;
    bool* deleted = nullptr;
    bool markDirtyOnUpdate = false;
    std::vector<int> wheel;
    std::vector<int> keysDown;
    std::vector<char> chars;
    std::vector<float> fractions;
    int updates = 0;

    ~ProbeWidget() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    void Update() override
    {
        Widget::Update();
        ++updates;
        if (markDirtyOnUpdate)
            MarkDirty();
        if (onUpdate)
            onUpdate();
    }
    void UpdateFraction(float fraction) override { fractions.push_back(fraction); }
    void MouseWheel(int steps) override { wheel.push_back(steps); }
    void KeyDown(int key) override { keysDown.push_back(key); }
    void KeyChar(char c) override { chars.push_back(c); }
};

// The application without a display: no window system, a settings file of its own, and
// presents and mode switches recorded instead of shown.
class TestApp : public Zorva::ZorvaAppBase {
public:
    TestSupport::TempDir folder;
    std::function<void()> onPresent;
    std::vector<std::pair<bool, bool>> switches; // (wanted windowed, forced)
    int presents = 0;
    int drawAttempts = 0;
    int shutdownHooks = 0;
    std::string log; // 'U' update tick, 'D' draw attempt

    TestApp()
    {
        SetSettingsFile(folder.File("registry.dat"));
        mMainWindow = Platform::Window::CreateHidden();
        mInvisibleWindow = Platform::Window::CreateHidden();
    }

    void PresentScreen(const Zorva::Rect*) override
    {
        ++presents;
        if (onPresent)
            onPresent();
    }
    bool DrawIfNeeded() override
    {
        ++drawAttempts;
        log += 'D';
        return ZorvaAppBase::DrawIfNeeded();
    }
    void TickUpdate() override
    {
        log += 'U';
        ZorvaAppBase::TickUpdate();
    }
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool force) override
    {
        (void)want3D;
        switches.push_back({wantWindowed, force});
    }
    void OnShutdown() override { ++shutdownHooks; }

    Platform::WindowId Main() const { return mMainWindow->Id(); }
    // Hands a message to the window procedure as the message pump does.
    void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        MainWindowProc(Main(), message, wParam, lParam);
    }
    // A top-level widget that has the keyboard focus.
    ProbeWidget* AddFocusedProbe()
    {
        auto* probe = new ProbeWidget();
        probe->Resize(0, 0, 100, 100);
        mWidgetManager->AddWidget(probe);
        mWidgetManager->SetFocus(probe);
        return probe;
    }
    void RemoveProbe(ProbeWidget* probe)
    {
        mWidgetManager->RemoveWidget(probe);
        delete probe;
    }
};

} // namespace AppTest
