/*
 * Tests the shared yes/no confirmation windows and the one-button message window. It checks their
 * captions, geometry and ids, and that they answer through a real mouse click or key press inside
 * the modal show loop. It also checks that each window is a singleton that deletes itself after
 * one show, and that the text is centred above the buttons. The fixture drives a show by hooking
 * the app's per-step callback, so the action fires inside the running loop rather than before or
 * after it.
 */
#include "game/app/MusicManager.h"
#include "game/ui/GameServices.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowMessage.h"
#include "platform/window/VirtualKeys.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace UiTesting;

namespace {

// Key code sent as the Space key; the windows must not answer to it.
constexpr int kSpace = 32;

class WindowConfirmTest : public UiTest {
protected:
    // Clicks the button through the widget manager, as the mouse would.
    void Click(Widget* button)
    {
        // Pressing 5 pixels in from the button's top-left corner keeps the point inside even the
        // smallest button tested here (120 x 44).
        int x = 0;
        int y = 0;
        button->GetAbsolutePosition(x, y);
        Manager().MouseMove(x + 5, y + 5);
        // A full move, down and up through the manager is needed, because the window answers on
        // the button's release, not on the press.
        Manager().MouseDown(x + 5, y + 5, 1);
        Manager().MouseUp(x + 5, y + 5, 1);
    }
    // Shows the window and runs the action on the loop's second step.
    int ShowAndDo(WindowBase* window, const std::function<void()>& action)
    {
        // Resetting the counter makes app.steps count the steps of this show only, which the
        // callers check afterwards.
        app.steps = 0;
        app.onStep = [this, action] {
            if (app.steps == 2)
                action();
        };
        const int result = ShowWindow(window, false);
        // Clearing the hook before returning keeps the copied action from firing again in a later
        // show loop.
        app.onStep = nullptr;
        // The window deletes itself after its show, deferred through the app; flushing here lets
        // callers check that the singleton is gone.
        app.ProcessSafeDeletes();
        return result;
    }
};

} // namespace

TEST_F(WindowConfirmTest, ConfirmWindowsHaveTheirCaptionsButtonsAndIds)
{
    struct Case {
        WindowConfirmBase* window;
        int id;
    };
    WindowConfirm* first = Singleton<WindowConfirm>::GetInstance();
    WindowConfirm2* second = Singleton<WindowConfirm2>::GetInstance();
    // A second GetInstance must hand back the same object, not build another.
    EXPECT_EQ(Singleton<WindowConfirm>::GetInstance(), first);
    // Both confirm kinds share one layout and differ only in their id.
    for (const Case& c : {Case{first, 108}, Case{second, 109}}) {
        WindowConfirmBase* w = c.window;
        EXPECT_EQ(w->mId, c.id);
        EXPECT_EQ(w->mDialogHeader, "Are you sure?");
        EXPECT_FALSE(w->mClips);
        EXPECT_EQ(w->mWidth, 400);
        EXPECT_EQ(w->mX, 200);
        EXPECT_EQ(w->mContentInsetLeft, 40);
        EXPECT_EQ(w->mContentInsetTop, 20);
        EXPECT_EQ(w->mQuestion, "");
        // Small buttons 120 wide, centred as a pair with 20 pixels between them.
        EXPECT_EQ(w->mYesButton->mLabel, "Yes");
        EXPECT_EQ(w->mNoButton->mLabel, "No");
        EXPECT_EQ(w->mYesButton->mButtonImage, res.Image("IMAGE_UI_BUTTON_SMALL"));
        EXPECT_EQ(w->mYesButton->mDownImage, res.Image("IMAGE_UI_BUTTON_SMALL_DOWN"));
        EXPECT_EQ(w->mYesButton->mGlowImage, nullptr);
        // The pair is 120 + 20 + 120 = 260 wide, so the left button starts at (400 - 260) / 2 = 70
        // and the right one at 70 + 120 + 20 = 210.
        EXPECT_EQ(w->mYesButton->GetRect(), Rect(70, 210, 120, 44));
        EXPECT_EQ(w->mNoButton->GetRect(), Rect(210, 210, 120, 44));
        EXPECT_EQ(w->mWidgets.size(), 2u);
    }
    // Deleting a singleton directly must clear its stored pointer, which the PeekInstance checks
    // below confirm.
    delete first;
    delete second;
    EXPECT_EQ(Singleton<WindowConfirm>::PeekInstance(), nullptr);
    EXPECT_EQ(Singleton<WindowConfirm2>::PeekInstance(), nullptr);
}

TEST_F(WindowConfirmTest, MessageWindowHasOneStandardButton)
{
    WindowMessage* message = Singleton<WindowMessage>::GetInstance();
    EXPECT_EQ(message->mId, 110);
    EXPECT_EQ(message->mDialogHeader, "Message");
    EXPECT_EQ(message->mCloseButton->mLabel, "OK");
    EXPECT_EQ(message->mCloseButton->mButtonImage, res.Image("IMAGE_UI_BUTTON"));
    EXPECT_EQ(message->mCloseButton->mGlowImage, res.Image("IMAGE_UI_BUTTON_MASK"));
    EXPECT_EQ(message->mCloseButton->GetRect(), Rect(120, 210, 160, 50));
    delete message;
    EXPECT_EQ(Singleton<WindowMessage>::PeekInstance(), nullptr);
}

TEST_F(WindowConfirmTest, AnswersByButtonAndKeyForEachKind)
{
    enum Kind { kConfirm, kConfirm2, kMessage };
    struct Case {
        const char* name;
        Kind kind;
        int button; // -1: a key
        int key;
        int result;
    };
    // A confirm window answers 1 for Yes or Enter and 0 for No or Escape, while the message window
    // answers 0 in every case.
    const Case cases[] = {
        {"confirm yes", kConfirm, 0, 0, 1},
        {"confirm no", kConfirm, 1, 0, 0},
        {"confirm2 yes", kConfirm2, 0, 0, 1},
        {"confirm Enter", kConfirm, -1, Platform::VK_RETURN, 1},
        {"confirm Escape", kConfirm2, -1, Platform::VK_ESCAPE, 0},
        {"message close", kMessage, 0, 0, 0},
        {"message Enter", kMessage, -1, Platform::VK_RETURN, 0},
        {"message Escape", kMessage, -1, Platform::VK_ESCAPE, 0},
        {"message Space", kMessage, -1, kSpace, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowBase* window = nullptr;
        Widget* buttons[2] = {};
        if (c.kind == kMessage) {
            auto* message = Singleton<WindowMessage>::GetInstance();
            message->mMessage = "Please create a player profile first.";
            window = message;
            buttons[0] = message->mCloseButton;
        } else {
            // The cast gives the conditional a common pointer type, since WindowConfirm* and
            // WindowConfirm2* are otherwise unrelated operands.
            WindowConfirmBase* confirm = c.kind == kConfirm
                                             ? static_cast<WindowConfirmBase*>(Singleton<WindowConfirm>::GetInstance())
                                             : Singleton<WindowConfirm2>::GetInstance();
            confirm->mQuestion = "Do you really want to delete this profile?";
            window = confirm;
            buttons[0] = confirm->mYesButton;
            buttons[1] = confirm->mNoButton;
        }
        const int result = ShowAndDo(window, [&] {
            if (c.button >= 0)
                Click(buttons[c.button]);
            else
                Manager().KeyDown(c.key);
        });
        EXPECT_EQ(result, c.result);
        // The loop ends on the very step that answered, so no extra step runs after the action.
        EXPECT_EQ(app.steps, 2);
        // Served one show: deleted, and the getter builds a fresh one.
        EXPECT_EQ(Singleton<WindowConfirm>::PeekInstance(), nullptr);
        EXPECT_EQ(Singleton<WindowConfirm2>::PeekInstance(), nullptr);
        EXPECT_EQ(Singleton<WindowMessage>::PeekInstance(), nullptr);
    }
}

TEST_F(WindowConfirmTest, SpaceAndHiddenWindowsTakeNoAnswer)
{
    WindowConfirm* confirm = Singleton<WindowConfirm>::GetInstance();
    // Space is not an answer key for a confirm window, so the result stays unset.
    confirm->KeyDown(kSpace);
    EXPECT_EQ(confirm->mResult, WindowBase::kNoResult);
    confirm->SetVisible(false);
    // A hidden window ignores even Enter, which would answer 1 once the window is visible again.
    confirm->KeyDown(Platform::VK_RETURN);
    EXPECT_EQ(confirm->mResult, WindowBase::kNoResult);
    confirm->SetVisible(true);
    confirm->KeyDown(Platform::VK_RETURN);
    EXPECT_EQ(confirm->mResult, 1);
    delete confirm;

    WindowMessage* message = Singleton<WindowMessage>::GetInstance();
    message->SetVisible(false);
    message->KeyDown(kSpace);
    EXPECT_EQ(message->mResult, WindowBase::kNoResult);
    delete message;
}

TEST_F(WindowConfirmTest, TextIsCentredInTheBandAboveTheButtons)
{
    WindowConfirm* confirm = Singleton<WindowConfirm>::GetInstance();
    // Draws the window into a recording target and returns every string that passed through the
    // font, caption included.
    auto drawTexts = [&](WindowBase* window) {
        res.texts.clear();
        RecordingTarget target;
        Graphics g(&target);
        window->Draw(&g);
        return res.texts;
    };
    // An empty question: the caption alone.
    std::vector<FixedFont::DrawnText> texts = drawTexts(confirm);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Are you sure?");

    // Where the wrapped text of a box at (40, top) would put its lines.
    auto linesAt = [&](const std::string& text, int top, int height) {
        res.texts.clear();
        RecordingTarget target;
        Graphics g(&target);
        FixedFont font(&res.texts);
        g.SetFont(&font);
        g.DrawStringWrapped(Rect(40, top, 320, height), text, 23, 0);
        return res.texts;
    };
    auto measure = [&](const std::string& text) {
        RecordingTarget target;
        Graphics g(&target);
        FixedFont font;
        g.SetFont(&font);
        // Measures with a 300-pixel width and the same 23-pixel spacing, giving the height the
        // window centres on.
        return g.GetWrappedHeight(300, text, 23);
    };

    const std::string shortText = "Do you really want to delete this profile?";
    std::string longText;
    for (int i = 0; i < 80; ++i)
        longText += "word ";
    // The two texts are chosen so that one fits the 130-pixel band and the other exceeds the 150
    // cap.
    ASSERT_LT(measure(shortText), 130);
    ASSERT_GT(measure(longText), 150);
    for (const std::string& text : {shortText, longText}) {
        confirm->mQuestion = text;
        texts = drawTexts(confirm);
        const int h = std::min(measure(text), 150);
        // The text is centred in a band from y = 70 that is 130 high, with its height capped at
        // 150. For the long text, h = 150, so top = 70 + (130 - 150) / 2 = 60: it spills 10 pixels
        // above the band.
        const int top = 70 + (130 - h) / 2;
        std::vector<FixedFont::DrawnText> expected = linesAt(text, top, h);
        // The measuring pass goes through the font too; the drawn lines come last.
        ASSERT_GE(texts.size(), expected.size() + 1);
        // Index of the first drawn line, skipping the caption and the measuring pass recorded
        // before it.
        const size_t first = texts.size() - expected.size();
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(texts[first + i].text, expected[i].text);
            EXPECT_EQ(texts[first + i].x, expected[i].x);
            EXPECT_EQ(texts[first + i].y, expected[i].y);
        }
        if (text == longText) {
            EXPECT_EQ(top, 60);
        }
    }
    delete confirm;
}

// The game's services tell a failed reload of the sounds in the message window (here no
// sound manifest can be read), not in a message box of the desktop.
TEST_F(WindowConfirmTest, AFailedSoundReloadIsToldInTheMessageWindow)
{
    InstallGameServices();
    std::string shown;
    app.steps = 0;
    app.onStep = [&] {
        WindowMessage* message = WindowMessage::PeekInstance();
        // The window must already be in the widget tree and still unanswered; this answers each
        // show once and only once it is really on screen.
        if (message != nullptr && Manager().HasWidget(message) && message->mResult == WindowBase::kNoResult) {
            shown = message->mMessage;
            message->OnButtonRelease(WindowMessage::kCloseId);
        }
    };
    // With no sound manifest readable, the reload fails, and the failure is shown through the
    // message window hooked above.
    EXPECT_FALSE(ReloadSounds());
    app.onStep = nullptr;
    app.ProcessSafeDeletes();
    // The services are removed only after the deferred delete of the message window has run.
    RemoveGameServices();
    EXPECT_FALSE(shown.empty());
    // The message shown is the resource manager's own error text, not a fixed string.
    EXPECT_EQ(shown, app.mResourceManager->GetErrorText());
}
