/*
 * Gives every game window its modal life cycle. DoModal resets the close state, calls OnShow,
 * registers the window under its dialog id and spins a nested loop in RunUntilResult. Setting
 * mResult asks for a close. The next Update either copies it into mFinalResult at once, or hides
 * the window and starts a disappear effect whose FinishClose callback copies it later. The loop
 * stops once mFinalResult is set, and effects that draw the window register and unregister through
 * AttachEffect and ForgetEffect.
 */
#include "game/ui/WindowBase.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/common/Callbacks.h"
#include "game/ui/WindowEffects.h"

#include <algorithm>

using namespace Zorva;

const Color gModalShadeColor(0, 0, 0, 80);

namespace {
constexpr int kEffectAppear = 1;
constexpr int kEffectDisappear = 2;
} // namespace

WindowBase::WindowBase(Image* backgroundImage, const std::string& caption, bool modal, int dialogId)
    : Dialog(nullptr, nullptr, dialogId, modal, caption, "", "", 0)
{
    mWantsHandCursor = false;
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    CentreOnImage(backgroundImage);
    SetTitleFont(GetFontById("FONT_CAPTION"));
}

WindowBase::~WindowBase()
{
    // A RunUntilResult still looping holds its own copy of this token and reads alive and result
    // from it after each step, not from the deleted window.
    mAliveToken->alive = false;
    mAliveToken->result = mResult;
    // An effect still drawing this window must not reach it any more.
    mLiveEffect = nullptr;
    // Disarm calls ForgetEffect, which erases from mEffects, so the loop walks a moved-out copy;
    // clear then puts the moved-from vector into a known empty state.
    const std::vector<WidgetEffectBase*> effects = std::move(mEffects);
    mEffects.clear();
    for (WidgetEffectBase* effect : effects)
        effect->Disarm();
    RemoveAllWidgets(true, false);
}

void WindowBase::CentreOnImage(Image* image)
{
    mBackgroundImage = image;
    // With an 800 by 600 screen and a 400 by 300 picture the window lands at (200, 150); no
    // picture gives a 0 by 0 window at the screen centre.
    const int width = image != nullptr ? image->mWidth : 0;
    const int height = image != nullptr ? image->mHeight : 0;
    const int screenWidth = gZorvaApp != nullptr ? gZorvaApp->mWidth : 0;
    const int screenHeight = gZorvaApp != nullptr ? gZorvaApp->mHeight : 0;
    Resize((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
}

bool WindowBase::StartEffect(int type, void (WindowBase::*done)())
{
    // The new effect attaches itself to mEffects on construction, before the old live effect is
    // disarmed.
    WidgetEffectBase* effect = CreateWindowEffect(this, type);
    if (effect == nullptr)
        return false;
    // One effect at a time draws the window: a closing cuts a running opening short.
    if (mLiveEffect != nullptr)
        mLiveEffect->Disarm();
    mLiveEffect = effect;
    effect->SetCallback(new CB_Callback<WindowBase>(this, done));
    gZorvaApp->mWidgetManager->AddWidget(effect);
    return true;
}

void WindowBase::AttachEffect(WidgetEffectBase* effect)
{
    if (std::find(mEffects.begin(), mEffects.end(), effect) == mEffects.end())
        mEffects.push_back(effect);
}

void WindowBase::ForgetEffect(WidgetEffectBase* effect)
{
    if (mLiveEffect == effect)
        mLiveEffect = nullptr;
    mEffects.erase(std::remove(mEffects.begin(), mEffects.end(), effect), mEffects.end());
}

int WindowBase::DoModal()
{
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    if (manager->HasWidget(this))
        return -1;
    // A window shown again starts clean.
    mResult = kNoResult;
    mFinalResult = kNoResult;
    mClosing = false;
    mIsModal = true;
    OnShow();
    gZorvaApp->AddDialogWithId(mId, this);
    // The window stays hidden until the appear effect's ShowAfterEffect callback; when the type
    // yields no effect it is shown at once. Skipped during shutdown.
    if (!gZorvaApp->mShutdown && mAppearEffectType > 0) {
        SetVisible(false);
        if (!StartEffect(mAppearEffectType, &WindowBase::ShowAfterEffect))
            SetVisible(true);
        mClosing = false;
    }
    manager->SetFocus(this);
    return RunUntilResult(true);
}

int WindowBase::RunUntilResult(bool kill)
{
    const std::shared_ptr<AliveToken> token = mAliveToken;
    WidgetHost* host = GetWidgetHost();
    for (;;) {
        const bool goOn = host != nullptr && host->StepStateMachine(nullptr);
        // A step that deleted the window leaves only its last result.
        if (!token->alive)
            return token->result;
        if (!goOn || mWidgetManager == nullptr || mFinalResult != kNoResult || gZorvaApp->mShutdown)
            break;
    }
    const int result = mResult;
    // Kills the dialog under this id only while it is still this window, so another window that
    // took the id meanwhile stays.
    if (kill && gZorvaApp->GetDialog(mId) == this)
        gZorvaApp->KillDialogById(mId);
    return result;
}

void WindowBase::Update()
{
    Dialog::Update();
    if (mResult == kNoResult)
        return;
    if (gZorvaApp->mShutdown || mDisappearEffectType <= 0) {
        mFinalResult = mResult;
        return;
    }
    if (mClosing)
        return;
    // mClosing makes this block run once per close. OnHide and its sound are reached only on this
    // effect path, not on the immediate one above.
    mClosing = true;
    SetVisible(false);
    if (!StartEffect(mDisappearEffectType, &WindowBase::FinishClose))
        mFinalResult = mResult;
    OnHide();
}

void WindowBase::Draw(Graphics* g)
{
    g->PushState();
    CreateDefaultFonts();
    if (mBackgroundImage != nullptr)
        g->DrawImage(mBackgroundImage, 0, 0);
    Font* font = mHeaderFont.get();
    if (!mDialogHeader.empty() && font != nullptr) {
        g->SetFont(font);
        g->SetColor(GetColor(0));
        // Centred across the full width, then shifted by the inset difference: width 400, text 100
        // wide and insets 40 and 40 give x 150.
        const int x = (mWidth - font->StringWidth(mDialogHeader)) / 2 + mContentInsetLeft - mContentInsetRight;
        const int y = mContentInsetTop + mBackgroundInsetTop + font->GetAscent() - font->GetAscentPadding();
        g->DrawString(mDialogHeader, x, y);
    }
    g->PopState();
}

bool WindowBase::GetOpaqueArea(const Graphics& g, Rect& area)
{
    auto* picture = dynamic_cast<MemoryImage*>(mBackgroundImage);
    // Backgrounds that are not a MemoryImage come through as null; an empty core counts as no
    // opaque area.
    if (!g.ReplacesBelow(picture))
        return false;
    area = picture->GetOpaqueCore();
    return area.mWidth > 0 && area.mHeight > 0;
}

// Empty, so the dialog's own press and drag handling never runs and the window stays where it was
// placed.
void WindowBase::MouseDown(int, int, int, int) {}

void WindowBase::MouseDrag(int, int) {}

void WindowBase::OnShow()
{
    PlaySoundById("SOUND_WINDOW_SHOW");
}

void WindowBase::OnHide()
{
    PlaySoundById("SOUND_WINDOW_HIDE");
}

void WindowBase::DrawThroughTransform(Graphics* g)
{
    g->PushState();
    ModalFlags flags;
    gZorvaApp->mWidgetManager->GetModalFlags(flags);
    // Drawn by an effect that lies over everything: the window draws as the top widget.
    flags.mIsOver = true;
    DrawTree(flags, g);
    g->PopState();
}

void WindowBase::ShowAfterEffect()
{
    SetVisible(true);
}

void WindowBase::FinishClose()
{
    mFinalResult = mResult;
}

void DrawModalShade(Graphics* g, WindowBase* window)
{
    const int width = gZorvaApp != nullptr ? gZorvaApp->mWidth : 0;
    const int height = gZorvaApp != nullptr ? gZorvaApp->mHeight : 0;
    // Three screens out in each direction from the window's origin, so the screen is covered
    // wherever the window stands on it: for 800 by 600, x runs from −2400 to 2400 and y from −1800
    // to 1800.
    const Rect shade(-3 * width, -3 * height, 6 * width, 6 * height);
    Rect covered;
    if (window == nullptr || !window->GetOpaqueArea(*g, covered))
        covered = Rect();
    Rect pieces[4];
    const int count = shade.CutAround(covered, pieces);
    g->PushState();
    g->SetColor(gModalShadeColor);
    for (int i = 0; i < count; ++i)
        g->FillRect(pieces[i]);
    g->PopState();
}

DelayWidget::DelayWidget(int count) : WindowBase(nullptr, "", true, 0), mCount(count)
{
    Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
}

DelayWidget::~DelayWidget() = default;

void DelayWidget::Update()
{
    // Because the base Update runs first, a result set on this tick finishes on the next. A count
    // of 3 sets it on tick 3 and ends on tick 4; a count of 0 goes to −1 on tick 1 and still ends
    // on tick 2.
    WindowBase::Update();
    --mCount;
    if (mCount <= 0)
        mResult = 0;
}

void DelayWidget::Draw(Graphics*) {}

void DelayWidget::OnShow() {}

void DelayWidget::OnHide() {}

int ShowDelayWindow(int count)
{
    return (new DelayWidget(count))->DoModal();
}

int ShowWindowWithEffects(WindowBase* window, int appearType, int disappearType)
{
    if (RemoveWidgetIfPresent(window))
        return -1;
    // Without 3D acceleration the window keeps whatever effect types it already had.
    if (gZorvaApp->Is3DAccelerated()) {
        window->mAppearEffectType = int8_t(appearType);
        window->mDisappearEffectType = int8_t(disappearType);
    }
    return window->DoModal();
}

int ShowWindow(WindowBase* window, bool animated)
{
    if (animated)
        return ShowWindowWithEffects(window, kEffectAppear, kEffectDisappear);
    return window->DoModal();
}
