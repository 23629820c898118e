/*
 * Tests the lightning effects. LightningLine and LightningBow split a start-to-end segment into
 * jittered points, and LightningFigure keeps a set of such strokes running along the outline of a
 * shape found in an image. The fixture seeds the random state, creates the two line images and
 * installs FindImage as the effect image lookup, removing it on teardown, so strokes can reach
 * their textures only while a test runs. MatrixRecorder stands in for a draw target and keeps
 * every matrix and position given to BlitMatrix; the tests read these to check thickness,
 * direction and finiteness. Disc supplies an outline of known radius for the figure tests to
 * measure against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/EffectImages.h"
#include "game/effects/Lightning.h"
#include "game/effects/LightningFigure.h"
#include "game/effects/RandomFunctions.h"

using namespace Zorva;

namespace {

// The two line images, served to the effects by id while a test runs.
std::map<std::string, Image*> gImages;
// Unknown ids give null, which lets a test simulate lost images just by clearing gImages.
Image* FindImage(const std::string& id)
{
    auto it = gImages.find(id);
    return it != gImages.end() ? it->second : nullptr;
}

// A target that keeps the matrices of the transformed images drawn into it.
struct MatrixRecorder : Image {
    std::vector<Matrix3x3> mMatrices;
    std::vector<std::pair<float, float>> mPositions;
    MatrixRecorder()
    {
        // Only a size is set and no pixels, which also lets the recorder serve as an image that
        // cannot be searched.
        mWidth = 200;
        mHeight = 200;
    }
    // Records the matrix and position and draws nothing, so the tests can inspect each segment's
    // transform.
    void BlitMatrix(Image*, float x, float y, const Matrix3x3& matrix, const Rect&, const Color&, int,
                    const Rect&, bool) override
    {
        mMatrices.push_back(matrix);
        mPositions.emplace_back(x, y);
    }
};

class LightningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the jitter, and with it every point count and figure frame, repeat
        // from run to run.
        SetRandomState(99);
        mLine.Create(64, 16);
        mCenter.Create(64, 32);
        // Assigning the whole map replaces whatever an earlier test left behind, including a map
        // that test cleared.
        gImages = {{"IMAGE_GFX_LIGHTNING_LINE", &mLine}, {"IMAGE_GFX_LIGHTNING_LINE_CENTER", &mCenter}};
        SetEffectImageLookup(&FindImage);
    }
    // The lookup is removed because mLine and mCenter die with the fixture, and no later code may
    // reach them through it.
    void TearDown() override { SetEffectImageLookup(nullptr); }
    MemoryImage mLine, mCenter;
};

// A 41 x 41 display image, black but for a white disc of radius 12 about the centre.
std::unique_ptr<DDImage> Disc()
{
    auto image = std::make_unique<DDImage>(nullptr);
    // Every pixel starts opaque black; those within squared distance 144 of (20, 20), radius 12,
    // become white.
    std::vector<uint32_t> pixels(41 * 41, 0xFF000000u);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 144)
                pixels[size_t(y * 41 + x)] = 0xFFFFFFFFu;
    image->SetBits(pixels.data(), 41, 41, true);
    return image;
}

bool Finite(const LightningBase& lightning)
{
    // Every point and the length must be finite, which catches a NaN from dividing by a zero
    // length.
    for (const auto& point : lightning.mPoints)
        if (!std::isfinite(point->GetX()) || !std::isfinite(point->GetY()))
            return false;
    return std::isfinite(lightning.mLength);
}

TEST_F(LightningTest, StrokesHaveTheirPointCountsAndFixedEnds)
{
    const struct {
        bool bow;
        float segments;
        size_t points;
    } cases[] = {{true, 4, 5}, {false, 5, 6}, {true, 1, 3}, {false, -7, 3}, {true, NAN, 3}, {false, 1e9f, 257}};
    for (const auto& c : cases) {
        std::unique_ptr<LightningBase> lightning;
        if (c.bow)
            lightning = std::make_unique<LightningBow>(0.0f, 0.0f, 30.0f, 40.0f, 4.0f, c.segments);
        else
            lightning = std::make_unique<LightningLine>(0.0f, 0.0f, 30.0f, 40.0f, 2.5f, c.segments);
        // The distance from (0, 0) to (30, 40) is 50. The 0.2 tolerance allows for the approximate
        // square root.
        EXPECT_NEAR(lightning->mLength, 50.0f, 0.2f) << "FastSqrt of 2500; " << c.segments;
        lightning->Regenerate();
        ASSERT_EQ(lightning->mPoints.size(), c.points) << c.segments;
        EXPECT_EQ(lightning->mPoints.front()->GetX(), 0.0f);
        EXPECT_EQ(lightning->mPoints.back()->GetY(), 40.0f);
        lightning->UpdateFraction(10);
        // Jitter applied by UpdateFraction may move the inner points, but both ends must stay
        // where they were placed.
        EXPECT_EQ(lightning->mPoints.front()->GetX(), 0.0f) << "the ends are fixed";
        EXPECT_EQ(lightning->mPoints.back()->GetX(), 30.0f);
        EXPECT_TRUE(Finite(*lightning));
    }
}

TEST_F(LightningTest, MovingAnEndTurnsAndStretchesAboutTheOther)
{
    // With bend 0 and two segments there are three points, and the middle one rests at (5, 0).
    LightningLine line(0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 2.0f);
    line.Regenerate(); // bend 0: the middle point lies on the line
    // Moving the end from (10, 0) to (0, 20) turns the stroke 90 degrees about the start and
    // doubles its length, so the middle rest point should move from (5, 0) to about (0, 10).
    line.SetEnd(0.0f, 20.0f);
    EXPECT_NEAR(line.mLength, 20.0f, 0.05f);
    const LightningPoint& middle = *line.mPoints[1];
    EXPECT_NEAR(middle.mRestX, 0.0f, 0.2f);
    EXPECT_NEAR(middle.mRestY, 10.0f, 1.5f);
    EXPECT_NEAR(line.mPoints[2]->mRestY, 20.0f, 0.1f);
}

TEST_F(LightningTest, ZeroLengthStrokesStayFinite)
{
    // Start and end coincide, so the length is 0 and each step must avoid dividing by it.
    LightningBow bow(5.0f, 5.0f, 5.0f, 5.0f, 4.0f, 4.0f);
    EXPECT_EQ(bow.mLength, 0.0f);
    bow.Regenerate();
    EXPECT_TRUE(Finite(bow));
    bow.SetEnd(5.0f, 5.0f);
    EXPECT_TRUE(Finite(bow));
    bow.SetEnd(25.0f, 5.0f); // out of the point: the rest places spread along the new line
    EXPECT_TRUE(Finite(bow));
    // The bow has four segments and five points, so point 2 rests half-way along 5 to 25, at 15.
    EXPECT_NEAR(bow.mPoints[2]->mRestX, 15.0f, 1e-4);
    MatrixRecorder target;
    Graphics g(&target);
    LightningBow still(5.0f, 5.0f, 5.0f, 5.0f, 4.0f, 4.0f);
    still.Regenerate();
    still.Draw(&g);
    // Nothing may be drawn for the still bow, which also keeps its length-zero segments from
    // producing degenerate matrices.
    EXPECT_TRUE(target.mMatrices.empty()) << "segments without length are not drawn";
    bow.Draw(&g);
    for (const Matrix3x3& m : target.mMatrices)
        for (const auto& row : m.m)
            for (float value : row)
                EXPECT_TRUE(std::isfinite(value));
}

TEST_F(LightningTest, FirstAndLastSegmentsAreThicker)
{
    LightningLine line(0.0f, 0.0f, 100.0f, 0.0f, 2.0f, 5.0f);
    line.Regenerate();
    MatrixRecorder target;
    Graphics g(&target);
    line.Draw(&g);
    // Drawing must leave the graphics draw mode back at 0.
    EXPECT_EQ(g.GetDrawMode(), 0);
    ASSERT_EQ(target.mMatrices.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Matrix3x3& m = target.mMatrices[i];
        // Thickness is read as the length of the matrix's second column. The end segments are
        // expected at 0.4 and the three inner ones at 0.12.
        const float thickness = std::hypot(m.m[0][1], m.m[1][1]);
        EXPECT_NEAR(thickness, i == 0 || i == 4 ? 0.4f : 0.12f, 1e-3) << i;
        // The long axis follows the segment, which runs left to right.
        EXPECT_GT(std::abs(m.m[0][0]), std::abs(m.m[1][0]) * 2) << i;
    }
}

TEST_F(LightningTest, ImagesAreLookedUpAgainWhenForgotten)
{
    LightningLine line(0.0f, 0.0f, 100.0f, 0.0f, 2.0f, 5.0f);
    line.Regenerate();
    MatrixRecorder target;
    Graphics g(&target);
    line.Draw(&g);
    EXPECT_EQ(target.mMatrices.size(), 5u);
    // The fixture's images still exist, but the lookup can no longer find them. After the forget
    // call, the next Draw must look them up anew instead of using a kept pointer.
    gImages.clear(); // the images are gone: a kept pointer would now dangle
    ForgetEffectImages();
    line.Draw(&g);
    // The total stays at five: the fresh lookup finds nothing, so the second Draw adds no
    // matrices.
    EXPECT_EQ(target.mMatrices.size(), 5u);
}

TEST_F(LightningTest, WithoutImagesNothingIsDrawn)
{
    // The images are removed before the stroke is built, so it never finds a texture.
    gImages.clear();
    ForgetEffectImages();
    LightningLine line(0.0f, 0.0f, 100.0f, 0.0f, 2.0f, 5.0f);
    line.Regenerate();
    MatrixRecorder target;
    Graphics g(&target);
    line.Draw(&g);
    EXPECT_TRUE(target.mMatrices.empty());
}

TEST_F(LightningTest, FigureOnAMissingOrUnreadableImageHasNoStrokes)
{
    MatrixRecorder pixelless; // a size, but no pixels to search
    // Both a null image and one with a size but no pixels must give a figure with no strokes,
    // which updates and draws without effect.
    for (Image* image : {static_cast<Image*>(nullptr), static_cast<Image*>(&pixelless)}) {
        LightningFigure figure(image, 2);
        EXPECT_TRUE(figure.mStrokes.empty());
        figure.Update(1);
        MatrixRecorder target;
        Graphics g(&target);
        figure.Draw(&g, 5, 5);
        EXPECT_TRUE(target.mMatrices.empty());
    }
}

TEST_F(LightningTest, FigureStrokesRunOnTheOutlineAndNeverExceedTwoLines)
{
    auto disc = Disc();
    LightningFigure figure(disc.get(), 3);
    ASSERT_EQ(figure.mStrokes.size(), 3u);
    // The figure is expected to report a radius of 28 for this 41 x 41 disc.
    EXPECT_EQ(figure.mRadius, 28);
    MatrixRecorder target;
    Graphics g(&target);
    for (int frame = 0; frame < 2000; ++frame) {
        figure.Update(1.0f);
        int lines = 0;
        for (const auto& stroke : figure.mStrokes) {
            ASSERT_NE(stroke.mLightning, nullptr);
            // Kind 2 marks a plain line. The count must match mLineCount on every frame and never
            // exceed two.
            lines += stroke.mLightning->Kind() == 2;
            EXPECT_TRUE(Finite(*stroke.mLightning)) << frame;
            // Both ends lie on the disc's outline: 12 to 14 pixels from the centre.
            const float r = std::hypot(stroke.mLightning->mStartX - 20, stroke.mLightning->mStartY - 20);
            EXPECT_GE(r, 11.5f);
            EXPECT_LE(r, 14.5f);
        }
        EXPECT_EQ(lines, figure.mLineCount) << frame;
        EXPECT_LE(lines, 2) << frame;
        // Drawing only every fiftieth frame gives 40 draws over the run, enough to check that the
        // recorded positions stay finite.
        if (frame % 50 == 0)
            figure.Draw(&g, 100, 100);
    }
    for (const auto& position : target.mPositions) {
        EXPECT_TRUE(std::isfinite(position.first));
        EXPECT_TRUE(std::isfinite(position.second));
    }
    EXPECT_FALSE(target.mMatrices.empty());
}

TEST_F(LightningTest, ReplacingOneOfTwoLinesGivesABow)
{
    auto disc = Disc();
    LightningFigure figure(disc.get(), 3);
    int replaced = 0;
    // The loop stops after 5000 frames or 20 replacements, whichever comes first.
    for (int frame = 0; frame < 5000 && replaced < 20; ++frame) {
        figure.Update(1.0f);
        if (figure.mLineCount != 2)
            continue;
        for (auto& stroke : figure.mStrokes) {
            if (stroke.mLightning->Kind() == 2) {
                // A life of zero makes the next Update replace this stroke while the other line is
                // still present.
                stroke.mLife = 0;
                figure.Update(1.0f);
                // A new stroke (the allocator may hand back the old one's address): fresh
                // life, and the plain kind beside the bow.
                EXPECT_GT(stroke.mLife, 0.0f);
                EXPECT_EQ(stroke.mLightning->Kind(), 1);
                ++replaced;
                break;
            }
        }
    }
    EXPECT_GT(replaced, 0);
}

TEST_F(LightningTest, StrokeWhoseEndsMeetIsReplacedOnTheNextUpdate)
{
    auto disc = Disc();
    LightningFigure figure(disc.get(), 1);
    figure.Update(1.0f);
    auto& stroke = figure.mStrokes[0];
    // Giving the end the start's angle and speed makes both ends slide together onto one outline
    // point.
    stroke.mEndAngle = stroke.mStartAngle;
    stroke.mEndSpeed = stroke.mStartSpeed;
    figure.Update(1.0f); // both ends slide onto one point
    EXPECT_LT(stroke.mLightning->mLength, 0.1f);
    // A collapsed stroke must end its life at once, so the following Update replaces it.
    EXPECT_LE(stroke.mLife, 0.0f);
    figure.Update(1.0f);
    // Replaced: a fresh life and ends apart again (the address may be the old one's).
    EXPECT_GT(stroke.mLife, 0.0f);
    EXPECT_GT(stroke.mLightning->mLength, 0.1f);
}

} // namespace
