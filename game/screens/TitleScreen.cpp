/*
 * Runs the application's first visible stage: a LogoSequence plays the maker's logo and any
 * branding logos that pass a pixel checksum, while a bar tracks the application's loading
 * progress. The stage moves from loading to loading finished when OnLoadingFinished is called,
 * then to logos over once the sequence stops, then to leaving on a key or click. After the logos a
 * countdown runs, then the bar slides out. The bar reaching its target, or the end of the leaving
 * fade, calls Finish, which runs once and hands over to the application's screens.
 */
#include "game/screens/TitleScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/VoiceHelper.h"
#include "game/common/Callbacks.h"
#include "game/screens/FullscreenFadder.h"
#include "game/screens/LogoSequence.h"
#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"

#include <fstream>

using namespace Zorva;

namespace {
constexpr int kKeySpace = 32;
// Every seventh pixel word, mixed with this constant, summed with wrap-around.
constexpr uint32_t kChecksumMix = 0x5A17C3E9u;
constexpr size_t kChecksumStride = 7;
} // namespace

// Samples pixels 0, 7, 14 and so on. Each sample is XORed with the mix constant and has its index
// added, and the sum wraps at 32 bits. A 20-pixel image uses pixels 0, 7 and 14. Images that are
// not memory images with pixel bits give 0, as does an image with no pixels.
uint32_t ImagePixelChecksum(Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr)
        return 0;
    const uint32_t* bits = memory->GetBits();
    if (bits == nullptr)
        return 0;
    const size_t count = size_t(memory->mWidth) * size_t(memory->mHeight);
    uint32_t sum = 0;
    for (size_t i = 0; i < count; i += kChecksumStride)
        sum += (bits[i] ^ kChecksumMix) + uint32_t(i);
    return sum;
}

TitleScreen::TitleScreen(GameApp* app) : mApp(app), mLogos(std::make_unique<LogoSequence>())
{
    // Covers the whole application area.
    Resize(0, 0, app->mWidth, app->mHeight);
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mBarBack = GetImageById("IMAGE_LOAD_LINE_BACK");
    mBarFront = GetImageById("IMAGE_LOAD_LINE_FORE");

    // The maker's logo goes first unless the setting puts it after the branding logos.
    const bool makerLast = app->GetBoolean("talvenor_logo_last", false);
    if (!makerLast)
        mLogos->AddImage(GetImageById("IMAGE_LOAD_TALVENOR"), false);
    if (app->GetBoolean("branding", false))
        LoadBranding();
    if (makerLast)
        mLogos->AddImage(GetImageById("IMAGE_LOAD_TALVENOR"), false);

    // The slide target is the bar's height plus 20. Added to the top computed in DrawLoadingBar
    // (app height minus bar height minus 5), it ends the bar 15 pixels past the bottom edge.
    mBarOffset.mTarget = float((mBarBack != nullptr ? mBarBack->GetHeight() : 0) + 20);
    // The black overlay and the label start fully opaque.
    mOverlayAlpha.mCurrent = 1.0f;
    mLabelAlpha.mCurrent = 1.0f;
}

TitleScreen::~TitleScreen()
{
    RemoveAllWidgets(false, false);
}

void TitleScreen::LoadBranding()
{
    // Reads whitespace-separated pairs of file name and checksum, stopping at the first pair that
    // fails to parse. A missing file adds no logos.
    std::ifstream list("branding.txt");
    if (!list)
        return;
    std::string name;
    uint32_t number = 0;
    while (list >> name >> number) {
        MemoryImage* image = mApp->LoadImage(name, true);
        if (image == nullptr)
            continue;
        // Only images whose pixels match their listed checksum become logos; the rest are deleted
        // here.
        if (number == ImagePixelChecksum(image)) {
            image->mTextureFlags |= 8; // a 32-bit texture
            mLogos->AddImage(image, true);
        } else {
            delete image;
        }
    }
}

void TitleScreen::OnLoadingFinished()
{
    mStage = Stage_LoadingFinished;
    // With a start level set, the logos and the bar slide are skipped and the screens start at
    // once.
    if (mApp->GetInteger("set_start_level", -1) != -1)
        Finish();
}

void TitleScreen::Finish()
{
    // Both the bar slide and the leaving fade end in Finish, so the flag limits it to one run.
    if (mFinished)
        return;
    mFinished = true;
    PlaySoundById("SOUND_GAME_LOADED");
    PlayVoiceById("VOICE_WELCOME");
    RemoveWidgetIfPresent(this);
    mApp->SafeDeleteWidget(this);
    mApp->StartScreens();
}

void TitleScreen::Update()
{
    Widget::Update();
    mProgress = float(mApp->GetLoadingProgress());
    mLogos->Update();
    // Once loading has finished and the logos have stopped, the menu music starts and the 100-tick
    // countdown begins.
    if (mStage == Stage_LoadingFinished && !mLogos->IsRunning()) {
        mStage = Stage_LogosOver;
        PlayMenuMusic();
        mCountdown = kCountdown;
    }
    if (mStage == Stage_LogosOver) {
        // The countdown only falls while positive, so the bar and label speeds are set once, when
        // it reaches 0.
        if (mCountdown > 0 && --mCountdown == 0) {
            mBarOffset.mSpeed = 0.5f;
            mLabelAlpha.mSpeed = 0.02f;
        }
        // Finish follows when the bar reaches its target. After Leave the stage is no longer logos
        // over, so this check stops running.
        if (mBarOffset.mCurrent == mBarOffset.mTarget)
            Finish();
    }
}

void TitleScreen::UpdateFraction(float fraction)
{
    // Progress is read here too, so the bar fills between whole updates.
    mProgress = float(mApp->GetLoadingProgress());
    mLogos->UpdateFraction(fraction);
    mBarOffset.Update(fraction);
    mLabelAlpha.Update(fraction);
    // The overlay only starts fading once the logos have stopped.
    if (!mLogos->IsRunning()) {
        mOverlayAlpha.mSpeed = 0.02f;
        mOverlayAlpha.Update(fraction);
    }
}

void TitleScreen::Draw(Graphics* g)
{
    if (!mDrawnOnce) {
        mDrawnOnce = true;
        DebugPrintf("Title screen first frame: %u ms after start\r\n", Platform::TickCount() - mApp->mTimeLoaded);
    }
    g->SetColor(0, 0, 0, 255);
    g->FillRect(0, 0, mWidth, mHeight);
    mLogos->Draw(g);
    // While logos play, only they are drawn, on black.
    if (mLogos->IsRunning())
        return;
    g->DrawImage(GetImageById("IMAGE_LOAD_QUENMOOR"), 0, 0);
    if (Font* font = GetFontById("FONT_LOADING")) {
        g->SetFont(font);
        g->SetColor(255, 255, 255, int(mLabelAlpha.mCurrent * 255));
        const std::string label = GetLocalizedString("label_loading");
        g->DrawString(label, 400 - g->StringWidth(label) / 2, 560);
    }
    DrawLoadingBar(g);
}

void TitleScreen::DrawLoadingBar(Graphics* g)
{
    // The bar's top and width are measured once, on the first draw; the top sits five pixels above
    // the bottom edge.
    if (mBarTop < 0) {
        const int backHeight = mBarBack != nullptr ? mBarBack->GetHeight() : 0;
        mBarTop = mApp->mHeight - backHeight - 5;
        mBarWidth = mBarBack != nullptr ? mBarBack->GetWidth() : 0;
    }
    const int x = (mWidth - mBarWidth) / 2;
    const int y = mBarTop + int(mBarOffset.mCurrent);
    g->DrawImage(mBarBack, x, y);
    // The front image is cut to the loaded share of the width: width 400 at progress 0.25 shows
    // 100 pixels.
    const int fill = int(float(mBarWidth) * mProgress);
    if (fill > 0 && mBarFront != nullptr)
        g->DrawImage(mBarFront, x, y, Rect(0, 0, fill, mBarFront->GetHeight()));
    // While the overlay's alpha is still moving, a black rectangle covers the whole screen at that
    // alpha.
    if (mOverlayAlpha.IsMoving()) {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(0, 0, 0, int(mOverlayAlpha.mCurrent * 255));
        g->FillRect(0, 0, mWidth, mHeight);
        g->PopState();
    }
}

void TitleScreen::Leave()
{
    // Leaving only works once the logos are over, and the stage change makes further keys and
    // clicks do nothing.
    if (mStage != Stage_LogosOver)
        return;
    mStage = Stage_Leaving;
    new FullscreenFadder(false, new CB_Callback<TitleScreen>(this, &TitleScreen::Finish));
}

void TitleScreen::KeyDown(int key)
{
    // Any key skips the logos; only Enter, Escape or Space also leaves.
    mLogos->Skip();
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE || key == kKeySpace)
        Leave();
}

void TitleScreen::MouseDown(int, int, int)
{
    mLogos->Skip();
    Leave();
}
