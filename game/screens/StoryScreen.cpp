/*
 * Plays the story shown before the town. A SlideShow keeps one clock for the whole show and one
 * per slide: UpdateFraction advances the slide whose span covers the show clock, and Draw renders
 * only that slide, clipped, faded and zoomed, with its caption. StoryScreen builds six slides and
 * a continue button parked off-screen. Entering restarts the show, and the button slides up late
 * in the show. A key or the button fades the screen out and then asks the listener for the town
 * state.
 */
#include "game/screens/StoryScreen.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/screens/ScreenControls.h"

#include <algorithm>

using namespace Zorva;

void SlideShow::SetCenter(int x, int y)
{
    mCenterX = x;
    mCenterY = y;
}

void SlideShow::SetSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void SlideShow::SetTextRect(int x, int y, int width, int height)
{
    mTextX = x;
    mTextY = y;
    mTextWidth = width;
    mTextHeight = height;
}

void SlideShow::AddSlide(Image* image, float fadeIn, float hold, float fadeOut, float startScale, float endScale,
                         int focusX, int focusY, const std::string& caption)
{
    Slide slide;
    slide.mImage = image;
    slide.mFadeIn = fadeIn;
    slide.mHold = hold;
    slide.mFadeOut = fadeOut;
    slide.mStartScale = startScale;
    slide.mEndScale = endScale;
    slide.mFocusX = float(focusX);
    slide.mFocusY = float(focusY);
    slide.mCaption = caption;
    mSlides.push_back(slide);
}

void SlideShow::Restart()
{
    mTime = 0;
    for (Slide& slide : mSlides)
        slide.mTime = 0;
}

// Frames count hundredths of a second (dt = frames * 0.01). The time goes to the first slide whose
// running total of spans exceeds the show clock. With the constructor's slides (spans 9, 9, 9, 9,
// 9, 7), the second slide takes over at 9 seconds. Once the clock passes the last total, no slide
// advances, so the last slide stays current with its clock frozen.
void SlideShow::UpdateFraction(float frames)
{
    const float dt = frames * 0.01f;
    mTime += dt;
    if (mCurrent >= GetSlideCount())
        return;
    float end = 0;
    for (int i = 0; i < GetSlideCount(); ++i) {
        end += mSlides[size_t(i)].Span();
        if (end > mTime) {
            mSlides[size_t(i)].mTime += dt;
            mCurrent = i;
            return;
        }
    }
}

float SlideShow::AlphaOf(const Slide& slide) const
{
    const float s = slide.mTime;
    float alpha = s < slide.mFadeIn ? s / slide.mFadeIn : 1.0f;
    if (s > slide.mFadeIn + slide.mHold)
        alpha = (slide.Span() - s) / slide.mFadeOut;
    return std::clamp(alpha, 0.0f, 1.0f);
}

float SlideShow::ZoomOf(const Slide& slide) const
{
    const float span = slide.Span();
    return span > 0 ? slide.mStartScale + (slide.mEndScale - slide.mStartScale) * (slide.mTime / span)
                    : slide.mStartScale;
}

void SlideShow::Draw(Graphics* g)
{
    // An empty show draws nothing.
    if (mCurrent < 0 || mCurrent >= GetSlideCount())
        return;
    const Slide& slide = mSlides[size_t(mCurrent)];
    const float alpha = AlphaOf(slide);
    const float zoom = ZoomOf(slide);
    g->PushState();
    // The picture is clipped to the show's box, centred on the centre point.
    g->ClipRect(mCenterX - mWidth / 2, mCenterY - mHeight / 2, mWidth, mHeight);
    // Below full opacity the picture is tinted white at the slide's alpha, which fades it.
    if (alpha != 1) {
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, int(alpha * 255));
    }
    if (slide.mImage != nullptr) {
        Transform2D transform;
        if (zoom != 1)
            transform.Scale(zoom, zoom);
        transform.Translate(float(mCenterX), float(mCenterY));
        // The extra shift is (1 - zoom) times the focus point's offset from the box middle, so the
        // zoom is not about the box middle. For example, zoom 1.2 with focus x 300 in a 400-wide
        // box shifts by -0.2 * 100 = -20.
        if (zoom != 1)
            transform.Translate((1 - zoom) * (slide.mFocusX - float(mWidth) * 0.5f),
                                (1 - zoom) * (slide.mFocusY - float(mHeight) * 0.5f));
        g->DrawImageTransformedF(slide.mImage, transform, 0, 0);
    }
    g->PopState();
    // Captions need a font; without one only the picture shows.
    if (mFont == nullptr)
        return;
    g->PushState();
    if (alpha != 1)
        g->SetColorizeImages(true);
    g->SetFont(mFont);
    // The text box is as tall as the wrapped caption, but never taller than the text rectangle.
    const int height = std::min(g->GetWrappedHeight(mTextWidth, slide.mCaption, 23), mTextHeight);
    // A dark shadow one pixel down and right, at 80 percent of the slide's alpha (204 of 255),
    // sits under the white text.
    g->SetColor(50, 50, 50, int(alpha * 204));
    g->DrawStringWrapped(Rect(mTextX + 1, mTextY + 1, mTextWidth, height), slide.mCaption, 23, 0);
    g->SetColor(255, 255, 255, int(alpha * 255));
    g->DrawStringWrapped(Rect(mTextX, mTextY, mTextWidth, height), slide.mCaption, 23, 0);
    g->PopState();
}

StoryScreen::StoryScreen() : mSlideShow(std::make_unique<SlideShow>())
{
    mSlideShow->SetCenter(400, 250);
    mSlideShow->SetSize(400, 300);
    mSlideShow->SetTextRect(110, 440, 580, 100);
    mSlideShow->SetFont(GetFontById("FONT_HELP_LINE"));
    static const struct {
        const char* image;
        float fadeOut, start, end;
        int focusX, focusY;
        const char* caption;
    } kSlides[] = {
        {"IMAGE_STORY_FRAME1", 1, 1.0f, 1.2f, 300, 220, "story_text1"},
        {"IMAGE_STORY_FRAME2", 1, 1.2f, 1.0f, 200, 150, "story_text2"},
        {"IMAGE_STORY_FRAME3", 1, 1.0f, 1.2f, 130, 50, "story_text3"},
        {"IMAGE_STORY_FRAME4", 1, 1.2f, 1.0f, 100, 150, "story_text4"},
        {"IMAGE_STORY_FRAME5", 1, 1.0f, 1.1f, 200, 150, "story_text5"},
        // The last picture never fades: it stays at full strength once the story is told.
        {"IMAGE_STORY_FRAME6", -1, 1.1f, 1.0f, 200, 150, "story_text6"},
    };
    // Each slide fades in for 1 s and holds for 7 s, and each caption is looked up as a localized
    // string key.
    for (const auto& slide : kSlides)
        mSlideShow->AddSlide(GetImageById(slide.image), 1, 7, slide.fadeOut, slide.start, slide.end, slide.focusX,
                             slide.focusY, GetLocalizedString(slide.caption));
    ScreenControls* controls = GetScreenControls();
    // Button id 0 is the one OnButtonRelease answers. Without installed controls there is no
    // button, and only keys leave.
    mContinueButton =
        controls != nullptr ? controls->MakeWindowButton(0, this, GetLocalizedString("story_button_continue")) : nullptr;
    if (mContinueButton != nullptr) {
        // Parked far off until UpdateFraction places it.
        mContinueButton->Move(1000, 1000);
        AddWidget(mContinueButton);
    }
}

StoryScreen::~StoryScreen()
{
    RemoveAllWidgets(false, false);
    // The screen deletes the button it made.
    delete mContinueButton;
}

void StoryScreen::OnEnter()
{
    // Entering again starts from the first slide, with the button 100 pixels below its resting
    // place.
    mUpdateCount = 0;
    mSlideShow->Restart();
    mButtonSlide.mTarget = 100;
    mButtonSlide.mCurrent = 100;
    mButtonSlide.mSpeed = 1;
    PlayRoomMusic();
}

void StoryScreen::OnLeave()
{
    // The profile's story value is set to 0 however the screen is left.
    SetProfileInt("story", 0);
}

void StoryScreen::Update()
{
    BaseScreen::Update();
    // Once the update count passes 4950, the button's target becomes 0 and it slides up to rest.
    if (mUpdateCount > 4950)
        mButtonSlide.mTarget = 0;
    MarkDirty();
}

void StoryScreen::UpdateFraction(float frames)
{
    BaseScreen::UpdateFraction(frames);
    mSlideShow->UpdateFraction(frames);
    mButtonSlide.Update(frames);
    // The button is centred on x 400 with its bottom edge at 580 plus the slide value: 680 while
    // hidden, 580 at rest.
    if (mContinueButton != nullptr)
        mContinueButton->Move(400 - mContinueButton->mWidth / 2,
                          int(mButtonSlide.mCurrent) - mContinueButton->mHeight + 580);
}

void StoryScreen::Draw(Graphics* g)
{
    g->PushState();
    if (Image* background = GetImageById("IMAGE_STORY_BACKGROUND"))
        g->DrawImage(background, 0, 0);
    mSlideShow->Draw(g);
    if (Image* frame = GetImageById("IMAGE_STORY_FRAME"))
        g->DrawImage(frame, 395 - frame->GetWidth() / 2, 245 - frame->GetHeight() / 2);
    g->PopState();
}

void StoryScreen::KeyDown(int key)
{
    // Enter, Escape and Space (13, 27, 32) leave at any point of the story.
    if (key == 13 || key == 27 || key == 32)
        Continue();
}

// Clicks on the screen itself do nothing; by mouse, only the button leaves.
void StoryScreen::MouseDown(int, int, int) {}

void StoryScreen::OnButtonRelease(int id)
{
    if (id == 0)
        Continue();
}

void StoryScreen::Continue()
{
    // Leaving fades the screen out first; the change to the town happens in the callback.
    FadeOutThen(new CB_Callback<StoryScreen>(this, &StoryScreen::GoToTownScreen));
}

void StoryScreen::GoToTownScreen()
{
    // Without a listener the screen stays where it is.
    if (mListener != nullptr)
        mListener->ChangeState(FindState("TownScreen"));
}
