/*
 * Shows one play mode's scripted demonstration, centred above that mode's localized caption and
 * wrapped explanation, and closes with result 0 on the close button, Enter or Esc. The window
 * keeps its own clones of three tutorial scripts, taken in the constructor and deleted in the
 * destructor. CurrentDemo picks one clone by mMode, and both update and draw use it. The mode
 * texts live in a file-wide table that Draw fills on first use and measures once a font is set.
 * They therefore outlast any one window until ForgetHowToPlayTexts clears them.
 */
#include "game/ui/WindowHowToPlay.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Rect.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/ActionScript.h"
#include "game/effects/ActionScriptManager.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

#include <string>

using namespace Zorva;

namespace {

// Reloading the demos with this key works only while the app's cheat_keys setting is true.
constexpr int kHowToPlayReloadKey = 82; // R
// The same width is used to measure and to draw, so the stored heights match the drawn text.
constexpr int kHowToPlayTextWidth = 290;
constexpr int kHowToPlayLineSpacing = 20;

// Texts of one mode, looked up once per run.
struct HowToPlayTexts {
    const char* captionKey;
    const char* textKey;
    std::string caption;
    std::string text;
    int height = 0;
};

// Indexed by mode minus 1 as swap, group, chain, which matches kModeSwap 1, kModeGroup 2 and
// kModeChain 3.
HowToPlayTexts gHowToPlayTexts[3] = {
    {"window_howtoplay_caption_swap_mode", "window_howtoplay_text_swap_mode", {}, {}, 0},
    {"window_howtoplay_caption_group_mode", "window_howtoplay_text_group_mode", {}, {}, 0},
    {"window_howtoplay_caption_chain_mode", "window_howtoplay_text_chain_mode", {}, {}, 0},
};
// Kept apart from the measured flag because heights need a current font, which a draw may lack
// after the strings were already looked up.
bool gHowToPlayTextsLooked = false;
bool gHowToPlayHeightsMeasured = false;

// The texts of a mode 1..3, or null.
HowToPlayTexts* HowToPlayTextsOf(int mode)
{
    // Example: the initial mMode of 0 gives null, so neither caption nor text is drawn.
    return mode >= 1 && mode <= 3 ? &gHowToPlayTexts[mode - 1] : nullptr;
}

} // namespace

// Both flags are cleared together so that the next Draw looks the strings up and also measures
// them again, rather than keeping heights of the old strings.
void ForgetHowToPlayTexts()
{
    for (HowToPlayTexts& texts : gHowToPlayTexts) {
        texts.caption.clear();
        texts.text.clear();
        texts.height = 0;
    }
    gHowToPlayTextsLooked = false;
    gHowToPlayHeightsMeasured = false;
}

WindowHowToPlay::WindowHowToPlay()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_howtoplay_caption"), false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;

    mCloseButton = new WindowButton(kCloseId, this);
    mCloseButton->mLabel = GetLocalizedString("window_howtoplay_button_close");
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2 + 15, 420);
    AddWidget(mCloseButton);

    // Copies are taken at once, so the window can animate whichever mode is set later.
    TakeCopies();
}

WindowHowToPlay::~WindowHowToPlay()
{
    DeleteCopies(); // the close button goes with the window
}

void WindowHowToPlay::TakeCopies()
{
    ActionScriptManager* manager = ActionScriptManager::GetInstance();
    // A script that was never loaded leaves its copy null; that mode then shows no demo.
    manager->GetClone(kTutorialScripts[0].name, mChainDemo);
    manager->GetClone(kTutorialScripts[1].name, mSwapDemo);
    manager->GetClone(kTutorialScripts[2].name, mGroupDemo);
}

void WindowHowToPlay::DeleteCopies()
{
    // Each pointer is nulled after delete, so a later TakeCopies starts from null and a second
    // call only deletes null pointers, which does nothing.
    for (ActionScript** demo : {&mChainDemo, &mSwapDemo, &mGroupDemo}) {
        delete *demo;
        *demo = nullptr;
    }
}

void WindowHowToPlay::ReloadDemos()
{
    // Order matters: the manager reloads its scripts first, then the old clones are dropped, and
    // the new clones come from the reloaded scripts.
    ActionScriptManager::GetInstance()->LoadTutorialScripts();
    DeleteCopies();
    TakeCopies();
}

ActionScript* WindowHowToPlay::CurrentDemo() const
{
    // Any value outside the three mode constants, including the initial 0, yields null, and update
    // and draw then skip the demo.
    switch (mMode) {
    case kModeChain:
        return mChainDemo;
    case kModeSwap:
        return mSwapDemo;
    case kModeGroup:
        return mGroupDemo;
    default:
        return nullptr;
    }
}

void WindowHowToPlay::UpdateFraction(float frames)
{
    WindowBase::UpdateFraction(frames);
    // Only the shown mode's demo advances; the other two keep their state.
    if (ActionScript* demo = CurrentDemo())
        demo->Update(frames);
}

void WindowHowToPlay::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);

    g->PushState();
    if (ActionScript* demo = CurrentDemo())
        demo->DrawAt(g, 320 - demo->mWidth / 2, 210 - demo->mHeight / 2, 1.0f);

    if (!gHowToPlayTextsLooked) {
        for (HowToPlayTexts& texts : gHowToPlayTexts) {
            texts.caption = GetLocalizedString(texts.captionKey);
            texts.text = GetLocalizedString(texts.textKey);
        }
        gHowToPlayTextsLooked = true;
    }
    HowToPlayTexts* texts = HowToPlayTextsOf(mMode);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(GetFontById("FONT_CAPTION"));
    if (texts != nullptr)
        g->DrawMarkupString(texts->caption, mWidth / 2 + 10, 290, -1, 0);

    g->SetFont(GetFontById("FONT_WINDOW"));
    // Measuring waits for a current font, so a draw without FONT_WINDOW leaves the flag clear and
    // retries on the next draw.
    if (!gHowToPlayHeightsMeasured && g->GetFont() != nullptr) {
        for (HowToPlayTexts& each : gHowToPlayTexts)
            each.height = g->GetWrappedHeight(kHowToPlayTextWidth, each.text, kHowToPlayLineSpacing);
        gHowToPlayHeightsMeasured = true;
    }
    if (texts != nullptr) {
        const int h = texts->height;
        // Centred vertically in a 110-pixel band from y 300: a text 60 high starts at 325, and a
        // text taller than 110 starts above 300.
        g->DrawStringWrapped(Rect(160, 300 + (110 - h) / 2, kHowToPlayTextWidth, h), texts->text,
                             kHowToPlayLineSpacing, 0);
    }
    g->PopState();
}

void WindowHowToPlay::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE)
        mResult = 0;
    // The null check on gZorvaApp guards the settings lookup.
    if (key == kHowToPlayReloadKey && gZorvaApp != nullptr && gZorvaApp->GetBoolean("cheat_keys", false))
        ReloadDemos();
}

void WindowHowToPlay::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId)
        mResult = 0;
}
