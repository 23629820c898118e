/*
 * Tests for the how-to-play window and the help book window. Each test first writes three
 * demonstration scripts into a temporary folder and loads them into the ActionScriptManager
 * singleton. It then drives the windows through UpdateFraction, KeyDown, MouseDown,
 * OnButtonRelease and Draw, and checks where the demos' objects stand, which texts were drawn and
 * how many page-turn sounds played. The windows pick up the loaded demos when GetInstance builds
 * them, so the scripts must be loaded before that call. TearDown deletes both window singletons so
 * that the next test builds fresh windows against its own scripts.
 */
#include "game/app/GlobalLookups.h"
#include "game/effects/ActionObject.h"
#include "game/effects/ActionScript.h"
#include "game/effects/ActionScriptManager.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/GameScreenControls.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowHowToPlay.h"
#include "tests/game/ui/UiTestSupport.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorva;
using namespace UiTesting;

namespace {

// Standard Windows virtual-key codes for Enter, Escape, the up and down arrows, and the letter R.
constexpr int kHelpTestEnter = 13;
constexpr int kHelpTestEscape = 27;
constexpr int kHelpTestUp = 38;
constexpr int kHelpTestDown = 40;
constexpr int kHelpTestKeyR = 82;

// The three demonstration scripts written where the game reads them, under a temporary
// folder made the current one, and loaded under their names: each moves one object from 0
// to its own distance over a second.
class DemoScripts {
public:
    // Holds the script files under properties/tutorial; the constructor makes it the current
    // folder while the scripts load.
    TestSupport::TempDir dir;

    // The old folder is saved before current_path changes, so the destructor can put it back.
    DemoScripts() : mPreviousFolder(std::filesystem::current_path())
    {
        // The folder must exist before WriteFile puts the three scripts into it.
        std::filesystem::create_directories(dir.File("properties/tutorial"));
        std::filesystem::current_path(dir.Path());
        Write(100);
        LoadAll();
    }
    // The manager is deleted first so that the next test loads its scripts afresh rather than
    // reusing these.
    ~DemoScripts()
    {
        ActionScriptManager::DeleteInstance();
        std::filesystem::current_path(mPreviousFolder);
    }
    // Chain goes to distance, swap to 2 x distance, group to 3 x distance.
    void Write(int distance)
    {
        // Example: Write(100) moves chain to x=100, swap to 200 and group to 300, so after half
        // the one-second move they stand at 50, 100 and 150.
        int factor = 1;
        for (const char* mode : {"chain", "swap", "group"})
            dir.WriteFile(std::string("properties/tutorial/demo_gameplay") + mode + ".xml",
                          "<action width=\"160\" height=\"120\"><object name=\"o\"><mutMoveTo x=\"" +
                              std::to_string(distance * factor++) + "\" time=\"1\"/></object></action>");
    }
    // Passing false skips demo_gameplayswap, which leaves the swap slot without a script.
    void LoadAll(bool withSwap = true)
    {
        ActionScriptManager* manager = ActionScriptManager::GetInstance();
        for (const ActionScriptFile& file : kTutorialScripts)
            if (withSwap || std::string(file.name) != "demo_gameplayswap")
                manager->Load(file.path, file.name);
    }

private:
    std::filesystem::path mPreviousFolder;
};

// Where the first object of a demo stands; -1 without a demo.
float DemoX(const ActionScript* demo)
{
    // Returning -1 keeps a missing demo from reading as one at its start, which is 0.
    return demo != nullptr && !demo->mObjects.empty() ? demo->mObjects[0]->mX : -1.0f;
}

// The constructor fills the string table that the windows look up; short ASCII texts let Has match
// the drawn text exactly.
class HelpWindowsTest : public UiTest {
protected:
    HelpWindowsTest()
    {
        const std::pair<const char*, const char*> strings[] = {
            {"window_howtoplay_caption", "How to play"},
            {"window_howtoplay_button_close", "Close"},
            {"window_howtoplay_caption_chain_mode", "Chain mode"},
            {"window_howtoplay_caption_swap_mode", "Swap mode"},
            {"window_howtoplay_caption_group_mode", "Group mode"},
            {"window_howtoplay_text_chain_mode", "Draw a path."},
            {"window_howtoplay_text_swap_mode", "Swap two."},
            {"window_howtoplay_text_group_mode", "Click a group."},
            {"window_helppage_intro", "Introduction"},
            {"window_helppage_tips", "Tips"},
            {"hb_intro_rule_swap", "Swap rule"},
            {"hb_tips_text1", "First tip"},
            {"hb_tips_text2", "Second tip"},
            {"hb_credits_music_title", "Music"},
            {"hb_talvenor_annotation", "Made with care"},
            {"hb_talvenor_site", "site"},
        };
        // Copies each byte into a char16_t, which is correct only because every text here is
        // ASCII.
        for (const auto& [id, text] : strings)
            app.SetString(id, std::u16string(text, text + std::char_traits<char>::length(text)));
        // The how-to window keeps the texts it drew first in the run; these are the ones.
        ForgetHowToPlayTexts();
    }
    // Both singletons go before the base teardown, so each test's GetInstance builds a window that
    // reads the current demos.
    void TearDown() override
    {
        WindowHowToPlay::DeleteInstance();
        WindowHelp::DeleteInstance();
        UiTest::TearDown();
    }
    int Turns() const
    {
        // Each accepted page turn plays the scroll sound once, so this counts turns; refused turns
        // add nothing.
        return int(std::count(app.played.begin(), app.played.end(), UiResources::Sound("SOUND_HELPPAGE_SCROLL")));
    }
    // What one draw of the window shows as text.
    std::vector<std::string> DrawnTexts(Widget* window)
    {
        // Discards texts from earlier draws so the result holds only this draw's texts.
        res.TakeTexts();
        RecordingTarget target;
        Graphics g(&target);
        window->Draw(&g);
        // Records how many paper sheets were drawn: one at rest, two in the middle of a turn.
        mPaperDraws = target.Of(res.Image("IMAGE_UI_WINDOW_HELP_PAPER")).size();
        return res.TakeTexts();
    }
    // Sheets of paper in the last draw.
    size_t mPaperDraws = 0;
    static bool Has(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(HelpWindowsTest, EachModePlaysItsOwnDemonstrationWithItsTexts)
{
    DemoScripts scripts;
    struct Case {
        int mode;
        ActionScript* WindowHowToPlay::*demo;
        const char* caption;
        const char* text;
    };
    // Mode numbers map to demos as 3 chain, 1 swap, 2 group; the member pointer picks the field
    // that CurrentDemo must return.
    const Case cases[] = {
        {3, &WindowHowToPlay::mChainDemo, "Chain mode", "Draw a path."},
        {1, &WindowHowToPlay::mSwapDemo, "Swap mode", "Swap two."},
        {2, &WindowHowToPlay::mGroupDemo, "Group mode", "Click a group."},
    };
    for (const Case& c : cases) {
        WindowHowToPlay* window = WindowHowToPlay::GetInstance();
        EXPECT_EQ(window->mId, WindowHowToPlay::kDialogId);
        window->mMode = c.mode;
        EXPECT_EQ(window->CurrentDemo(), window->*c.demo);
        // 50 ticks is half of a script's one-second move, so only the current demo leaves 0.
        window->UpdateFraction(50);
        for (ActionScript* demo : {window->mChainDemo, window->mSwapDemo, window->mGroupDemo}) {
            if (demo == window->*c.demo)
                EXPECT_GT(DemoX(demo), 0) << "mode " << c.mode << " plays its demo";
            else
                EXPECT_EQ(DemoX(demo), 0) << "mode " << c.mode << " leaves the others at their start";
        }
        const std::vector<std::string> texts = DrawnTexts(window);
        EXPECT_TRUE(Has(texts, c.caption)) << c.mode;
        EXPECT_TRUE(Has(texts, c.text)) << c.mode;
        WindowHowToPlay::DeleteInstance();
    }

    WindowHowToPlay* window = WindowHowToPlay::GetInstance();
    // Mode 7 matches no demo, so nothing moves and no mode caption is drawn.
    window->mMode = 7;
    window->UpdateFraction(50);
    EXPECT_EQ(window->CurrentDemo(), nullptr);
    // Every demo is loaded, so none reads -1, and a sum of 0 means all three stayed at their
    // start.
    EXPECT_EQ(DemoX(window->mChainDemo) + DemoX(window->mSwapDemo) + DemoX(window->mGroupDemo), 0);
    const std::vector<std::string> texts = DrawnTexts(window);
    EXPECT_FALSE(Has(texts, "Chain mode") || Has(texts, "Swap mode") || Has(texts, "Group mode"));
}

TEST_F(HelpWindowsTest, HowToPlayClosesByButtonAndKeysAndReloadsOnlyWithCheatKeys)
{
    DemoScripts scripts;
    WindowHowToPlay* window = WindowHowToPlay::GetInstance();
    window->mMode = 1;
    // 100 ticks completes the swap move, which Write(100) set to 200.
    window->UpdateFraction(100);
    EXPECT_FLOAT_EQ(DemoX(window->mSwapDemo), 200);

    // The files now hold distance 10, so the swap demo's target becomes 20, but only after a
    // reload.
    scripts.Write(10);
    window->KeyDown(kHelpTestKeyR);
    EXPECT_FLOAT_EQ(DemoX(window->mSwapDemo), 200) << "R does nothing without the cheat keys";

    app.SetBoolean("cheat_keys", true);
    window->KeyDown(kHelpTestKeyR);
    EXPECT_FLOAT_EQ(DemoX(window->mSwapDemo), 0) << "the demos restart";
    // After a restart, 100 ticks brings the reloaded swap demo to 2 × 10 = 20.
    window->UpdateFraction(100);
    EXPECT_FLOAT_EQ(DemoX(window->mSwapDemo), 20) << "from the files as they are now";
    window->KeyDown(kHelpTestKeyR); // a second reload replaces the copies again
    EXPECT_FLOAT_EQ(DemoX(window->mSwapDemo), 0);
    app.SetBoolean("cheat_keys", false);

    for (int key : {kHelpTestEnter, kHelpTestEscape}) {
        // The result is reset before each key, so each key's closing is checked on its own.
        window->mResult = WindowBase::kNoResult;
        window->KeyDown(key);
        EXPECT_EQ(window->mResult, 0) << key;
    }
    window->mResult = WindowBase::kNoResult;
    window->OnButtonRelease(WindowHowToPlay::kCloseId);
    EXPECT_EQ(window->mResult, 0);
}

TEST_F(HelpWindowsTest, AMissingDemonstrationLeavesItsSlotEmpty)
{
    DemoScripts scripts;
    // Drops the demos the fixture loaded and reloads without swap before either window is built.
    ActionScriptManager::DeleteInstance();
    scripts.LoadAll(false);
    WindowHowToPlay* window = WindowHowToPlay::GetInstance();
    EXPECT_EQ(window->mSwapDemo, nullptr);
    ASSERT_NE(window->mChainDemo, nullptr);
    window->mMode = 1;
    window->UpdateFraction(10);
    // The caption still draws when the current mode has no demo.
    EXPECT_TRUE(Has(DrawnTexts(window), "Swap mode"));

    WindowHelp* help = WindowHelp::GetInstance();
    // Page 0 of the book is the introduction, which holds its own demo slots.
    auto* intro = dynamic_cast<HelpListIntro*>(help->mBook->mPages[0]);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->mSwapDemo, nullptr);
    help->UpdateFraction(10);
    EXPECT_GT(DemoX(intro->mChainDemo), 0);
    EXPECT_TRUE(Has(DrawnTexts(help), "Swap rule")) << "the rule stands without its demo";
}

TEST_F(HelpWindowsTest, PagesTurnForwardAndBackAndStopAtTheEnds)
{
    DemoScripts scripts;
    WindowHelp* help = WindowHelp::GetInstance();
    EXPECT_EQ(help->mId, WindowHelp::kDialogId);
    // The help window's fixed placement and width.
    EXPECT_EQ(help->mX, 61);
    EXPECT_EQ(help->mY, 7);
    EXPECT_EQ(help->mWidth, 679);
    HelpBook* book = help->mBook;
    ASSERT_EQ(book->mPages.size(), 3u);

    // On the first page, both Up and the previous button are refused and play no sound.
    help->KeyDown(kHelpTestUp);
    help->OnButtonRelease(WindowHelp::kPreviousId);
    EXPECT_EQ(book->TargetPage(), 0);
    EXPECT_EQ(Turns(), 0) << "nothing before the first page, and no sound";

    // Each Down moves the target at once; the slide catches up over later updates.
    help->KeyDown(kHelpTestDown);
    help->KeyDown(kHelpTestDown);
    EXPECT_EQ(book->TargetPage(), 2) << "the target runs ahead of the slide";
    EXPECT_EQ(Turns(), 2);
    help->UpdateFraction(99);
    EXPECT_TRUE(book->mPage.IsMoving());
    // 99 + 2 = 101 ticks ends a two-page slide, which is one page per 50 ticks.
    help->UpdateFraction(2);
    EXPECT_FALSE(book->mPage.IsMoving()) << "two pages in 100 ticks";
    EXPECT_FLOAT_EQ(book->mPage.mCurrent, 2);
    EXPECT_TRUE(Has(DrawnTexts(help), "Music"));

    help->KeyDown(kHelpTestDown);
    help->OnButtonRelease(WindowHelp::kNextId);
    // Down, next and a click on the paper are all refused on the last page.
    help->MouseDown(300, 300, 1, 1);
    EXPECT_EQ(book->TargetPage(), 2);
    EXPECT_EQ(Turns(), 2) << "nothing after the last page";

    help->OnButtonRelease(WindowHelp::kPreviousId);
    // The previous button aimed at page 1, and 25 ticks moves half a page: 2 − 0.5 = 1.5.
    help->UpdateFraction(25);
    EXPECT_FLOAT_EQ(book->mPage.mCurrent, 1.5f);
    help->KeyDown(kHelpTestDown); // reverses half way
    EXPECT_EQ(book->TargetPage(), 2);
    help->UpdateFraction(10);
    // Turning back toward 2, 10 ticks adds 0.2: 1.5 + 0.2 = 1.7.
    EXPECT_FLOAT_EQ(book->mPage.mCurrent, 1.7f);
    help->UpdateFraction(15);
    // 15 ticks would pass 2, so the slide stops at the target.
    EXPECT_FLOAT_EQ(book->mPage.mCurrent, 2);

    // A click high on the window, on the top roll, turns back a page.
    help->MouseDown(100, 20, 1, 1); // on the top roll
    EXPECT_EQ(book->TargetPage(), 1);
    // 51 ticks finishes the one-page slide to Tips.
    help->UpdateFraction(51);
    EXPECT_TRUE(Has(DrawnTexts(help), "Tips"));
    help->MouseDown(100, 300, 1, 1); // on the paper
    EXPECT_EQ(book->TargetPage(), 2);
    // Six turns: two Downs, previous, the reversing Down, the roll click and the paper click.
    EXPECT_EQ(Turns(), 6);

    for (int key : {kHelpTestEnter, kHelpTestEscape}) {
        help->mResult = WindowBase::kNoResult;
        help->KeyDown(key);
        EXPECT_EQ(help->mResult, 0) << key;
    }
    help->mResult = WindowBase::kNoResult;
    help->OnButtonRelease(WindowHelp::kCloseId);
    EXPECT_EQ(help->mResult, 0);
}

TEST_F(HelpWindowsTest, TheIntroductionsDemosPlayOnlyWhileItIsTheTarget)
{
    DemoScripts scripts;
    WindowHelp* help = WindowHelp::GetInstance();
    auto* intro = dynamic_cast<HelpListIntro*>(help->mBook->mPages[0]);
    ASSERT_NE(intro, nullptr);
    // With 50 ticks the introduction's demos stand at half their distances of 100, 200 and 300.
    help->UpdateFraction(50);
    EXPECT_FLOAT_EQ(DemoX(intro->mChainDemo), 50);
    EXPECT_FLOAT_EQ(DemoX(intro->mSwapDemo), 100);
    EXPECT_FLOAT_EQ(DemoX(intro->mGroupDemo), 150);
    EXPECT_TRUE(Has(DrawnTexts(help), "Introduction"));
    EXPECT_EQ(mPaperDraws, 1u);
    help->NextPage();
    help->UpdateFraction(25);
    // Once the target is page 1, the introduction's demos stop updating.
    EXPECT_FLOAT_EQ(DemoX(intro->mChainDemo), 50) << "the page being left stands still";
    // Half way through the turn both sheets show, the next one's title in view.
    EXPECT_TRUE(Has(DrawnTexts(help), "Tips"));
    EXPECT_EQ(mPaperDraws, 2u);
}

TEST_F(HelpWindowsTest, TipsStandApartOneAfterTheOther)
{
    DemoScripts scripts;
    WindowHelp* help = WindowHelp::GetInstance();
    // Setting both target and current jumps straight to the tips page without a slide.
    help->mBook->mPage.mTarget = 1;
    help->mBook->mPage.mCurrent = 1;
    res.TakeTexts();
    RecordingTarget target;
    Graphics g(&target);
    help->Draw(&g);
    // Each tip is drawn twice, shadow first; the next tip begins 6 pixels below the end of
    // the one before.
    std::vector<int> tops;
    for (const FixedFont::DrawnText& text : res.texts)
        if (text.text == "First tip" || text.text == "Second tip")
            tops.push_back(text.y);
    ASSERT_EQ(tops.size(), 4u);
    // tops[0] and tops[1] are the first tip's shadow and text; the shadow sits one pixel lower.
    EXPECT_EQ(tops[1] + 1, tops[0]) << "the shadow one pixel lower";
    Graphics probe(&target);
    probe.SetFont(GetFontById("FONT_HELP_LINE"));
    // Measures the first tip with the help-line font and the wrapping values given here, to find
    // the height it takes.
    const int firstHeight = probe.DrawStringWrapped(Rect(0, 0, 494, 1), "First tip", 19, -1);
    EXPECT_GT(firstHeight, 0);
    // tops[3] is the second tip's text, so the gap from the first tip's text equals that height
    // plus 6.
    EXPECT_EQ(tops[3] - tops[1], firstHeight + 6);
}

TEST_F(HelpWindowsTest, HideLinksDecidesTheCreditLinkLines)
{
    DemoScripts scripts;
    WindowHelp* help = WindowHelp::GetInstance();
    // Jumps to the credits page, the third, where the link lines are drawn.
    help->mBook->mPage.mTarget = 2;
    help->mBook->mPage.mCurrent = 2;
    struct Case {
        int hideLinks;
        bool annotation;
        bool site;
    };
    // hide_links 0 shows both lines, 1 drops the site, and 2 drops the annotation too; the music
    // title shows in every case.
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
        app.SetInteger("hide_links", c.hideLinks);
        const std::vector<std::string> texts = DrawnTexts(help);
        EXPECT_EQ(Has(texts, "Made with care"), c.annotation) << c.hideLinks;
        EXPECT_EQ(Has(texts, "site"), c.site) << c.hideLinks;
        EXPECT_TRUE(Has(texts, "Music")) << c.hideLinks;
    }
    // Puts the setting back so it does not carry into later tests.
    app.SetInteger("hide_links", 0);
}

} // namespace

// F1 opens the help book in a modal loop; app.onStep runs on each step of that loop and closes the
// book on its third step.
TEST_F(HelpWindowsTest, F1OnTheMenuOpensTheHelpBookUntilItCloses)
{
    DemoScripts scripts;
    SetScreenControls(GetGameScreenControls());
    int opened = 0;
    int stepsOpen = 0;
    app.onStep = [&] {
        auto* help = dynamic_cast<WindowHelp*>(app.GetDialog(WindowHelp::kDialogId));
        if (help == nullptr)
            return;
        // An opening is counted on the first step that finds the dialog, which is while stepsOpen
        // is still 0.
        opened += stepsOpen == 0;
        if (++stepsOpen == 3)
            help->OnButtonRelease(WindowHelp::kCloseId);
    };
    {
        MenuScreen menu;
        menu.KeyDown(Platform::VK_F1);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(stepsOpen, 3) << "the key returns once the book is closed";
        // The dialog list is empty at once, but the window itself is freed only by the deferred
        // deletes on the next line.
        EXPECT_EQ(app.GetDialog(WindowHelp::kDialogId), nullptr);
        app.ProcessSafeDeletes();
        EXPECT_EQ(WindowHelp::PeekInstance(), nullptr);

        // Resetting stepsOpen lets the hook count the second opening and close it again on its
        // third step.
        stepsOpen = 0;
        GetScreenControls()->ShowHelp(); // the town's road to it
        EXPECT_EQ(opened, 2);
    }
    // The hook captures locals by reference, so it is cleared before they go out of scope.
    app.onStep = nullptr;
    app.ProcessSafeDeletes();
    SetScreenControls(nullptr);
    PyroLibraryManager::DeleteInstance();
}
