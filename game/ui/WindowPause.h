#pragma once

#include "framework/widgets/SliderListener.h"
#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

class SliderCustom;
class WindowButton;

// The pause: music and sound volumes, and three ways out. The result is 0 to play on, 1 to
// leave for the menu and 2 to open the help.
class WindowPause : public Singleton<WindowPause>, public WindowBase, public Zorva::SliderListener {
public:
    static constexpr int kDialogId = 100;
    static constexpr int kCloseId = 0;
    static constexpr int kHelpId = 1;
    static constexpr int kMenuId = 2;
    static constexpr int kMusicId = 3;
    static constexpr int kSoundId = 4;
    static constexpr int kResultContinue = 0;
    static constexpr int kResultMenu = 1;
    static constexpr int kResultHelp = 2;

    WindowButton* mCloseButton; // children, deleted with the window
    WindowButton* mHelpButton;
    WindowButton* mMenuButton;
    SliderCustom* mMusicSlider;
    SliderCustom* mSoundSlider;

    WindowPause();
    ~WindowPause() override;

    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;
    void OnSliderChanged(int id, double value) override;
};
