#pragma once

#include "framework/files/Color.h"

#include <vector>

namespace Zorva {

class Graphics;
class Image;

// Plays the cel animation of one image, one step per update tick: each frame lasts its
// delay in ticks, forward, backward, back and forth or in shuffled order, over all frames
// or a sub-range, for ever or a given number of passes, as the image's animation record
// and the owner say. Owners read and set the fields directly.
//
// Kept safe for any setting: a delay below 1 counts as 1, the frame always stays within
// the frames, and a frame range that holds no frame is refused.
class Animator {
public:
    int mTick = 0; // counts Update calls
    int mFrame = 0;
    int mFrameCount = 1; // cels, or frame-map entries; at least 1
    int mDefaultDelay = 1;
    int mRepeatCount = 0; // passes to play; 0 for ever
    int mPassesDone = 0;
    int mRangeStart = 0;
    int mRangeEnd = 0; // exclusive
    int mDirection = 1; // 0 or more forward, below 0 backward
    int mStep = 1;
    int mStopAfter = -1; // stop after this many ticks when above 0
    int mTicksTowardStop = -1;
    float mOffsetX = 0; // added to the draw position (not by the transformed draws)
    float mOffsetY = 0;
    bool mStopped = false;
    bool mPingPong = false;
    bool mPingPongDown = true; // a new ping-pong starts going down, so its first change bounces
    bool mOnce = false;
    bool mFinished = false;
    bool mFrameChanged = true;
    bool mRangeOn = false;
    bool mColorOn = false; // draw tinted, additively
    bool mRandomOrder = false;
    Color mColor = Color(0, 0, 0, 255);
    Image* mImage = nullptr;       // not owned
    std::vector<int> mDelays;      // ticks per frame, by frame
    std::vector<int> mFrameMap;    // cel per frame
    std::vector<int> mShufflePool; // frames not yet shown in this shuffled pass

    Animator() = default;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;
    virtual ~Animator() = default;

    virtual void Update();
    virtual void SetStopped(bool stopped) { mStopped = stopped; }
    // Plays again from the first frame of the direction, range off, no passes counted.
    virtual void Reset();
    // Plays the current range again from its first frame; passes stay counted.
    virtual void Rewind();
    // Frames start to end - 1; a range holding no frame changes nothing.
    virtual void SetFrameRange(int start, int end);
    virtual void SetDirection(int direction, bool restart);
    virtual int GetDirection() const { return mDirection; }
    virtual void SetStopAfter(int ticks);
    virtual void SetColor(int red, int green, int blue, int alpha);
    virtual void ClearColor() { mColorOn = false; }
    virtual void SetCelCount(int count);
    // Takes the image's cel count and its animation record; null clears the image.
    virtual void SetImage(Image* image);
    virtual void DrawF(Graphics* g, float x, float y, bool subPixel);
    virtual void Draw(Graphics* g, int x, int y);
    virtual void DrawStretched(Graphics* g, float x, float y, int width, int height);
    virtual void DrawScaled(Graphics* g, float x, float y, float scale);
    // Angle in radians; the cel, centred on the origin, is rotated, scaled and moved by
    // (dx, dy) and then (x, y). The offsets do not apply.
    virtual void DrawTransformedXY(Graphics* g, float x, float y, float angle, float dx, float dy, float scaleX,
                                   float scaleY);
    virtual void DrawTransformed(Graphics* g, float x, float y, float angle, float dx, float dy, float scale);
    virtual void DrawRotated(Graphics* g, float x, float y, float angle, bool floatPositions, float centerX,
                             float centerY);
    virtual void DrawMirrored(Graphics* g, float x, float y, bool mirror);
    virtual void DrawMirroredInt(Graphics* g, int x, int y, bool mirror);
    virtual void SetRandomOrder(bool on);
    virtual void SetRepeatCount(int count);
    // Frame n modulo the frame count; a negative n gives frame 0.
    virtual void SetFrame(int n);
    // A random frame of the range (or of all frames) from the runtime library's generator.
    virtual void SetRandomFrame();
    virtual void SetCelDelay(int delay, int frame);
    virtual void SetAllDelays(int delay);
    virtual bool TakeFrameChanged();
    // Copies the other's play state and image; not its frame, delays or shuffled order.
    virtual void Assign(const Animator& other);

    int GetCurrentCel() const;

private:
    int CurrentDelay() const;
    bool PassCounted();
    void Finish() { mStopped = mFinished = true; }
    void ClampFrame(int lo, int hi);
    void BeginTint(Graphics* g) const;
    void EndTint(Graphics* g) const;
};

} // namespace Zorva
