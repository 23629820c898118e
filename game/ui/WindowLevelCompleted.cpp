/*
 * Runs the level-completed dialog. SetScores makes four score rows that count their values up
 * after staggered delays. The window, as their listener, adds a particle burst and a sound when
 * each row appears and finishes. Update plays the ticking sound, and once the total row stops, the
 * closing sound and then a delayed voice. UpdateFraction advances the effects and the rows. Rows
 * are owned by four unique_ptrs and reached through mRows in display order, so loops skip null
 * entries before SetScores has run. Enter, Esc and the continue button go through SkipOrClose,
 * which finishes any counting first and closes on the next press.
 */
#include "game/ui/WindowLevelCompleted.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxManager.h"
#include "game/ui/BonusPanel.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cstdint>

using namespace Zorva;

namespace {
constexpr int kContinueY = 420;
constexpr int kTotalLineY = 297;
constexpr int kRowNumberCentre = 260;
constexpr int kCounterTickFrom = 60; // the ticking waits for the first row to be well under way
constexpr int kCounterTickEvery = 8;

struct ScoreRowLook {
    const char* caption;
    const char* icon;
    // In seconds; the row turns it into update ticks by multiplying by 100, so 0.5 becomes 50
    // ticks.
    float delay;
};
// One entry per row in display order; the delays step by 0.5 s, so the total starts last at 2.0 s.
const ScoreRowLook kScoreRowLooks[WindowLevelCompleted::kRowCount] = {
    {"window_score_bricks", "IMAGE_UI_ICON_BRICKS", 0.5f},
    {"window_score_bonus", "IMAGE_UI_ICON_MOLNIA", 1.0f},
    {"window_score_combo", "IMAGE_UI_ICON_STARS", 1.5f},
    {"window_score_total", "IMAGE_UI_ICON_PLUSES", 2.0f},
};
} // namespace

ScoreCounterRow::ScoreCounterRow(int index, Image* icon, const std::string& caption, int value, float delaySeconds,
                                 LabelScoreListener* listener)
    : mIndex(index), mDelay(delaySeconds * 100.0f), mOpacity(1.0f, 0.0f), mCaption(caption),
      mCounter(float(value), 0.0f), mListener(listener), mPulse(0.0f, 0.0f), mIcon(icon)
{
}

void ScoreCounterRow::UpdateFraction(float frames)
{
    // In the tick where the delay runs out, the counter still advances by all of that tick's
    // frames.
    if (mDelay > 0.0f) {
        mDelay -= frames;
        if (mDelay > 0.0f)
            return;
    }
    if (mCounter.mTarget == 0.0f) {
        // A zero still counts, to 0.01, so that it reports its end like any other value.
        mCounter.mTarget = 0.01f;
        mCounter.mSpeed = 0.05f;
    } else {
        // The speed scales with the target, so any nonzero value takes about kCountTicks ticks: a
        // value of 900 moves 900 / 180 = 5 per tick.
        mCounter.mSpeed = mCounter.mTarget * kCountSpeed;
    }
    mOpacity.mSpeed = 0.05f;
    // The appear report fires once, on the first tick past the delay.
    if (!mAppeared) {
        if (mListener != nullptr)
            mListener->OnRowAppear(mIndex);
        mAppeared = true;
    }
    mCounter.Update(frames);
    mOpacity.Update(frames);
    // On arrival the pulse starts from 0 toward 1 at 0.04 per tick, which takes about 25 ticks.
    if (mCounter.JustArrived()) {
        if (mListener != nullptr)
            mListener->OnRowDone(mIndex);
        mPulse.mTarget = 1.0f;
        mPulse.mSpeed = 0.04f;
    }
    mPulse.Update(frames);
}

void ScoreCounterRow::Complete()
{
    // Only a row still counting reports here; a finished row already reported in its own update,
    // so the events are not doubled.
    if (mListener != nullptr && mCounter.IsMoving()) {
        mListener->OnRowAppear(mIndex);
        mListener->OnRowDone(mIndex);
    }
    // With the delay zeroed, IsBusy depends only on the counter.
    mDelay = 0.0f;
    mCounter.mCurrent = mCounter.mTarget;
    mAppeared = true;
}

void ScoreCounterRow::Draw(Graphics* g, int x, int y)
{
    if (mDelay > 0.0f)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, int(mOpacity.mCurrent * 255.0f)));
    if (mIcon != nullptr)
        g->DrawImage(mIcon, x + 15, y + 4);
    g->SetColorizeImages(false);
    Font* font = GetFontById("FONT_WINDOW_GOLD");
    g->SetFont(font);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    g->SetColor(Color(246, 255, 172, 255));
    g->DrawString(mCaption, x + 70, y + ascent);
    if (mPulse.IsMoving()) {
        // The number grows by up to 20 % around its centre: at a pulse of 0.5 the sine is 1 and
        // the scale is 1.2, and the scale is 1 at both ends.
        const float scale = 1.0f + 0.2f * FastSinPrecise(3.1415927f * mPulse.mCurrent);
        g->SetScale(scale, scale, float(x + kRowNumberCentre), float(y));
    }
    // The counter is truncated for display; the int64_t cast keeps totals near INT32_MAX in range.
    g->DrawMarkupString(std::to_string(int64_t(mCounter.mCurrent)), x + kRowNumberCentre, y + ascent, -1, 0);
    g->PopState();
}

WindowLevelCompleted::WindowLevelCompleted()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_levelcompleted_caption"), false,
                 kDialogId),
      mEffects(std::make_unique<GfxManager>()), mLineImage(GetImageById("IMAGE_UI_ICON_LINE"))
{
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;
    mContinueButton = new WindowButton(kContinueId, this);
    mContinueButton->mLabel = GetLocalizedString("window_levelcompleted_button_continue");
    mContinueButton->Move((mWidth - mContinueButton->mWidth) / 2 + 15, kContinueY);
    AddWidget(mContinueButton);
}

WindowLevelCompleted::~WindowLevelCompleted() = default; // the button goes with the children

int WindowLevelCompleted::RowTop(int row)
{
    // Example: rows 0, 1 and 2 start at 170, 215 and 260, and the total starts at 320.
    return row < kRowCount - 1 ? 170 + 45 * row : 320;
}

void WindowLevelCompleted::SetScores(int bricks, int bonus, int combo)
{
    const int values[kRowCount] = {std::max(bricks, 0), std::max(bonus, 0), std::max(combo, 0), 0};
    // Summed in 64 bits and capped at INT32_MAX below, since three large ints could overflow an
    // int.
    const int64_t total = int64_t(values[0]) + values[1] + values[2];
    std::unique_ptr<ScoreCounterRow>* owners[kRowCount] = {&mBricksRow, &mBonusRow, &mComboRow, &mTotalRow};
    for (int i = 0; i < kRowCount; ++i) {
        const int value = i == kRowCount - 1 ? int(std::min<int64_t>(total, INT32_MAX)) : values[i];
        *owners[i] = std::make_unique<ScoreCounterRow>(i, GetImageById(kScoreRowLooks[i].icon),
                                                        GetLocalizedString(kScoreRowLooks[i].caption), value,
                                                        kScoreRowLooks[i].delay, this);
        // mRows only mirrors the new owners; replacing the unique_ptrs destroyed the previous
        // rows.
        mRows[i] = owners[i]->get();
    }
    // Resetting these lets the all-done sound and the voice play again for the new scores.
    mUpdateCount = 0;
    mAllDone = false;
    mVoiceCountdown = 0;
}

bool WindowLevelCompleted::AnyRowCounting() const
{
    return std::any_of(mRows.begin(), mRows.end(), [](ScoreCounterRow* row) { return row != nullptr && row->IsBusy(); });
}

void WindowLevelCompleted::SkipOrClose()
{
    // With nothing counting, the window closes; otherwise this press only completes every row.
    if (!AnyRowCounting()) {
        mResult = 0;
        return;
    }
    for (ScoreCounterRow* row : mRows)
        if (row != nullptr)
            row->Complete();
}

void WindowLevelCompleted::Update()
{
    WindowBase::Update();
    mEffects->Update();
    // While the total row is busy, the tick sound plays on every 8th update count past 60.
    if (mTotalRow != nullptr && mTotalRow->IsBusy() && mUpdateCount > kCounterTickFrom && mUpdateCount % kCounterTickEvery == 0)
        PlaySoundById("SOUND_COUNTER_TICK");
    // mAllDone latches, so the all-done sound plays once for each SetScores and starts the voice
    // countdown.
    if (mTotalRow != nullptr && !mTotalRow->IsBusy() && !mAllDone) {
        mAllDone = true;
        mVoiceCountdown = kVoiceDelay;
        PlaySoundById("SOUND_COUNTER_ALL_DONE");
    }
    // The pre-decrement reaches zero once, so the voice plays a single time, kVoiceDelay updates
    // after the all-done sound.
    if (mAllDone && mVoiceCountdown > 0 && --mVoiceCountdown == 0)
        PlayVoiceById("VOICE_WELL_DONE");
}

void WindowLevelCompleted::UpdateFraction(float frames)
{
    WindowBase::UpdateFraction(frames);
    mEffects->UpdateFraction(frames);
    for (ScoreCounterRow* row : mRows)
        if (row != nullptr)
            row->UpdateFraction(frames);
}

void WindowLevelCompleted::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    for (int i = 0; i < kRowCount; ++i)
        if (mRows[i] != nullptr)
            mRows[i]->Draw(g, kRowsX, RowTop(i));
    // The separator line fades in with the total row's opacity.
    if (mTotalRow != nullptr && mLineImage != nullptr) {
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, int(mTotalRow->mOpacity.mCurrent * 255.0f)));
        g->DrawImage(mLineImage, mWidth / 2 - mLineImage->mWidth / 2 + 15, kTotalLineY);
        g->PopState();
    }
    mEffects->Draw(g);
}

void WindowLevelCompleted::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE)
        SkipOrClose();
}

void WindowLevelCompleted::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kContinueId)
        SkipOrClose();
}

void WindowLevelCompleted::OnRowAppear(int row)
{
    // The burst goes at the window's horizontal centre, 20 below the row's top.
    mEffects->Add(MakeHudParticleEffect("counter_appear", float(mWidth / 2), float(RowTop(row) + 20)), false);
    PlaySoundById("SOUND_COUNTER_APPEAR");
}

void WindowLevelCompleted::OnRowDone(int row)
{
    // The burst is placed at the number's x centre, 18 below the row's top.
    mEffects->Add(MakeHudParticleEffect("counter_one_done", float(kRowsX + kRowNumberCentre), float(RowTop(row) + 18)),
                  false);
    PlaySoundById("SOUND_COUNTER_ITEM_DONE");
}
