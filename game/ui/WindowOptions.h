#pragma once

#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/SliderListener.h"
#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

#include <string>

class CheckboxCustom;
class SliderCustom;
class WindowButton;

// The options: music and sound volumes, the voice-over switch or the mouse sensitivity
// (the application's "voice" setting chooses), the game's own cursor and full screen.
// Every change takes effect at once except full screen, applied when the window closes.
class WindowOptions : public Singleton<WindowOptions>,
                      public WindowBase,
                      public Zorva::SliderListener,
                      public Zorva::CheckboxListener {
public:
    static constexpr int kDialogId = 101;
    static constexpr int kCloseId = 0;
    static constexpr int kMusicId = 1;
    static constexpr int kSoundId = 2;
    static constexpr int kMouseId = 3;
    static constexpr int kFullScreenId = 4;
    static constexpr int kVoiceId = 5;
    static constexpr int kCursorId = 6;

    WindowButton* mCloseButton; // children, deleted with the window
    SliderCustom* mMusicSlider;
    SliderCustom* mSoundSlider;
    SliderCustom* mMouseSlider = nullptr; // only in the mouse layout
    CheckboxCustom* mFullScreenBox;
    CheckboxCustom* mVoiceBox = nullptr; // only in the voice layout
    CheckboxCustom* mCursorBox;
    bool mVoiceLayout;

    WindowOptions();
    ~WindowOptions() override;

    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;
    void OnSliderChanged(int id, double value) override;
    void OnCheckboxChanged(int id, bool checked) override;

private:
    void Close();
};
