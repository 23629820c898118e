/*
 * Moves the view between two stacked screens. A full-window fader holds a progress value that runs
 * from 0 to 1 (downward) or from 1 to 0, eased into a camera offset along a cosine. On each tick
 * it updates both screens, attaching a detached one to the widget manager only for the call. Each
 * deferred draw paints a tiled ground texture, 100 random stones and roots, and then both screens,
 * all shifted up by the offset. On arrival it hands itself and its callback to FinishFadeOverlay.
 */
#include "game/screens/FadderShiftScreens.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/FadeOverlay.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"

using namespace Zorva;

namespace {

// Kinds 2 to 7 and 11 to 14 have their own pictures; any other kind shows the first stone,
// including kind 1, which the stones can get.
const char* DecorationImageId(int kind)
{
    switch (kind) {
    case 2: return "IMAGE_GFX_GROUND_STONE2";
    case 3: return "IMAGE_GFX_GROUND_STONE3";
    case 4: return "IMAGE_GFX_GROUND_STONE4";
    case 5: return "IMAGE_GFX_GROUND_STONE5";
    case 6: return "IMAGE_GFX_GROUND_STONE6";
    case 7: return "IMAGE_GFX_GROUND_STONE7";
    case 11: return "IMAGE_GFX_GROUND_ROOTS1";
    case 12: return "IMAGE_GFX_GROUND_ROOTS2";
    case 13: return "IMAGE_GFX_GROUND_ROOTS3";
    case 14: return "IMAGE_GFX_GROUND_ROOTS4";
    default: return "IMAGE_GFX_GROUND_STONE1";
    }
}

} // namespace

FadderShiftScreens::FadderShiftScreens(bool downward, Widget* upper, Widget* lower, baseCallback* callback)
    : mCallback(callback), mUpperScreen(upper), mLowerScreen(lower)
{
    Setup(downward);
    mGroundTexture = GetImageById("IMAGE_GFX_GROUND_TEXTURE");

    // Made in this order; stored as the top roots, then the stones, then the deep roots.
    const int upperHeight = upper != nullptr ? upper->mHeight : 600;
    Decoration stones[50], deepRoots[20], topRoots[30];
    for (Decoration& d : stones) {
        d.x = RandomInt(50, 700);
        d.y = RandomInt(upperHeight, mDistance + 600);
        d.kind = RandomInt(1, 7);
    }
    for (Decoration& d : deepRoots) {
        d.x = RandomInt(50, 550);
        d.y = RandomInt(upperHeight, mDistance + 600);
        d.kind = 14;
    }
    for (Decoration& d : topRoots) {
        d.x = RandomInt(0, 750);
        // Top roots lie in a band of y 600 to 640, around 620.
        d.y = RandomInt(-20, 20) + 620;
        d.kind = RandomInt(11, 13);
    }
    // 30 + 50 + 20 fills the 100 slots exactly. Top roots come first, so stones and deep roots are
    // drawn over them.
    size_t i = 0;
    for (const Decoration& d : topRoots)
        mDecorations[i++] = d;
    for (const Decoration& d : stones)
        mDecorations[i++] = d;
    for (const Decoration& d : deepRoots)
        mDecorations[i++] = d;
}

FadderShiftScreens::~FadderShiftScreens()
{
    delete mCallback;
}

void FadderShiftScreens::Setup(bool downward)
{
    Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mProgress.mSpeed = kSpeed;
    // Previous is set to the same start value as current. The offset is set to the matching end,
    // so the first frame already shows the screen the trip starts from.
    mProgress.mCurrent = mProgress.mPrevious = downward ? 0.0f : 1.0f;
    mProgress.mTarget = downward ? 1.0f : 0.0f;
    mOffset = downward ? 0 : mDistance;
    ShowFadeOverlay(this);
}

void FadderShiftScreens::Finish()
{
    // mCallback is passed by reference and is cleared before it runs, so the destructor's delete
    // finds null and the callback is not freed twice.
    FinishFadeOverlay(this, mCallback);
}

template <typename Call>
void FadderShiftScreens::WithScreenAttached(Widget* screen, Call call)
{
    if (screen == nullptr)
        return;
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    // A screen that is already in the tree stays there. A screen attached here is removed after
    // the call, unless the call itself removed it.
    const bool attach = !manager->HasWidget(screen);
    if (attach)
        manager->AddWidget(screen);
    ModalFlags flags;
    manager->GetModalFlags(flags);
    call(flags);
    if (attach && manager->HasWidget(screen))
        manager->RemoveWidget(screen);
}

void FadderShiftScreens::UpdateScreen(Widget* screen)
{
    WithScreenAttached(screen, [&](ModalFlags& flags) { screen->UpdateTree(flags); });
}

void FadderShiftScreens::UpdateScreenFraction(Widget* screen, float fraction)
{
    WithScreenAttached(screen, [&](ModalFlags& flags) { screen->UpdateTreeFraction(flags, fraction); });
}

void FadderShiftScreens::DrawScreen(Widget* screen, Graphics* g)
{
    WithScreenAttached(screen, [&](ModalFlags& flags) {
        // The state push and pop keep the screen's own transform changes from reaching the fader's
        // translation.
        g->PushState();
        screen->DrawTree(flags, g);
        g->PopState();
    });
}

void FadderShiftScreens::Update()
{
    Widget::Update();
    UpdateScreen(mUpperScreen);
    UpdateScreen(mLowerScreen);
}

void FadderShiftScreens::UpdateFraction(float fraction)
{
    UpdateScreenFraction(mUpperScreen, fraction);
    UpdateScreenFraction(mLowerScreen, fraction);
    mProgress.Update(fraction);
    // Arrival is read before the offset is computed. The offset is still set on the arriving
    // frame, before Finish runs.
    const bool arrived = mProgress.JustArrived();
    // The offset is distance times (1 - cos(pi p)) / 2. With 4200: p 0 gives 0, p 0.5 gives 2100,
    // p 1 gives 4200, so the camera is slow at both ends.
    mOffset = int(float(mDistance) * (1.0f - FastCos(mProgress.mCurrent * 3.1415925f)) * 0.5f);
    if (arrived)
        Finish();
}

void FadderShiftScreens::Draw(Graphics*)
{
    DeferDraw(kDrawPriority);
}

void FadderShiftScreens::DrawDeferred(Graphics* g)
{
    const float p = mProgress.mCurrent;
    g->PushState();
    // The zoom is 1 at both ends and peaks at 1.4 half-way. The scale centre's y moves from 550 at
    // p 0 to 50 at p 1.
    const float zoom = 1.0f + 0.4f * FastSin(p * 3.1415f);
    g->SetScale(zoom, zoom, 400.0f, 550.0f - 500.0f * FastSin(p * 1.57075f));
    if (mGroundTexture != nullptr) {
        // A 4 by 4 grid of cels is drawn, scrolled by the offset modulo the cel width. For
        // example, a width of 256 and an offset of 300 start the rows at y -44.
        const int d = mGroundTexture->GetCelWidth();
        if (d > 0)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    g->DrawImage(mGroundTexture, column * d, -(mOffset % d) + row * d);
    }
    // Decorations and screens are placed in world coordinates and moved up by the camera offset.
    g->Translate(0, -mOffset);
    for (const Decoration& d : mDecorations)
        g->DrawImage(GetImageById(DecorationImageId(d.kind)), d.x, d.y);
    if (mUpperScreen != nullptr && mLowerScreen != nullptr) {
        // Clipping is off while the screens are drawn at their shifted positions, and is set on
        // again afterwards.
        mUpperScreen->mClips = false;
        mLowerScreen->mClips = false;
        DrawScreen(mUpperScreen, g);
        // The lower screen is placed so that its bottom lands at the distance plus 600; a screen
        // 600 high then starts at y 4200.
        g->Translate(0, mDistance - mLowerScreen->mHeight + 600);
        DrawScreen(mLowerScreen, g);
        mUpperScreen->mClips = true;
        mLowerScreen->mClips = true;
    }
    g->PopState();
}
