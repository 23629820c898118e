/*
 * Drives the swirl, particled and fly text effects on a three-glyph image font and checks their
 * layout, timing and fades. TextFontFixture builds the font from a script in a temporary folder.
 * RunTextToEnd steps an effect one frame unit and one tick at a time until it reports kFinished.
 * Timing tests count those frames against the hold times set on each effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/GfxTextEffects.h"
#include "game/effects/RandomFunctions.h"
#include "tests/framework/graphics/FontTestSupport.h"
#include "tests/support/TempDir.h"

using namespace Zorva;

namespace {

// Glyphs a, b, c with advances 9, 11 and 7 and a height of 16.
const std::string kTextEffectsFont = "CreateLayer Fill; LayerSetImage Fill glyphs.png; LayerSetAscent Fill 12;"
                          "LayerSetHeight Fill 16; Define Chars ('a' 'b' 'c');"
                          "LayerSetImageMap Fill Chars ((0 0 8 16) (8 0 10 16) (18 0 6 16));"
                          "LayerSetCharWidths Fill Chars (9 11 7);";

struct TextFontFixture {
    TestSupport::TempDir folder;
    FontTesting::FakeFontHost host;
    std::unique_ptr<ImageFont> font;

    TextFontFixture()
    {
        // The picture and the script must both exist before ImageFont is constructed, because
        // mInitialized is checked right after. The image map's rectangles fit inside this 100 by
        // 20 picture.
        host.AddImage("glyphs.png", 100, 20);
        folder.WriteFile("font.txt", kTextEffectsFont);
        font = std::make_unique<ImageFont>(&host, folder.File("font.txt"));
        EXPECT_TRUE(font->mFontData->mInitialized);
    }
};

// Runs frames of one frame unit, each followed by a tick, until the effect ends; the
// frames taken (limit + 1 when it never ended).
int RunTextToEnd(gfxBase& effect, int limit = 5000)
{
    for (int frame = 1; frame <= limit; ++frame) {
        // The value advances by one frame unit before Update ticks. The count returned is
        // therefore the frame whose tick finished the effect.
        effect.UpdateFraction(1);
        if (effect.Update() == gfxBase::kFinished)
            return frame;
    }
    return limit + 1;
}

TEST(SwirlText, LaysEachLetterOutAtItsTargetAndScattersItsStart)
{
    TextFontFixture f;
    // A fixed seed makes the scattered start points and spins reproducible.
    SetRandomState(7);
    // The 16-pixel height puts every letter's target y at 300 - 16 / 2 = 292.
    GfxSwirlText text("abc", f.font.get(), 400, 300);
    ASSERT_EQ(text.mHeight, 16);
    ASSERT_TRUE(text.Start());
    ASSERT_EQ(text.mLetters.size(), 3u);
    // x0 = 400 - (2 * 3 + 27 / 2) = 381; each letter's centre, then x0 += advance + 4.
    const float expectedX[] = {381 + 4.5f, 394 + 5.5f, 409 + 3.5f};
    for (size_t i = 0; i < 3; ++i) {
        const GfxSwirlText::Letter& letter = text.mLetters[i];
        EXPECT_FLOAT_EQ(letter.mTargetX, expectedX[i]) << i;
        EXPECT_FLOAT_EQ(letter.mTargetY, 292.0f) << i;
        // Each start lies within 100 pixels of its target on both axes, and each spin has a
        // magnitude from 1 to 5.
        EXPECT_LE(std::fabs(letter.mStartX - letter.mTargetX), 100.0f) << i;
        EXPECT_LE(std::fabs(letter.mStartY - letter.mTargetY), 100.0f) << i;
        EXPECT_GE(std::fabs(letter.mSpin), 1.0f) << i;
        EXPECT_LE(std::fabs(letter.mSpin), 5.0f) << i;
    }
}

TEST(SwirlText, HoldsHalfWayForItsHoldTimeUnlessAFrameStepsOverTheWindow)
{
    TextFontFixture f;
    GfxSwirlText held("ab", f.font.get(), 400, 300);
    held.mHoldTime = 150;
    held.Start();
    int frames = RunTextToEnd(held);
    // About 62 frame units in, 150 held, about 62 out.
    EXPECT_GE(frames, 150 + 120);
    // Rising and falling take about 125 frame units together, so a hold of 150 gives 270 to 280
    // frames.
    EXPECT_LE(frames, 150 + 130);

    GfxSwirlText skipped("ab", f.font.get(), 400, 300);
    skipped.Start();
    skipped.UpdateFraction(40); // 0.32
    skipped.UpdateFraction(40); // 0.64: the window 0.49..0.51 lies between
    // No frame landed in the window, so the hold time was never spent.
    EXPECT_FLOAT_EQ(skipped.mHoldTime, 150.0f);
    EXPECT_GT(skipped.mValue.mCurrent, 0.6f);
}

TEST(ParticledText, LaysLettersOutFromTheCentreWithFadingOffsets)
{
    TextFontFixture f;
    GfxParticledText text("abc", f.font.get(), 400, 300);
    ASSERT_TRUE(text.Start());
    ASSERT_EQ(text.mLetters.size(), 3u);
    // bx = 400 - 27 / 2 - 2 * 3 = 381; centre bx + advance / 2, then bx += advance + 4.
    const struct {
        int x, y;
        float offset;
    } expected[] = {{381 + 4, 292, 0.0f}, {394 + 5, 292, -1.0f / 3}, {409 + 3, 292, -2.0f / 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(text.mLetters[i].mCenterX, expected[i].x) << i;
        EXPECT_EQ(text.mLetters[i].mCenterY, expected[i].y) << i;
        EXPECT_FLOAT_EQ(text.mLetters[i].mAlphaOffset, expected[i].offset) << i;
    }
}

TEST(ParticledText, LettersAppearLeftToRightThenExplodeAfterTheHold)
{
    TextFontFixture f;
    GfxParticledText text("abc", f.font.get(), 400, 300);
    text.mHoldTime = 80;
    text.Start();
    int appeared[3] = {-1, -1, -1};
    int explodedAt = -1;
    for (int frame = 1; frame <= 400 && explodedAt < 0; ++frame) {
        text.UpdateFraction(1);
        text.Update();
        for (int k = 0; k < 3; ++k)
            if (appeared[k] < 0 && text.mLastBurst >= k)
                appeared[k] = frame;
        if (text.mExploded)
            explodedAt = frame;
    }
    EXPECT_EQ(appeared[0], 1);
    EXPECT_LT(appeared[0], appeared[1]);
    EXPECT_LT(appeared[1], appeared[2]);
    EXPECT_EQ(text.LetterAlpha(2), 255) << "every letter bursts at full strength";
    for (int frame = 0; frame < 25; ++frame)
        text.UpdateFraction(1);
    EXPECT_EQ(text.LetterAlpha(0), 0) << "and is gone once the value has fallen to one half";
    // 200 frame units to full, 80 held.
    EXPECT_GE(explodedAt, 279);
    EXPECT_LE(explodedAt, 282);
    EXPECT_LT(RunTextToEnd(text), 60);
}

TEST(ParticledText, EmptyTextHoldsExplodesAndEnds)
{
    TextFontFixture f;
    GfxParticledText text("", f.font.get(), 400, 300);
    text.Start();
    int frames = RunTextToEnd(text);
    EXPECT_TRUE(text.mExploded);
    // With no letters nothing bursts, so mLastBurst keeps -1. The effect still holds, explodes and
    // ends.
    EXPECT_EQ(text.mLastBurst, -1);
    EXPECT_GT(frames, 300);
    EXPECT_LT(frames, 400);
}

TEST(FlyText, RisesFortyPixelsOpaqueInItsMiddleAndEndsAfterTwoSeconds)
{
    TextFontFixture f;
    GfxFlyText text("12", 100, 200, f.font.get());
    text.Start();
    const struct {
        int frames;
        float alpha;
    } points[] = {{0, 0.0f}, {34, 1.0f}, {100, 1.0f}, {166, 1.0f}};
    int done = 0;
    for (const auto& point : points) {
        for (; done < point.frames; ++done)
            text.UpdateFraction(1);
        EXPECT_NEAR(text.GetAlpha(), point.alpha, 1e-4) << point.frames;
    }
    EXPECT_EQ(text.Update(), 0);
    int rest = RunTextToEnd(text);
    EXPECT_NEAR(done + rest, 200, 1);
    // Over its roughly 200 frames the text rises forty pixels, from y 200 to 160.
    EXPECT_FLOAT_EQ(text.GetDrawY(), 160.0f);

    MemoryImage target;
    target.Create(200, 240);
    Graphics g(&target);
    text.Draw(&g); // a faded-out text draws without trouble
}

} // namespace
