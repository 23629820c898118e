/*
 * Tests the cel animator against small in-memory strips. Strip builds one row of 4×4 cels, and
 * FramesOver records mFrame after each Update, one call per tick. A parameterised table covers
 * timing options set before the first tick. Separate tests cover repeat counts, ping-pong passes,
 * stop timers, shuffled order, single-cel images, frame setters, frame data read from an image's
 * animation record, copying and drawing. Each test attaches the image with SetImage before
 * changing options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "framework/files/MersenneTwister.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/Animator.h"

using Zorva::Animator;
using Zorva::MemoryImage;

namespace {

// The cels sit in a single row, each 4 pixels wide, so cel n covers x from 4n to 4n + 3.
std::unique_ptr<MemoryImage> Strip(int cels)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(4 * cels, 4);
    image->mCelCols = cels;
    image->mCelCount = cels;
    return image;
}

// Frames are read after each Update, so the starting frame 0 appears only when a later tick
// returns to it.
std::vector<int> FramesOver(Animator& animator, int ticks)
{
    std::vector<int> frames;
    for (int i = 0; i < ticks; ++i) {
        animator.Update();
        frames.push_back(animator.mFrame);
    }
    return frames;
}

struct TimingCase {
    const char* name;
    std::function<void(Animator&)> setUp;
    std::vector<int> frames;
};

class AnimatorTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(AnimatorTiming, FramesFollowTheTicks)
{
    auto image = Strip(4);
    Animator animator;
    animator.SetImage(image.get());
    GetParam().setUp(animator);
    EXPECT_EQ(FramesOver(animator, int(GetParam().frames.size())), GetParam().frames);
}

// Each row lists mFrame after successive Updates on a four-cel strip, and the row name becomes the
// test name. A delay of 3 shows frame 0 for only two ticks because delays count from creation.
// Delays of 0 or below behave like 1. Range (1, 3) shows only frames 1 and 2, so the end is
// exclusive. A range whose start is after its end is ignored. A range end of 9 is cut to the frame
// count, leaving frames 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorTiming,
    ::testing::Values(
        TimingCase{"Forward", [](Animator&) {}, {1, 2, 3, 0, 1, 2}},
        TimingCase{"DelayCountsFromCreation", [](Animator& a) { a.SetAllDelays(3); }, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
        TimingCase{"Backward", [](Animator& a) { a.SetDirection(-1, true); }, {2, 1, 0, 3, 2, 1}},
        TimingCase{"PingPong", [](Animator& a) { a.mPingPong = true; }, {1, 2, 3, 2, 1, 0, 1, 2}},
        TimingCase{"Range", [](Animator& a) { a.SetFrameRange(1, 3); }, {2, 1, 2, 1}},
        TimingCase{"RangeOffAfterReset",
                   [](Animator& a) {
                       // Reset drops the range set just before it, so play runs over all four
                       // frames again.
                       a.SetFrameRange(1, 3);
                       a.Reset();
                   },
                   {1, 2, 3, 0}},
        TimingCase{"PerFrameDelays",
                   [](Animator& a) {
                       // SetCelDelay takes the delay, then the cel. With 2 on cel 0 and 1
                       // elsewhere, the sequence is Forward's with one extra leading 0, and the 0
                       // after the wrap lasts a single tick.
                       a.SetCelDelay(2, 0);
                       a.SetCelDelay(1, 1);
                       a.SetCelDelay(1, 2);
                       a.SetCelDelay(1, 3);
                   },
                   {0, 1, 2, 3, 0, 1, 2}},
        TimingCase{"ZeroDelayCountsAsOne", [](Animator& a) { a.SetAllDelays(0); }, {1, 2, 3, 0}},
        TimingCase{"NegativeDelayCountsAsOne", [](Animator& a) { a.SetAllDelays(-4); }, {1, 2, 3, 0}},
        TimingCase{"StepOfTwo", [](Animator& a) { a.mStep = 2; }, {2, 0, 2, 0}},
        TimingCase{"StepPastTheEndBackward",
                   [](Animator& a) {
                       // Stepping back 5 from frame 0 on four frames lands on 3, and the next step
                       // leaves it at 3 rather than wrapping again.
                       a.SetDirection(-1, true);
                       a.mStep = 5;
                   },
                   {3, 3}},
        TimingCase{"EmptyRangeIsRefused", [](Animator& a) { a.SetFrameRange(3, 1); }, {1, 2, 3, 0}},
        TimingCase{"RangeClampedToTheFrames", [](Animator& a) { a.SetFrameRange(2, 9); }, {3, 2, 3}},
        TimingCase{"PingPongInARangeOfOneFrame",
                   [](Animator& a) {
                       // The range [2, 3) holds a single frame, so ping-pong with mPassesDone
                       // preset to 2 keeps showing frame 2.
                       a.mPingPong = true;
                       a.mPassesDone = 2;
                       a.SetFrameRange(2, 3);
                   },
                   {2, 2, 2}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

// Two passes end on the wrap back to 0 after the second pass. Each of those eight ticks reports a
// change, including both wraps to 0. Once finished, the frame stays 0 and no change is reported.
TEST(Animator, RepeatCountStopsAfterTheLastWrapAndReportsEveryChange)
{
    auto image = Strip(4);
    Animator animator;
    animator.SetImage(image.get());
    animator.SetRepeatCount(2);
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) {
        animator.Update();
        frames.push_back(animator.mFrame);
        if (i < 8) {
            EXPECT_TRUE(animator.TakeFrameChanged()) << i;
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 0, 0}));
    EXPECT_TRUE(animator.mFinished);
    EXPECT_FALSE(animator.TakeFrameChanged());
}

TEST(Animator, PingPongBouncesCountPassesAndTheBottomHonoursOnce)
{
    auto image = Strip(4);
    Animator animator;
    animator.SetImage(image.get());
    // The first Update of a new ping-pong counts a bounce straight away. With mOnce set, the
    // bounce at frame 3 makes pass 2 and the return to 0 makes pass 3, where play finishes and
    // frame 0 holds.
    animator.mPingPong = true;
    animator.Update();
    EXPECT_EQ(animator.mPassesDone, 1) << "a new ping-pong bounces first";
    animator.mOnce = true;
    EXPECT_EQ(FramesOver(animator, 7), (std::vector<int>{2, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(animator.mPassesDone, 3);
    EXPECT_TRUE(animator.mFinished);
}

TEST(Animator, StopAfterFinishesOnTheTenthTick)
{
    auto image = Strip(4);
    Animator animator;
    animator.SetImage(image.get());
    animator.Update();
    // SetStopAfter counts ticks from the call. Ten Updates pass before mFinished turns true, and a
    // finished animator no longer changes frame.
    animator.SetStopAfter(10);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(animator.mFinished) << i;
        animator.Update();
    }
    EXPECT_TRUE(animator.mStopped);
    EXPECT_TRUE(animator.mFinished);
    const int frame = animator.mFrame;
    animator.Update();
    EXPECT_EQ(animator.mFrame, frame);
}

TEST(Animator, ShuffledOrderShowsEveryFrameOncePerPass)
{
    // A fixed seed makes the shuffle the same on every run.
    Zorva::SeedRandom(1234);
    auto image = Strip(3);
    Animator animator;
    animator.SetImage(image.get());
    animator.SetRandomOrder(true);
    // Each group of three ticks covers every frame exactly once. mPassesDone equals the group's
    // index, so the first filling of the pool is not counted.
    for (int pass = 0; pass < 4; ++pass) {
        std::set<int> seen;
        for (int i = 0; i < 3; ++i) {
            animator.Update();
            seen.insert(animator.mFrame);
        }
        EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << pass;
        EXPECT_EQ(animator.mPassesDone, pass) << "a pass is counted when the pool is refilled";
    }
}

TEST(Animator, SingleCelNeverReportsAChangeAndKeepsFrameZero)
{
    auto image = Strip(1);
    Animator animator;
    animator.SetImage(image.get());
    // Neither plain nor ping-pong play can leave the only frame, and no change is reported. A
    // random frame and random order also stay on 0.
    for (bool pingPong : {false, true}) {
        animator.mPingPong = pingPong;
        for (int i = 0; i < 5; ++i) {
            animator.Update();
            EXPECT_FALSE(animator.TakeFrameChanged());
            EXPECT_EQ(animator.mFrame, 0);
        }
    }
    animator.SetRandomFrame();
    EXPECT_EQ(animator.mFrame, 0);
    animator.SetRandomOrder(true);
    animator.Update();
    EXPECT_EQ(animator.GetCurrentCel(), 0);
}

TEST(Animator, FrameSettersStayInRange)
{
    auto image = Strip(4);
    Animator animator;
    animator.SetImage(image.get());
    const struct {
        int n;
        int frame;
    } cases[] = {{0, 0}, {3, 3}, {4, 0}, {9, 1}, {-1, 0}, {-2147483647 - 1, 0}};
    for (const auto& c : cases) {
        animator.SetFrame(c.n);
        EXPECT_EQ(animator.mFrame, c.frame) << c.n;
    }
    // SetRandomFrame picks only inside the half-open range, here frames 1 and 2.
    animator.SetFrameRange(1, 3);
    for (int i = 0; i < 50; ++i) {
        animator.SetRandomFrame();
        EXPECT_GE(animator.mFrame, 1);
        EXPECT_LT(animator.mFrame, 3);
    }
}

TEST(Animator, AnimationRecordGivesDelaysFrameMapAndPlayMode)
{
    auto image = Strip(4);
    // The record's frame map makes three frames that show cels 3, 1 and 0, and AnimType_Once gives
    // a repeat count of 1.
    image->mAnimInfo = std::make_unique<Zorva::AnimInfo>();
    image->mAnimInfo->mType = Zorva::AnimType_Once;
    image->mAnimInfo->mFrameDelay = 2;
    image->mAnimInfo->mFrameMap = {3, 1, 0};
    Animator animator;
    animator.SetImage(image.get());
    EXPECT_EQ(animator.mFrameCount, 3);
    EXPECT_EQ(animator.mRepeatCount, 1);
    std::vector<int> cels;
    for (int i = 0; i < 8; ++i) {
        animator.Update();
        cels.push_back(animator.GetCurrentCel());
    }
    // Cel 3 shows for one tick because the delay counts from creation. Cels 1 and 0 show for two
    // ticks each. Play then finishes back on frame 0, which maps to cel 3 and stays there.
    EXPECT_EQ(cels, (std::vector<int>{3, 1, 1, 0, 0, 3, 3, 3}));

    Animator copy;
    // Assign copies the image pointer, the frame map and the finished state. Assigning an animator
    // to itself keeps its image.
    copy.Assign(animator);
    EXPECT_EQ(copy.mImage, image.get());
    EXPECT_EQ(copy.mFrameMap, animator.mFrameMap);
    EXPECT_EQ(copy.mFinished, animator.mFinished);
    copy.Assign(copy);
    EXPECT_EQ(copy.mImage, image.get());
}

TEST(Animator, TintedDrawPaintsTheCelAndRestoresModeAndColourise)
{
    auto sheet = Strip(2);
    uint32_t* bits = sheet->GetBits();
    for (int i = 0; i < sheet->mWidth * sheet->mHeight; ++i)
        bits[i] = (i % sheet->mWidth) < 4 ? 0xFF202020u : 0xFF404040u;
    sheet->CommitBits();
    MemoryImage target;
    target.Create(8, 8);
    Zorva::Graphics g(&target);
    Animator animator;
    animator.SetImage(sheet.get());
    animator.Update(); // cel 1
    animator.SetColor(255, 0, 0, 255);
    // The tint applies to this draw only: afterwards the draw mode is back to 0 and image
    // colourising is off.
    animator.Draw(&g, 2, 2);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());
    // Row 2, column 2 of the 8-wide target is where the cel's top-left pixel lands.
    const uint32_t drawn = target.GetBits()[2 * 8 + 2];
    // The cel's grey 0x40 tinted red: red near 0x40 (within the blender's rounding).
    EXPECT_NEAR(double((drawn >> 16) & 0xFF), 0x40, 1.0) << std::hex << drawn;
    EXPECT_EQ(drawn & 0x0000FFFFu, 0u) << std::hex << drawn;
    // Pixel (0, 0) lies outside the drawn 4×4 cel and stays 0.
    EXPECT_EQ(target.GetBits()[0], 0u);
}

TEST(Animator, DrawingWithoutAnImageDoesNothing)
{
    MemoryImage target;
    target.Create(4, 4);
    Zorva::Graphics g(&target);
    Animator animator;
    // Every draw form returns without touching the target when no image is set, so all 16 pixels
    // stay 0.
    animator.Draw(&g, 0, 0);
    animator.DrawF(&g, 0, 0, true);
    animator.DrawScaled(&g, 0, 0, 2);
    animator.DrawTransformed(&g, 0, 0, 1, 0, 0, 1);
    animator.DrawRotated(&g, 0, 0, 1, true, 0, 0);
    animator.DrawMirrored(&g, 0, 0, true);
    EXPECT_EQ(std::count(target.GetBits(), target.GetBits() + 16, 0u), 16);
}

} // namespace
