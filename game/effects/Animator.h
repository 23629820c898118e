#pragma once

#include <vector>

namespace Zorva {

class Graphics;
class Image;

// Plays the cel animation of one image, one step per update tick: each frame lasts its
// delay in ticks, forward or back and forth, for ever or a given number of passes, as the
// image's animation record says. The subset the cursor needs; ranges, shuffled order and
// the other ways of drawing come with the animation issue.
class Animator {
public:
    int mTick = 0;
    int mFrame = 0;
    int mFrameCount = 1;
    int mDefaultDelay = 1;
    int mRepeatCount = 0; // passes to play; 0 for ever
    int mPassesDone = 0;
    int mDirection = 1;
    int mStep = 1;
    float mOffsetX = 0;
    float mOffsetY = 0;
    bool mStopped = false;
    bool mPingPong = false;
    bool mPingPongDown = true; // a new ping-pong starts going down, so its first change bounces
    bool mOnce = false;
    bool mFinished = false;
    bool mFrameChanged = true;
    Image* mImage = nullptr; // not owned
    std::vector<int> mDelays;   // ticks per frame, by frame
    std::vector<int> mFrameMap; // cel per frame

    virtual ~Animator() = default;
    virtual void Update();
    virtual void Reset();
    virtual void SetCelCount(int count);
    virtual void SetImage(Image* image);
    virtual void Draw(Graphics* g, int x, int y);
    virtual void SetRepeatCount(int count);
    virtual void SetCelDelay(int delay, int frame);
    virtual void SetAllDelays(int delay);
    bool TakeFrameChanged();
    int GetCurrentCel() const;

private:
    void CountPass();
};

} // namespace Zorva
