/*
 * Builds and runs the pause dialog: two volume sliders with fixed labels above them and three
 * stacked buttons whose releases map onto the three results. Escape gives the same result as the
 * close button. Volume changes go through the shared ApplyVolumeSlider as they happen.
 */
#include "game/ui/WindowPause.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/SliderCustom.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {

// Only creates and labels the button; the caller moves it and adds it to the window.
WindowButton* MakeButton(int id, ButtonListener* listener, const char* labelKey)
{
    auto* button = new WindowButton(id, listener);
    button->mLabel = GetLocalizedString(labelKey);
    return button;
}
// The buttons stand 60 apart below the sliders; the window's picture has room for the
// lowest with a margin.
constexpr int kFirstButtonY = 300;
// This puts Close, Help and Menu at y 300, 360 and 420.
constexpr int kButtonStep = 60;
// The labels stand at fixed places, just above their sliders.
constexpr int kLabelX = 175;
constexpr int kMusicLabelY = 135;
constexpr int kSoundLabelY = 220;
} // namespace

WindowPause::WindowPause()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_pause_caption"), false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;

    // The two numbers are the positions the shared helper places the music and sound sliders at.
    AddVolumeSliders(this, mWidth, this, kMusicId, kSoundId, 140, 170, mMusicSlider, mSoundSlider);

    mCloseButton = MakeButton(kCloseId, this, "window_pause_button_close");
    // Each button is centred, shifted 15 pixels right.
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2 + 15, kFirstButtonY);
    AddWidget(mCloseButton);
    mHelpButton = MakeButton(kHelpId, this, "window_pause_button_help");
    mHelpButton->Move((mWidth - mHelpButton->mWidth) / 2 + 15, kFirstButtonY + kButtonStep);
    AddWidget(mHelpButton);
    mMenuButton = MakeButton(kMenuId, this, "window_pause_button_menu");
    mMenuButton->Move((mWidth - mMenuButton->mWidth) / 2 + 15, kFirstButtonY + 2 * kButtonStep);
    AddWidget(mMenuButton);

    // The sliders start at the application's current volumes.
    mMusicSlider->SetValue(gZorvaApp->GetMusicVolume());
    mSoundSlider->SetValue(gZorvaApp->GetSfxVolume());
}

WindowPause::~WindowPause() = default; // the children go with the window

void WindowPause::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    g->PushState();
    g->SetFont(GetFontById("FONT_WINDOW"));
    // Static locals are read once, at the first draw, and kept for every later pause window.
    static const std::string music = GetLocalizedString("options_label_music_volume");
    static const std::string sound = GetLocalizedString("options_label_sound_volume");
    g->SetColor(Color(255, 255, 255, 255));
    // These are fixed window coordinates and do not follow the sliders if those move.
    g->DrawString(music, kLabelX, kMusicLabelY);
    g->DrawString(sound, kLabelX, kSoundLabelY);
    g->PopState();
}

void WindowPause::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    // Escape plays on, like the close button.
    if (key == Platform::VK_ESCAPE)
        mResult = kResultContinue;
}

void WindowPause::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId)
        mResult = kResultContinue;
    else if (id == kMenuId)
        mResult = kResultMenu;
    else if (id == kHelpId)
        mResult = kResultHelp;
}

void WindowPause::OnSliderChanged(int id, double value)
{
    // The return value is ignored, since only the two volume sliders report here.
    ApplyVolumeSlider(id, value, kMusicId, kSoundId, mSoundSlider);
}
