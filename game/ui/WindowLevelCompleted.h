#pragma once

#include "game/common/Singleton.h"
#include "game/effects/LiveValue.h"
#include "game/ui/WindowBase.h"

#include <array>
#include <memory>
#include <string>

class GfxManager;
class WindowButton;

// How a score row reports to its window.
class LabelScoreListener {
public:
    virtual ~LabelScoreListener() = default;
    // The row has just become visible.
    virtual void OnRowAppear(int row) { (void)row; }
    // The row has just reached its value.
    virtual void OnRowDone(int row) { (void)row; }
};

// One row of the level-completed window: after its delay it shows its icon, caption and a
// number that counts up from 0 to its value in 1.8 seconds, then pulses once.
class ScoreCounterRow {
public:
    static constexpr float kCountTicks = 180.0f;
    static constexpr float kCountSpeed = 0.0055555557f; // of the value per tick: 1 / 180

    int mIndex;
    float mDelay;       // update ticks before the row shows
    LiveValue mOpacity; // of the icon
    std::string mCaption;
    LiveValue mCounter; // the number shown
    bool mAppeared = false;
    LabelScoreListener* mListener; // not owned; may be null
    LiveValue mPulse;
    Zorva::Image* mIcon; // not owned

    ScoreCounterRow(int index, Zorva::Image* icon, const std::string& caption, int value, float delaySeconds,
                    LabelScoreListener* listener);

    void UpdateFraction(float frames);
    // Waiting for its delay or still counting.
    bool IsBusy() const { return mDelay > 0.0f || mCounter.IsMoving(); }
    // Straight to the final value; a row that was counting reports its appear and done.
    void Complete();
    // Nothing while the row waits.
    void Draw(Zorva::Graphics* g, int x, int y);
};

// The window shown when a level is finished (dialog id 106): bricks, bonus, combo and their
// total count up one after another with bursts and sounds, a voice praises the player, and
// the continue button, Enter or Esc first skip the counting and then close with result 0.
class WindowLevelCompleted : public Singleton<WindowLevelCompleted>, public WindowBase, public LabelScoreListener {
public:
    static constexpr int kDialogId = 106;
    static constexpr int kContinueId = 0;
    static constexpr int kRowCount = 4;
    static constexpr int kRowsX = 150;
    static constexpr int kVoiceDelay = 100; // update ticks from the closing sound

    WindowButton* mContinueButton; // a child, deleted with the window
    bool mAllDone = false;
    int mVoiceCountdown = 0;
    std::unique_ptr<ScoreCounterRow> mBricksRow;
    std::unique_ptr<ScoreCounterRow> mBonusRow;
    std::unique_ptr<ScoreCounterRow> mComboRow;
    std::unique_ptr<ScoreCounterRow> mTotalRow;
    std::array<ScoreCounterRow*, kRowCount> mRows{}; // display order, not owning
    std::unique_ptr<GfxManager> mEffects;
    Zorva::Image* mLineImage;

    WindowLevelCompleted();
    ~WindowLevelCompleted() override;

    // Makes the four rows afresh (the total is the sum) and restarts the counting clock.
    // Scores below 0 count as 0.
    void SetScores(int bricks, int bonus, int combo);
    bool AnyRowCounting() const;
    void SkipOrClose();
    // The top of a row as drawn: steps of 45 from 170, with 15 more before the total.
    static int RowTop(int row);

    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;
    void OnRowAppear(int row) override;
    void OnRowDone(int row) override;
};
