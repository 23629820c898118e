#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zorva;
using WidgetTesting::FixedFont;
using WidgetTesting::LogWidget;
using WidgetTesting::SizedImage;

namespace {

// An 800 x 600 application that records the button ids it hears and whose main-loop
// step is a function of the test.
class DialogApp : public ZorvaAppBase {
public:
    std::vector<std::string> heard;
    std::function<bool()> step;
    int steps = 0;

    DialogApp()
    {
        mWidth = 800;
        mHeight = 600;
        mWidgetManager->SetScreenRects(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600));
    }
    void OnButtonPress(int id) override { heard.push_back("press " + std::to_string(id)); }
    void OnButtonRelease(int id) override { heard.push_back("release " + std::to_string(id)); }
    bool StepStateMachine(bool*) override
    {
        ++steps;
        return step ? step() : false;
    }
};

struct DialogScene {
    std::vector<FixedFont::DrawnText> texts;
    WidgetTesting::FixedFontFactoryScope fonts{&texts};
    DialogApp app;

    WidgetManager& Manager() { return *app.mWidgetManager; }
    // A click at a point of the screen.
    void Click(int x, int y)
    {
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseMove(x, y);
        Manager().MouseUp(x, y, 1);
    }
    // A click on a child of the dialog, 5 pixels into it.
    void ClickOn(Dialog* dialog, Widget* button)
    {
        Click(dialog->mX + button->mX + 5, dialog->mY + button->mY + 5);
    }
};

} // namespace

TEST(DialogTest, NoInAYesNoDialogReturns1001AndTheApplicationHears3000PlusTheId)
{
    DialogScene scene;
    Dialog* dialog = scene.app.ShowDialog(7, true, "Quit", "Really quit?", "", 1);
    ASSERT_NE(dialog->mNoButton, nullptr);
    EXPECT_EQ(dialog->mYesButton->mLabel, "YES");
    EXPECT_EQ(dialog->mNoButton->mLabel, "NO");
    scene.ClickOn(dialog, dialog->mNoButton.get());
    EXPECT_EQ(dialog->mResult, 1001);
    EXPECT_EQ(scene.app.heard, (std::vector<std::string>{"press 3007", "release 3007"}));
    scene.ClickOn(dialog, dialog->mYesButton.get());
    EXPECT_EQ(dialog->mResult, 1000);
    EXPECT_EQ(scene.app.heard.back(), "release 2007");
    EXPECT_TRUE(scene.app.KillDialogById(7));
    EXPECT_EQ(scene.app.GetDialogCount(), 0);
    EXPECT_FALSE(scene.app.KillDialogById(7));
}

TEST(DialogTest, LayoutOfADialogAddedWithoutAWidth)
{
    DialogScene scene;
    Dialog* dialog = scene.app.ShowDialog(3, false, "Title", "Hello", "", 2);
    EXPECT_EQ(dialog->GetRect(), Rect(200, 120, 400, dialog->GetPreferredHeight(400)));
    // Insets 48, header 14 - 2, spacing 10, one body line, then 8 and the buttons 24 + 8.
    Graphics g;
    FixedFont font;
    g.SetFont(&font);
    const int body = g.GetWrappedHeight(400 - 48 - 4, "Hello", font.GetLineSpacing());
    EXPECT_EQ(dialog->mHeight, 48 + 12 + 10 + body + 8 + 24 + 8);
    // Two buttons share the width between the insets with a gap of 8.
    const int buttonY = dialog->mHeight - 24 - 24;
    EXPECT_EQ(dialog->mYesButton->GetRect(), Rect(24, buttonY, 172, 24));
    EXPECT_EQ(dialog->mNoButton->GetRect(), Rect(204, buttonY, 172, 24));
    EXPECT_EQ(dialog->mYesButton->mLabel, "OK");
    EXPECT_EQ(dialog->mNoButton->mLabel, "CANCEL");
    EXPECT_EQ(scene.fonts.mRequests[0].points, 14);
    EXPECT_EQ(scene.fonts.mRequests[1].points, 12);

    // A dialog with a size keeps it.
    auto* sized = new Dialog(nullptr, nullptr, 4, false, "", "", "", 0);
    sized->Resize(10, 20, 300, 100);
    scene.app.AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Rect(10, 20, 300, 100));
    EXPECT_EQ(sized->mYesButton, nullptr);
}

TEST(DialogTest, OneButtonDialogLabelsItWithTheFooter)
{
    DialogScene scene;
    Dialog* dialog = scene.app.ShowDialog(5, false, "", "Done", "Close", 3);
    EXPECT_EQ(dialog->mNoButton, nullptr);
    EXPECT_EQ(dialog->mYesButton->mLabel, "Close");
    EXPECT_EQ(dialog->mYesButton->GetRect(), Rect(24, dialog->mHeight - 48, 352, 24));
    scene.texts.clear();
    GraphicsTesting::RecordingImage target(800, 600);
    Graphics g(&target);
    dialog->Draw(&g);
    ASSERT_EQ(scene.texts.size(), 1u); // the body only, no footer line
    EXPECT_EQ(scene.texts[0].text, "Done");
    EXPECT_EQ(scene.texts[0].color, 0xFFFFFF00u);
}

TEST(DialogTest, DrawnFrameWithShadow)
{
    DialogScene scene;
    Dialog dialog(nullptr, nullptr, 1, false, "Head", "", "Foot", 0);
    dialog.Resize(0, 0, 200, 100);
    GraphicsTesting::RecordingImage target(800, 600);
    Graphics g(&target);
    dialog.Draw(&g);
    const std::vector<std::string> calls = target.Take();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "DrawRect (12,12,175,75) ffffffff m0");
    EXPECT_EQ(calls[1], "FillRect (13,13,174,74) ff505050 m0");
    EXPECT_EQ(calls[2], "FillRect (188,24,12,64) 80000000 m0");
    EXPECT_EQ(calls[3], "FillRect (24,88,176,12) 80000000 m0");
    // Header baseline at 24 + 10 - 2; the footer a line spacing and 8 below the body,
    // which is laid out even when empty.
    FixedFont font;
    Graphics measure;
    measure.SetFont(&font);
    const int emptyBody = measure.GetWrappedHeight(200 - 48 - 4, "", font.GetLineSpacing());
    ASSERT_EQ(scene.texts.size(), 2u);
    EXPECT_EQ(scene.texts[0].text, "Head");
    EXPECT_EQ(scene.texts[0].y, 32);
    EXPECT_EQ(scene.texts[0].x, (200 - 32) / 2);
    EXPECT_EQ(scene.texts[1].text, "Foot");
    EXPECT_EQ(scene.texts[1].y, 24 + 12 + 10 + emptyBody + 16 + 8);
}

TEST(DialogTest, ButtonLabelsFollowTheDialogsColours)
{
    DialogScene scene;
    SizedImage buttonFrame(30, 30);
    Dialog framed(nullptr, &buttonFrame, 1, false, "", "", "", 1);
    EXPECT_EQ(framed.mButtonHeight, 30);
    EXPECT_EQ(framed.mYesButton->GetColor(0), Color(255, 255, 255));
    Dialog plain(nullptr, nullptr, 2, false, "", "", "", 1);
    EXPECT_EQ(plain.mNoButton->GetColor(0), Color(0, 0, 0));
    plain.SetColor(3, Color(1, 2, 3));
    plain.SetColor(4, Color(4, 5, 6));
    EXPECT_EQ(plain.mYesButton->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(plain.mNoButton->GetColor(1), Color(4, 5, 6));
}

TEST(DialogTest, ModalDialogTakesMouseAndFocusAndGivesThemBack)
{
    DialogScene scene;
    std::vector<std::string> log;
    LogWidget screen(log, "s");
    screen.Resize(0, 0, 800, 600);
    scene.Manager().AddWidget(&screen);
    scene.Manager().SetFocus(&screen);
    scene.Manager().MouseMove(20, 20);
    log.clear();

    Dialog* dialog = scene.app.ShowDialog(9, true, "Sure?", "", "", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"s:leave", "s:lostfocus"}));
    log.clear();
    scene.Click(20, 20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene.Manager().mModalWidget, dialog);

    scene.app.KillDialogById(9);
    EXPECT_EQ(scene.Manager().mModalWidget, nullptr);
    EXPECT_EQ(scene.Manager().mFocusWidget, &screen);
    EXPECT_EQ(log, (std::vector<std::string>{"s:gotfocus"}));
    EXPECT_EQ(scene.app.mSafeDeletes.size(), 1u);
    scene.app.ProcessSafeDeletes();
    scene.Manager().RemoveWidget(&screen);
}

TEST(DialogTest, DraggingStopsAtTheScreenEdges)
{
    DialogScene scene;
    Dialog* dialog = scene.app.ShowDialog(2, false, "Drag me", "", "", 0);
    const int height = dialog->mHeight;
    // Hold the dialog 30 pixels into it and pull it far to the left and up.
    scene.Manager().MouseMove(230, 130);
    scene.Manager().MouseDown(230, 130, 1);
    EXPECT_EQ(scene.app.mCursorKind, 2);
    scene.Manager().MouseMove(-500, -500);
    EXPECT_EQ(dialog->mX, -8);
    EXPECT_EQ(dialog->mY, -8);
    // The held point stays inside the dialog.
    EXPECT_EQ(dialog->mDragMouseX, 8);
    scene.Manager().MouseMove(2000, 2000);
    EXPECT_EQ(dialog->mX, 800 - 400 + 8);
    EXPECT_EQ(dialog->mY, 600 - height + 8);
    scene.Manager().MouseUp(2000, 2000, 1);
    EXPECT_FALSE(dialog->mDragging);
    EXPECT_EQ(scene.app.mCursorKind, 0);
    // A double click does not start a drag.
    scene.Manager().MouseDown(dialog->mX + 20, dialog->mY + 20, 2);
    EXPECT_FALSE(dialog->mDragging);
    scene.Manager().MouseUp(dialog->mX + 20, dialog->mY + 20, 2);
}

TEST(DialogTest, RunUntilResultStepsTheLoopUntilAButtonIsReleased)
{
    DialogScene scene;
    Dialog* dialog = scene.app.ShowDialog(11, true, "", "Go on?", "", 1);
    scene.app.step = [&] {
        if (scene.app.steps == 3)
            scene.ClickOn(dialog, dialog->mYesButton.get());
        return true;
    };
    EXPECT_EQ(dialog->RunUntilResult(true), 1000);
    EXPECT_EQ(scene.app.steps, 3);
    EXPECT_EQ(scene.app.GetDialog(11), nullptr);
    EXPECT_EQ(scene.Manager().mModalWidget, nullptr);

    // The loop ending first leaves the result unset; without the kill switch the dialog
    // stays registered.
    Dialog* second = scene.app.ShowDialog(12, true, "", "", "", 1);
    scene.app.steps = 0;
    scene.app.step = [&] { return scene.app.steps < 2; };
    EXPECT_EQ(second->RunUntilResult(false), Dialog::kNoResult);
    EXPECT_EQ(scene.app.steps, 2);
    EXPECT_EQ(scene.app.GetDialog(12), second);

    // A dialog killed and deleted by a step of its own loop ends the loop safely.
    scene.app.steps = 0;
    scene.app.step = [&] {
        second->OnButtonRelease(1001);
        scene.app.KillDialogById(12);
        scene.app.ProcessSafeDeletes();
        return true;
    };
    EXPECT_EQ(second->RunUntilResult(true), 1001);
    EXPECT_EQ(scene.app.steps, 1);
}

TEST(DialogTest, RegistryEdgeCases)
{
    DialogScene scene;
    auto* dialog = new Dialog(nullptr, nullptr, 6, true, "", "", "", 1);
    scene.app.AddDialog(dialog);
    // Adding the registered dialog again neither kills nor pushes it twice.
    scene.app.AddDialogWithId(6, dialog);
    EXPECT_EQ(scene.app.GetDialog(6), dialog);
    EXPECT_EQ(scene.app.GetDialogCount(), 1);
    EXPECT_EQ(scene.Manager().mModalStack.size(), 1u);
    EXPECT_TRUE(scene.app.mSafeDeletes.empty());

    // Another dialog under the id replaces it.
    auto* replacement = new Dialog(nullptr, nullptr, 6, false, "", "", "", 0);
    scene.app.AddDialog(replacement);
    EXPECT_EQ(scene.app.GetDialog(6), replacement);
    EXPECT_EQ(scene.app.mSafeDeletes.size(), 1u);
    EXPECT_TRUE(scene.Manager().mModalStack.empty());

    // A result of -1 becomes 0 when killed; removing without deleting keeps it alive.
    replacement->mResult = -1;
    EXPECT_TRUE(scene.app.KillDialogEx(6, true, false));
    EXPECT_EQ(replacement->mResult, 0);
    EXPECT_FALSE(scene.Manager().HasWidget(replacement));
    EXPECT_EQ(scene.app.mSafeDeletes.size(), 1u);
    delete replacement;
    EXPECT_FALSE(scene.app.KillDialogEx(6, true, true));

    // Dialogs still open when the application ends are deleted with it.
    scene.app.ShowDialog(1, true, "", "", "", 1);
    scene.app.ShowDialog(2, false, "", "", "", 2);
}
