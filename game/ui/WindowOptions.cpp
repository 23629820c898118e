/*
 * Builds and runs the options dialog. The constructor picks one of two layouts from the
 * application's "voice" setting: a voice checkbox or a mouse-sensitivity slider. It then places
 * the cursor and full-screen boxes below whichever was built and loads each control from the
 * application, the registry or the current profile. The slider and checkbox handlers apply a
 * change as it happens. Only full screen waits for Close, which both the close button and Escape
 * reach. The label strings and widths are read at the first draw and kept for later windows.
 */
#include "game/ui/WindowOptions.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/screens/CustomCursor.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/SliderCustom.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {
// Sensitivity maps to the slider as (s - 0.2) × 0.6666667, the reciprocal of 1.5, and back as v ×
// 1.5 + 0.2. A sensitivity of 0.95 gives slider 0.5; slider 0 gives 0.2 and slider 1 gives 1.7.
constexpr float kSensitivityMin = 0.2f;
constexpr float kSensitivitySpan = 1.5f;
constexpr float kSensitivityToSlider = 0.6666667f;

// The labels and the widths of the box labels, read at the first draw and kept.
struct OptionLabels {
    std::string music;
    std::string sound;
    std::string mouse;
    std::string voice;
    std::string fullScreen;
    std::string cursor;
    // The widths are measured in FONT_WINDOW and used to end each box label 6 pixels left of its
    // box.
    int voiceWidth = 0;
    int fullScreenWidth = 0;
    int cursorWidth = 0;
    bool read = false;
};
// A function-local static, so the labels are shared by every WindowOptions and outlive any one
// window. Later windows reuse the strings first read.
OptionLabels& Labels()
{
    static OptionLabels labels;
    return labels;
}
} // namespace

WindowOptions::WindowOptions()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_options_caption"), false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;
    // The layout is fixed at construction; exactly one of mVoiceBox and mMouseSlider is created,
    // and the other stays null.
    mVoiceLayout = gZorvaApp->GetBoolean("voice", true);

    // Fills mMusicSlider and mSoundSlider, whose combined height places every widget below them.
    AddVolumeSliders(this, mWidth, this, kMusicId, kSoundId, 136, 154, mMusicSlider, mSoundSlider);
    const int slidersHeight = mMusicSlider->mHeight + mSoundSlider->mHeight;

    int y = 0;
    if (mVoiceLayout) {
        mVoiceBox = new CheckboxCustom(kVoiceId, this);
        // The voice box is right-aligned, 140 pixels inside the window's right edge, like the
        // cursor and full-screen boxes.
        mVoiceBox->Move(mWidth - mVoiceBox->mWidth - 140, slidersHeight + 159);
        AddWidget(mVoiceBox);
        // y marks the bottom of the layout-dependent row. The cursor box goes 10 above it and full
        // screen directly under the cursor box.
        y = slidersHeight + mVoiceBox->mHeight + 179;
    } else {
        mMouseSlider = new SliderCustom(kMouseId, this);
        mMouseSlider->Move((mWidth - mMouseSlider->mWidth) / 2 + 20, slidersHeight + 172);
        AddWidget(mMouseSlider);
        y = slidersHeight + mMouseSlider->mHeight + 178;
    }
    mCursorBox = new CheckboxCustom(kCursorId, this);
    mCursorBox->Move(mWidth - mCursorBox->mWidth - 140, y - 10);
    AddWidget(mCursorBox);
    mFullScreenBox = new CheckboxCustom(kFullScreenId, this);
    mFullScreenBox->Move(mWidth - mFullScreenBox->mWidth - 140, y + mCursorBox->mHeight);
    AddWidget(mFullScreenBox);

    mCloseButton = new WindowButton(kCloseId, this);
    mCloseButton->mLabel = GetLocalizedString("window_options_button_close");
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2 + 15, 425);
    AddWidget(mCloseButton);

    // Full screen shows checked when the application is not windowed.
    mFullScreenBox->SetChecked(!gZorvaApp->mWindowed, false);
    mMusicSlider->SetValue(gZorvaApp->GetMusicVolume());
    mSoundSlider->SetValue(gZorvaApp->GetSfxVolume());
    bool customCursor = true;
    // A failed registry read means the custom cursor is on, whatever the call left in
    // customCursor.
    if (!gZorvaApp->RegistryReadBoolean("custom_cursor", customCursor))
        customCursor = true;
    mCursorBox->SetChecked(customCursor, false);
    if (mVoiceLayout) {
        // With a current profile the box follows its "voice" value; without one, the application's
        // "voice_default", which is true when unset.
        const bool voice = ProfileManager::GetInstance()->HasCurrentProfile()
                               ? GetProfileInt("voice") != 0
                               : gZorvaApp->GetBoolean("voice_default", true);
        mVoiceBox->SetChecked(voice, false);
    } else {
        // The inverse of OnSliderChanged's mapping: a sensitivity of 1.7 sets the slider to 1.
        mMouseSlider->SetValue((gZorvaApp->mMouseSensitivity - kSensitivityMin) * kSensitivityToSlider);
    }
}

WindowOptions::~WindowOptions() = default; // the children go with the window

void WindowOptions::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    g->PushState();
    g->SetFont(GetFontById("FONT_WINDOW"));
    OptionLabels& labels = Labels();
    // The strings are read and measured only once, on the first draw with this font set.
    if (!labels.read) {
        labels.music = GetLocalizedString("options_label_music_volume");
        labels.sound = GetLocalizedString("options_label_sound_volume");
        labels.mouse = GetLocalizedString("options_label_mouse_sensitivity");
        labels.voice = GetLocalizedString("options_label_voice");
        labels.fullScreen = GetLocalizedString("options_label_fullscreen");
        labels.cursor = GetLocalizedString("options_label_customcursor");
        labels.fullScreenWidth = g->StringWidth(labels.fullScreen);
        labels.voiceWidth = g->StringWidth(labels.voice);
        labels.cursorWidth = g->StringWidth(labels.cursor);
        labels.read = true;
    }
    g->SetColor(Color(255, 255, 255, 255));
    g->DrawString(labels.music, mMusicSlider->mX - 5, mMusicSlider->mY + 1);
    g->DrawString(labels.sound, mSoundSlider->mX - 5, mSoundSlider->mY + 1);
    // Each of these two widgets exists in only one layout, hence the null checks.
    if (mVoiceBox != nullptr)
        g->DrawString(labels.voice, mVoiceBox->mX - labels.voiceWidth - 6, mVoiceBox->mY + 26);
    if (mMouseSlider != nullptr)
        g->DrawString(labels.mouse, mMouseSlider->mX - 5, mMouseSlider->mY + 2);
    g->DrawString(labels.cursor, mCursorBox->mX - labels.cursorWidth - 6, mCursorBox->mY + 26);
    g->DrawString(labels.fullScreen, mFullScreenBox->mX - labels.fullScreenWidth - 6, mFullScreenBox->mY + 26);
    g->PopState();
}

void WindowOptions::Close()
{
    // The result is set before the mode switch, which follows the box's state.
    mResult = 0;
    // The application keeps its window when the mode asked for is the current one.
    gZorvaApp->SwitchScreenModeWindowed(!mFullScreenBox->mChecked);
}

void WindowOptions::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    // Escape closes just like the close button, full-screen switch included.
    if (key == Platform::VK_ESCAPE)
        Close();
}

void WindowOptions::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId)
        Close();
}

void WindowOptions::OnSliderChanged(int id, double value)
{
    // ApplyVolumeSlider returns true when it handled the music or sound id; only other ids reach
    // the mouse case.
    if (ApplyVolumeSlider(id, value, kMusicId, kSoundId, mSoundSlider))
        return;
    if (id == kMouseId)
        gZorvaApp->mMouseSensitivity = float(value) * kSensitivitySpan + kSensitivityMin;
}

void WindowOptions::OnCheckboxChanged(int id, bool checked)
{
    PlaySoundById("SOUND_BUTTON_CHECKBOX");
    if (id == kFullScreenId) {
        // While full screen is forced, unchecking the box checks it again, so Close keeps full
        // screen.
        if (gZorvaApp->mForcedFullScreen && !checked)
            mFullScreenBox->SetChecked(true, true);
    } else if (id == kVoiceId) {
        // The choice is stored in the profile and mirrored in the application's "voice_current".
        SetProfileInt("voice", checked ? 1 : 0);
        gZorvaApp->SetBoolean("voice_current", checked);
        if (checked)
            PlayRandomVoice("VOICE_YEAH", 1, 5, 1.0f);
    } else if (id == kCursorId) {
        // The game's own "custom_cursor" value, not the framework's cursor setting.
        gZorvaApp->RegistryWriteBoolean("custom_cursor", checked);
        // Checked sets the system cursor to kNoCursor and selects game cursor 0; unchecked
        // restores kArrowCursor and passes -1.
        gZorvaApp->SetCursor(checked ? kNoCursor : kArrowCursor);
        SelectCursor(checked ? 0 : -1);
    }
}
