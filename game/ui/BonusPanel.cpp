/*
 * Base of the two corner bonus panels. It places the panel at the screen bottom on its side,
 * builds the ball button and label, and keeps the bar in a ValuePingPong. Each UpdateFraction
 * moves the panel along its slide and waves the covers. Then, unless the panel is paused or a
 * modal widget is up, it advances the bar, enables the button only when full, and announces the
 * arrival at full. Subclasses supply the covers, the lamps and when the sparkle steps. Effects and
 * sparkle draw in the deferred pass.
 */
#include "game/ui/BonusPanel.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/ImageWidget.h"
#include "game/ui/ButtonGameBonus.h"

#include <algorithm>

using namespace Zorva;

namespace {
constexpr float kCoverWaveAngle = 0.5f;

int PanelScreenWidth()
{
    // Without an app, 800 by 600 is assumed.
    return gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
}
int PanelScreenHeight()
{
    return gZorvaApp != nullptr ? gZorvaApp->mHeight : 600;
}

// Rows 1 to mRows-1 and columns 1 to mColumns-2 move. The sideways offset is 2 times the row times
// the noise, so at row 3 it swings up to six times as far as the noise value. stillLastRow stops
// the last row moving vertically.
void WobbleCover(DistortionMesh* mesh, float phase, uint32_t seed, bool stillLastRow)
{
    if (mesh == nullptr)
        return;
    for (int i = 1; i <= mesh->mRows - 1; ++i) {
        for (int j = 1; j <= mesh->mColumns - 2; ++j) {
            const float a = float(i + j) * kCoverWaveAngle;
            const float dx = 2.0f * float(i) * Noise1D(a + phase, seed);
            const float dy = stillLastRow && i == mesh->mRows - 1 ? 0.0f : 2.0f * Noise1D(phase - a, seed);
            mesh->SetVertexPos(j, i, dx, dy, 0);
        }
    }
}
} // namespace

gfxBase* MakeHudParticleEffect(const char* emitter, float x, float y)
{
    return new GfxPyroSystem(emitter, x, y);
}

void WobbleMeshLeft(DistortionMesh* mesh, float amount)
{
    // The phase is static, so every panel calling this advances the same wave. Right2 starts at 30
    // so the two right waves differ.
    static float phase = 0.0f;
    phase += amount;
    WobbleCover(mesh, phase, 0, false);
}

void WobbleMeshRight1(DistortionMesh* mesh, float amount)
{
    static float phase = 0.0f;
    phase += amount;
    WobbleCover(mesh, phase, 2, true);
}

void WobbleMeshRight2(DistortionMesh* mesh, float amount)
{
    static float phase = 30.0f;
    phase += amount;
    WobbleCover(mesh, phase, 3, false);
}

BonusPanel::BonusPanel(const BonusPanelLook& look, ButtonListener* listener)
    : mLook(look), mProgress(0.0f, 1.0f, 1.0f / look.fillUpdates, kDrainSpeed),
      mSparkle(std::make_unique<PyroEmitterInstance>("bonus_ball_completed"))
{
    mMouseVisible = false;
    mPanelImage = GetImageById(look.panelImage);
    const int width = mPanelImage != nullptr ? mPanelImage->mWidth : 0;
    const int height = mPanelImage != nullptr ? mPanelImage->mHeight : 0;
    // The rest place is x 0 on the left, or the screen width minus the panel width on the right,
    // on the bottom edge.
    mRestX = look.slidesLeft ? 0 : PanelScreenWidth() - width;
    Resize(mRestX, PanelScreenHeight() - height, width, height);
    mProgressImage = GetImageById(look.progressImage);
    mFillImage = GetImageById(look.fillImage);

    mButton = new ButtonGameBonus(look.buttonId, listener);
    mButton->mButtonImage = GetImageById(look.buttonImage);
    mButton->mDownImage = GetImageById(look.buttonDownImage);
    // The button image is its hit mask, so only the image's pixels take clicks.
    mButton->SetHitMask(mButton->mButtonImage);
    mButton->SizeToImage();
    mButton->mCrossFade = true;
    mButton->Move(look.buttonX, look.buttonY);
    AddWidget(mButton);

    mLabel = new ImageWidget(GetImageById(look.labelImage));
    mLabel->EnableHitMask();
}

BonusPanel::~BonusPanel()
{
    // The button leaves the child list before it is freed.
    RemoveAllWidgets(false, false);
    delete mButton;
    delete mLabel;
}

int BonusPanel::HiddenX() const
{
    // For example, on an 800-wide screen a 200-wide right panel hides at x 1000, and a left one at
    // -200.
    return mLook.slidesLeft ? -mWidth : PanelScreenWidth() + mWidth;
}

void BonusPanel::SetProgress(float value)
{
    // For example, 1.5 becomes 1 and -0.2 becomes 0. The bar then heads toward full from that
    // value.
    mProgress.mValue = std::clamp(value, 0.0f, 1.0f);
    mProgress.SetDirection(ValuePingPong::TowardEnd);
}

void BonusPanel::Discharge(bool used)
{
    mSparkle->Stop(!used);
    if (used) {
        mProgress.SetDirection(ValuePingPong::TowardStart);
        return;
    }
    // The direction is left alone here. UpdateFraction turns an empty bar toward full.
    mProgress.mValue = 0.0f;
}

void BonusPanel::PlayClickedEffect()
{
    mEffects.Add(new GfxDelay(kClickDelay, MakeHudParticleEffect("bonus_ball_clicked", float(mLook.ballX),
                                                                 float(mLook.ballY))));
}

void BonusPanel::SlideOut(float delay, bool animated)
{
    mSlide.Start(1.0f, delay, animated);
    if (animated)
        return;
    // Only an instant slide-out also kills the sparkle and pending effects. An animated one leaves
    // them running.
    Move(HiddenX(), mY);
    mSparkle->Stop(true);
    mSparkle->Reset(true);
    mEffects.Clear();
}

void BonusPanel::SlideIn(float delay, bool animated)
{
    mSlide.Start(0.0f, delay, animated);
    if (!animated)
        Move(mRestX, mY);
}

void BonusPanel::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    mButton->SetDisabled(disabled);
}

void BonusPanel::Update()
{
    Widget::Update();
    mEffects.Update();
}

void BonusPanel::UpdateFraction(float step)
{
    // direction is -1 for a left panel, so the offset carries it toward its own edge.
    const int direction = mLook.slidesLeft ? -1 : 1;
    switch (mSlide.Step(step)) {
    case SlideStep::Moving:
        Move(mRestX + direction * mSlide.Offset(float(mWidth)), mY);
        break;
    case SlideStep::AtRest:
        Move(mRestX, mY);
        break;
    case SlideStep::Hidden:
        Move(HiddenX(), mY);
        break;
    case SlideStep::Idle:
        break;
    }
    WaveCovers(step * 0.02f);
    mEffects.UpdateFraction(step);
    if (StepsSparkleWhilePaused())
        StepSparkle(step);
    // A modal window counts as a pause, so the bar holds while the player's time is stopped.
    const bool underWindow = mWidgetManager != nullptr && mWidgetManager->mModalWidget != nullptr;
    if (mPaused || underWindow)
        return;
    mProgress.Update(step);
    if (!StepsSparkleWhilePaused())
        StepSparkle(step);
    // This runs every step, so any value below 1 keeps the button disabled, even after SetProgress
    // lowers it.
    SetDisabled(mProgress.mValue != 1.0f);
    // The announcement fires only on the step the bar arrives at full, not on each step it stays
    // there.
    if (mProgress.CheckArrived() && mProgress.mValue == 1.0f) {
        mEffects.Add(MakeHudParticleEffect("bonus_ball_light", float(mLook.ballX), float(mLook.ballY)));
        PlaySoundById(mLook.readySound);
        PlayVoiceById(mLook.readyVoice);
    }
    if (mProgress.mValue == 1.0f)
        mSparkle->Start(float(mLook.ballX), float(mLook.ballY));
    // A drained bar turns around and starts filling again.
    if (mProgress.mValue == 0.0f)
        mProgress.SetDirection(ValuePingPong::TowardEnd);
}

void BonusPanel::Draw(Graphics* g)
{
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, 0, 0);
    if (mProgressImage != nullptr)
        g->DrawImage(mProgressImage, mLook.progressX, mLook.progressY);
    if (mFillImage != nullptr) {
        const int h = mFillImage->mHeight;
        // The fill grows from the bottom. For example, with h 100 and value 0.3, f is 30, and rows
        // 70 to 99 are drawn at progressY plus 70.
        const int f = int(float(h) * mProgress.mValue);
        if (f > 0)
            g->DrawImage(mFillImage, mLook.progressX, mLook.progressY + h - f, Rect(0, h - f, mFillImage->mWidth, f));
    }
    DrawLamps(g);
    DrawCovers(g);
    // The deferred pass draws the sparkle and effects over the children.
    DeferDraw(0);
}

bool BonusPanel::SparkleEmitting() const
{
    return mSparkle->IsEmitting();
}

void BonusPanel::StepSparkle(float step)
{
    mSparkle->Update(step);
}

void BonusPanel::DrawDeferred(Graphics* g)
{
    mSparkle->Draw(g);
    mEffects.Draw(g);
}
