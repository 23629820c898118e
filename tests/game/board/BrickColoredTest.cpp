/*
 * Tests for making bricks from ids, coloured and key bricks, their flags, states, movement and
 * drawing, and board art lookups. Each test builds an Art object from BoardArtFixture; some tests
 * add images to it, install it or remove the board art. Landings records landing reports, and
 * Settle drives a brick through a fixed number of frames so that moves and fades finish. Drawing
 * tests render into solid images and compare pixels.
 */
#include "tests/game/board/BoardArtFixture.h"

#include "game/board/BrickColored.h"
#include "game/board/BrickHelper.h"
#include "game/board/Grid.h"
#include "game/effects/RandomFunctions.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace BoardArtFixture;

namespace {

// Keeps every landing position in the order reported, so a test can check there was exactly one
// landing.
struct Landings : BrickListener {
    std::vector<std::pair<int, int>> mAt;
    void OnBrickLanded(int x, int y) override { mAt.emplace_back(x, y); }
};

// Runs frames of one tick until the brick rests and has landed (bounded).
void Settle(BrickBase& brick, int limit = 400)
{
    for (int frame = 0; frame < limit; ++frame) {
        brick.StepFrame();
        brick.Update(1);
    }
}

} // namespace

TEST(BrickFactory, IdsMakeTheirBricks)
{
    Art art;
    struct Case {
        int id;
        int expectedId;
        bool colored;
        bool key;
    };
    // Ids 1 to 10 make coloured bricks and 19 a key. Every other id tried, including negative ones
    // and ids between 11 and 18, gives a plain brick that reports id 0.
    const Case cases[] = {
        {0, 0, false, false},  {11, 0, false, false}, {17, 0, false, false}, {18, 0, false, false},
        {20, 0, false, false}, {-1, 0, false, false}, {1, 1, true, false},   {5, 5, true, false},
        {10, 10, true, false}, {19, 19, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BrickBase> brick(CreateBrick(c.id));
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->GetId(), c.expectedId) << c.id;
        EXPECT_EQ(dynamic_cast<BrickColored*>(brick.get()) != nullptr, c.colored) << c.id;
        EXPECT_EQ(dynamic_cast<BrickKey*>(brick.get()) != nullptr, c.key) << c.id;
    }
    // Each narrow factory refuses the other kind's id.
    EXPECT_EQ(CreateColoredBrick(19), nullptr);
    EXPECT_EQ(CreateKeyBrick(5), nullptr);
}

TEST(BrickFactory, ColouredBrickTakesItsOpaqueTint)
{
    Art art;
    for (int id = 1; id <= 10; ++id) {
        std::unique_ptr<BrickBase> brick(CreateColoredBrick(id));
        auto* colored = dynamic_cast<BrickColored*>(brick.get());
        ASSERT_NE(colored, nullptr);
        // The tint is read as 0xAARRGGBB, so red is bits 16..23. The brick's alpha is 255 whatever
        // the tint holds.
        uint32_t tint = GetBrickColor(id);
        EXPECT_EQ(colored->GetColor().mRed, int(tint >> 16 & 0xFF));
        EXPECT_EQ(colored->GetColor().mGreen, int(tint >> 8 & 0xFF));
        EXPECT_EQ(colored->GetColor().mBlue, int(tint & 0xFF));
        EXPECT_EQ(colored->GetColor().mAlpha, 255);
        // The debug text is two characters wide: ids below 10 get a leading space.
        EXPECT_EQ(brick->DebugText(), id < 10 ? " " + std::to_string(id) : "10");
    }
}

TEST(BrickKey, TakesNoFlagAndCyclesItsCels)
{
    Art art;
    // Gives brick 19's sheet a looping animation with a frame delay of 2.
    auto* sheet = static_cast<Zorva::MemoryImage*>(art.mArt.mBricks[19]);
    sheet->mAnimInfo = std::make_unique<Zorva::AnimInfo>();
    sheet->mAnimInfo->mType = Zorva::AnimType_Loop;
    sheet->mAnimInfo->mFrameDelay = 2;
    BrickKey key;
    key.SetFlags(kBrickEnergized | kBrickChained);
    // A key brick keeps no flags.
    EXPECT_EQ(key.GetFlags(), 0u);
    std::set<int> seen;
    for (int tick = 0; tick < 16; ++tick) {
        key.StepFrame();
        seen.insert(key.GetCel());
    }
    // 16 steps at a delay of 2 pass through 4 cels, so the sheet is read as having cels 0 to 3.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(BrickColored, FlagsAndEnergyUnderABox)
{
    Art art;
    std::unique_ptr<BrickBase> brick(CreateBrick(3));
    brick->SetFlags(kBrickDoubleChained);
    // Setting double-chained alone is enough for HasFlags with both chain bits.
    EXPECT_TRUE(brick->HasFlags(kBrickChained | kBrickDoubleChained));
    brick->SetFlags(kBrickEnergized);
    auto* colored = static_cast<BrickColored*>(brick.get());
    EXPECT_TRUE(colored->ShowsEnergy());
    brick->SetFlags(kBrickBoxed);
    // Boxing the brick hides its energy.
    EXPECT_FALSE(colored->ShowsEnergy());
}

TEST(BrickColored, BoxedEnergizedBrickDrawsNoSparksNorGlow)
{
    Art art;
    // The glow and mask for brick 2 are solid white, so any glow drawn shows against the black
    // screen.
    art.mArt.mGlows[2] = art.Keep(Solid(44, 44, 0xFFFFFFFF));
    art.mArt.mMasks[2] = art.Keep(Solid(44, 44, 0xFFFFFFFF));
    art.Install();
    auto draw = [](uint32_t flags) {
        std::unique_ptr<BrickBase> brick(CreateBrick(2));
        brick->SetCell(4, 4);
        brick->SetFlags(flags);
        auto image = Solid(800, 600, 0xFF000000);
        Zorva::Graphics g(image.get());
        brick->Draw(&g);
        return image;
    };
    auto plain = draw(kBrickBoxed);
    auto energized = draw(kBrickBoxed | kBrickEnergized);
    // Boxed with and without energy must match in every pixel: no sparks, no glow.
    for (int i = 0; i < 800 * 600; ++i)
        ASSERT_EQ(plain->GetBits()[i], energized->GetBits()[i]);
    // Without the box the energy shows: the glow (scaled 1.4) reaches past the brick.
    auto unboxed = draw(kBrickEnergized);
    // The centre column of cell 4,4 (175 + 180 + 22 = 397), and 4 pixels above the cell's top row
    // (70 + 180 = 250). Only the enlarged glow can reach this point.
    int x = 175 + 4 * 45 + 22;
    int y = 70 + 4 * 45 - 4;
    EXPECT_EQ(plain->GetBits()[y * 800 + x], 0xFF000000u);
    EXPECT_NE(unboxed->GetBits()[y * 800 + x], 0xFF000000u);
}

TEST(BrickColored, FallLandsOnceWithBounceAndReport)
{
    Art art;
    Landings landings;
    std::unique_ptr<BrickBase> brick(CreateBrick(4));
    brick->SetListener(&landings);
    brick->SetCell(3, 0);
    brick->MoveToCell(3, 5);
    // A brick is busy from the moment a move is asked for.
    EXPECT_TRUE(brick->IsBusy());
    Settle(*brick);
    EXPECT_FALSE(brick->IsBusy());
    int x = 0;
    int y = 0;
    // The landing point and the brick's final position must both equal the grid's image position
    // for cell 3,5.
    GetGrid()->GetBrickImagePos(3, 5, kBrickSize, kBrickSize, &x, &y);
    ASSERT_EQ(landings.mAt.size(), 1u);
    EXPECT_EQ(landings.mAt[0], std::make_pair(x, y));
    EXPECT_FLOAT_EQ(brick->mX, float(x));
    EXPECT_FLOAT_EQ(brick->mY, float(y));
}

TEST(BrickColored, MoveContinuedInTheArrivalFrameLandsOnceAtTheEnd)
{
    Art art;
    Landings landings;
    std::unique_ptr<BrickBase> brick(CreateBrick(4));
    brick->SetListener(&landings);
    brick->SetCell(3, 0);
    brick->MoveToCell(3, 2);
    // Frames until the first move arrives, then the fall goes on at once.
    for (int frame = 0; frame < 400 && brick->IsBusy(); ++frame)
        brick->Update(1);
    EXPECT_TRUE(landings.mAt.empty());
    // The second move, started right after arrival, reports a single landing at its own end.
    brick->MoveToCell(3, 6);
    Settle(*brick);
    int x = 0;
    int y = 0;
    GetGrid()->GetBrickImagePos(3, 6, kBrickSize, kBrickSize, &x, &y);
    ASSERT_EQ(landings.mAt.size(), 1u);
    EXPECT_EQ(landings.mAt[0], std::make_pair(x, y));
}

TEST(BrickColored, HiddenBrickBusyOnlyWhileHiddenOrMoving)
{
    Art art;
    std::unique_ptr<BrickBase> brick(CreateBrick(6));
    brick->SetCell(1, 1);
    // A hidden brick counts as busy even when it is not moving.
    brick->EnterState(kBrickStateHidden, 0);
    EXPECT_TRUE(brick->IsBusy());
    brick->LeaveState(kBrickStateHidden);
    EXPECT_FALSE(brick->IsBusy());
    brick->MoveToCell(1, 3);
    EXPECT_TRUE(brick->IsBusy());
    Settle(*brick);
    EXPECT_FALSE(brick->IsBusy());
}

TEST(BrickColored, CelChoicesStayOnAShortSheet)
{
    Art art;
    // A one-cel brick with an animation: selection and group highlight never leave cel 0.
    auto* image = static_cast<Zorva::MemoryImage*>(art.mArt.mBricks[5]);
    // The animation info is set with a frame delay but with no further cels on the sheet.
    image->mAnimInfo = std::make_unique<Zorva::AnimInfo>();
    image->mAnimInfo->mFrameDelay = 1;
    std::unique_ptr<BrickBase> brick(CreateBrick(5));
    auto* colored = static_cast<BrickColored*>(brick.get());
    brick->EnterState(kBrickStateSelected, 0);
    brick->SetStateValue(kBrickStateGroupHighlight, 1, 0);
    // Seeds the random functions so the cel choices are the same on every run.
    SetRandomState(7);
    for (int tick = 0; tick < 64; ++tick) {
        brick->StepFrame();
        ASSERT_EQ(colored->GetCel(), 0);
    }
    // Clears both the selected state and the group highlight.
    brick->ResetStates();
    EXPECT_FALSE(colored->IsSelected());
    EXPECT_FALSE(colored->IsGroupHighlighted());

    // Without any picture nothing is drawn and nothing breaks.
    SetBoardArt(nullptr);
    std::unique_ptr<BrickBase> bare(CreateBrick(5));
    bare->SetFlags(kBrickChained | kBrickBoxed | kBrickEnergized);
    bare->EnterState(kBrickStateSelected, 0);
    auto screen = Solid(100, 100, 0xFF000000);
    Zorva::Graphics g(screen.get());
    for (int tick = 0; tick < 8; ++tick) {
        bare->StepFrame();
        bare->Update(1);
        bare->Draw(&g);
        // Drawing with every flag and the selected state, plain and transformed, must not fail
        // without art; the test passes as long as it runs.
        bare->DrawTransformed(&g, 0.5f, 3, 3);
    }
}

TEST(BrickColored, AppearAndFadeStates)
{
    Art art;
    std::unique_ptr<BrickBase> brick(CreateBrick(2));
    auto* colored = static_cast<BrickColored*>(brick.get());
    brick->SetCell(0, 0);
    // Fading in while resting at full opacity changes nothing.
    brick->EnterState(kBrickStateFadeIn, 0);
    // A fade-in starts no movement when the brick is already fully opaque.
    EXPECT_FALSE(colored->GetFade().IsMoving());
    brick->EnterState(kBrickStateFadeOut, 0);
    EXPECT_TRUE(colored->GetFade().IsMoving());
    brick->EnterState(kBrickStateAppear, 0);
    EXPECT_TRUE(colored->GetAppear().IsMoving());
    // 50 ticks, give or take the rounding of the steps.
    for (int tick = 0; tick < 49; ++tick)
        brick->Update(1);
    EXPECT_TRUE(colored->GetAppear().IsMoving());
    brick->Update(1);
    brick->Update(1);
    EXPECT_FALSE(colored->GetAppear().IsMoving());
    // The fade-out started earlier has reached 0 in the same 51 ticks.
    EXPECT_FLOAT_EQ(colored->GetFade().mCurrent, 0);
}

TEST(BoardArt, LookupsOnlyForTheirIds)
{
    Art art;
    Zorva::Image* image = nullptr;
    // Ids without a brick image return false and leave the out pointer untouched.
    for (int id : {-1, 0, 11, 18, 20})
        EXPECT_FALSE(GetBrickImage(id, &image)) << id;
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(GetBrickImage(19, &image));
    EXPECT_EQ(image, art.mArt.mBricks[19]);
    // The fixture has no masks or glows.
    EXPECT_FALSE(GetBrickMaskImage(3, &image));
    EXPECT_FALSE(GetBrickGlowImage(0, &image));
    EXPECT_FALSE(GetBrickGlowImage(11, &image));
    // Installing art sets the brick size from brick 1; removing it restores the default.
    EXPECT_EQ(GetBrickImageWidth(), kBrickSize);
    SetBoardArt(nullptr);
    EXPECT_EQ(GetBrickImageWidth(), kDefaultBrickImageSize);
    EXPECT_FALSE(GetBrickImage(1, &image));
}
