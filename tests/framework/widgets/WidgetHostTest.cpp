#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorva;
using WidgetTesting::FixedFont;

namespace {

// A host without an application: it records what the widgets ask of it.
class RecordingHost : public WidgetHost {
public:
    std::vector<int> cursors;
    std::string clipboard;
    bool is3D = false;
    bool extendedChars = true;
    DialogListener* listener = nullptr;
    std::function<bool()> step;
    int steps = 0;
    std::vector<int> killed;

    void SetCursor(int kind) override { cursors.push_back(kind); }
    void CopyToClipboard(const std::string& text) override { clipboard = text; }
    std::string GetClipboardText() override { return clipboard; }
    bool Is3DAccelerated() override { return is3D; }
    bool AllowsExtendedChars() override { return extendedChars; }
    DialogListener* GetDialogListener() override { return listener; }
    bool StepStateMachine(bool*) override
    {
        ++steps;
        return step ? step() : false;
    }
    bool KillDialogById(int id) override
    {
        killed.push_back(id);
        return true;
    }
};

class RecordingDialogListener : public DialogListener {
public:
    std::vector<std::string> heard;
    void OnDialogButtonPress(int dialog, int button) override
    {
        heard.push_back("press " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void OnDialogButtonRelease(int dialog, int button) override
    {
        heard.push_back("release " + std::to_string(dialog) + " " + std::to_string(button));
    }
};

// Installs a host as the running application's for one scope.
class InstalledHost {
public:
    explicit InstalledHost(WidgetHost* host) : mPrevious(GetWidgetHost()) { SetWidgetHost(host); }
    ~InstalledHost() { SetWidgetHost(mPrevious); }

private:
    WidgetHost* mPrevious;
};

// An edit field with the focus on a manager of the given host.
struct EditOnHost {
    FixedFont font;
    WidgetManager manager;
    EditWidget edit{1, nullptr};

    explicit EditOnHost(WidgetHost* host) : manager(host)
    {
        manager.SetScreenRects(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        edit.SetFont(&font);
        edit.Resize(0, 0, 150, 20);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
    }
    ~EditOnHost() { manager.RemoveWidget(&edit); }

    void Type(const std::string& text)
    {
        for (char ch : text)
            manager.KeyChar(ch);
    }
    void Control(char letter)
    {
        manager.KeyDown(17);
        manager.KeyChar(char(letter - 'A' + 1));
        manager.KeyUp(17);
    }
    void SelectToStart()
    {
        manager.KeyDown(16);
        manager.KeyDown(36);
        manager.KeyUp(36);
        manager.KeyUp(16);
    }
};

} // namespace

// The manager's host takes the cursor and the clipboard and decides which characters are
// typed; none of it needs an application object.
TEST(WidgetHostTest, ManagersHostServesItsWidgets)
{
    RecordingHost host;
    host.extendedChars = false;
    EditOnHost scene(&host);

    scene.Type("ab\xe9" "c");
    EXPECT_EQ(scene.edit.mText, "abc");
    scene.SelectToStart();
    scene.Control('C');
    EXPECT_EQ(host.clipboard, "abc");

    host.clipboard = "xy";
    scene.Control('V');
    EXPECT_EQ(scene.edit.mText, "xy");

    host.extendedChars = true;
    scene.Type("\xe9");
    EXPECT_EQ(scene.edit.mText, "xy\xe9");

    scene.edit.SetHandCursor(true);
    scene.edit.SetHandCursor(false);
    EXPECT_EQ(host.cursors, (std::vector<int>{1, 0}));
}

// A manager made without a host hands its widgets to the running application's.
TEST(WidgetHostTest, WithoutAManagerHostTheInstalledOneServes)
{
    RecordingHost installed;
    InstalledHost scope(&installed);
    EditOnHost scene(nullptr);

    installed.clipboard = "pasted";
    scene.Control('V');
    EXPECT_EQ(scene.edit.mText, "pasted");
    scene.SelectToStart();
    scene.Control('X');
    EXPECT_EQ(installed.clipboard, "pasted");
    EXPECT_EQ(scene.edit.mText, "");
    // The cursor goes to the manager's host only.
    scene.edit.SetHandCursor(true);
    EXPECT_TRUE(installed.cursors.empty());
}

// A dialog listens through the installed host's listener, and its modal loop steps the
// installed host and kills the dialog through it.
TEST(WidgetHostTest, DialogsUseTheInstalledHost)
{
    WidgetTesting::FixedFontFactoryScope fonts;
    RecordingDialogListener listener;
    RecordingHost installed;
    installed.listener = &listener;
    InstalledHost scope(&installed);

    WidgetManager manager(nullptr);
    Dialog dialog(nullptr, nullptr, 9, true, "", "Sure?", "", 1);
    EXPECT_EQ(dialog.mDialogListener, &listener);
    manager.AddWidget(&dialog);
    installed.step = [&] {
        if (installed.steps == 2) {
            dialog.OnButtonPress(Dialog::kYesButton);
            dialog.OnButtonRelease(Dialog::kYesButton);
        }
        return true;
    };
    EXPECT_EQ(dialog.RunUntilResult(true), Dialog::kYesButton);
    EXPECT_EQ(installed.steps, 2);
    EXPECT_EQ(installed.killed, (std::vector<int>{9}));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"press 9 1000", "release 9 1000"}));
    manager.RemoveWidget(&dialog);

    // Without a running application a dialog has no listener and its loop does not run.
    SetWidgetHost(nullptr);
    Dialog alone(nullptr, nullptr, 3, false, "", "", "", 1);
    EXPECT_EQ(alone.mDialogListener, nullptr);
    manager.AddWidget(&alone);
    EXPECT_EQ(alone.RunUntilResult(true), Dialog::kNoResult);
    manager.RemoveWidget(&alone);
}
