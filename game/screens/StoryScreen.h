#pragma once

#include "framework/widgets/ButtonListener.h"
#include "game/effects/LiveValue.h"
#include "game/screens/BaseScreen.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorva {
class Font;
class Graphics;
class Image;
} // namespace Zorva
namespace Zorva {
class ButtonWidget;
}

// Pictures shown one after another, each fading in, zooming slowly about a point of
// interest with its caption below, and fading out.
class SlideShow {
public:
    struct Slide {
        Zorva::Image* mImage = nullptr;
        float mFadeIn = 0, mHold = 0, mFadeOut = 0;
        float mStartScale = 1, mEndScale = 1;
        float mFocusX = 0, mFocusY = 0;
        std::string mCaption;
        float mTime = 0;
        float Span() const { return mFadeIn + mHold + mFadeOut; }
    };

    float mTime = 0; // seconds since the start
    std::vector<Slide> mSlides;
    int mCurrent = 0;
    int mCenterX = 400, mCenterY = 300;
    int mWidth = 800, mHeight = 600;
    Zorva::Font* mFont = nullptr;
    int mTextX = 0, mTextY = 0, mTextWidth = 800, mTextHeight = 600;

    virtual ~SlideShow() = default;
    void SetCenter(int x, int y);
    void SetSize(int width, int height);
    void SetTextRect(int x, int y, int width, int height);
    void SetFont(Zorva::Font* font) { mFont = font; }
    void AddSlide(Zorva::Image* image, float fadeIn, float hold, float fadeOut, float startScale, float endScale,
                  int focusX, int focusY, const std::string& caption);
    void Restart();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    int GetSlideCount() const { return int(mSlides.size()); }
    // The current slide's opacity (0 to 1) and zoom.
    float AlphaOf(const Slide& slide) const;
    float ZoomOf(const Slide& slide) const;
};

// The story a new player sees before the first visit to the town: six pictures in a painted
// frame, and a continue button that slides up near the end. A key leaves at any time.
class StoryScreen : public BaseScreen, public Zorva::ButtonListener {
public:
    std::unique_ptr<SlideShow> mSlideShow;
    Zorva::ButtonWidget* mContinueButton; // from the installed controls; null without them
    LiveValue mButtonSlide{0, 0};

    StoryScreen();
    ~StoryScreen() override;

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCode) override;
    void OnButtonRelease(int id) override;

    void Continue();
    void GoToTownScreen();
};
