// The shipped brick pictures as the board draws them: loaded by the game's resource manager
// from the built archives and drawn by the game's bricks, so that what a player sees of a
// selected or energized brick is checked on the real art.
#include "framework/audio/DSoundManager.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickColored.h"
#include "game/board/BrickFlags.h"
#include "game/board/Grid.h"
#include "game/effects/EffectImages.h"
#include "game/effects/RandomFunctions.h"
#include "tools/dataset/DataSetIndex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kColorCount = 10;
const char* const kColorNames[kColorCount] = {"RED",  "ORANGE",    "YELLOW", "GREEN", "PURPLE",
                                              "BLUE", "TURQUOISE", "BEIGE",  "LEMON", "SNOW"};

// The groups the board's pictures come from, loaded once for the suite.
class ShippedBricks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Zorva::SWTri_InitTable();
        sSounds = std::make_unique<Zorva::DSoundManager>(nullptr, false);
        sHost = std::make_unique<Zorva::StandaloneResourceHost>(sSounds.get());
        sManager = std::make_unique<Zorva::ResourceManager>(sHost.get());
        DataSet::DataSetIndex index;
        index.Load();
        for (const std::string& manifest : index.Manifests())
            ASSERT_TRUE(sManager->ParseResourcesFile(manifest)) << sManager->GetErrorText();
        for (const char* group : {"General", "Common", "Bricks"})
            ASSERT_TRUE(sManager->LoadResources(group)) << group << ": " << sManager->GetErrorText();
    }
    static void TearDownTestSuite()
    {
        sManager.reset();
        sHost.reset();
        sSounds.reset();
    }
    void SetUp() override
    {
        SetRandomState(47);
        LoadBoardArt(&Find);
        SetEffectImageLookup(&Find);
    }
    void TearDown() override
    {
        SetEffectImageLookup(nullptr);
        SetBoardArt(nullptr);
    }
    static Zorva::Image* Find(const std::string& id) { return sManager->FindImage(id).GetImage(); }

    static std::unique_ptr<Zorva::DSoundManager> sSounds;
    static std::unique_ptr<Zorva::StandaloneResourceHost> sHost;
    static std::unique_ptr<Zorva::ResourceManager> sManager;
};
std::unique_ptr<Zorva::DSoundManager> ShippedBricks::sSounds;
std::unique_ptr<Zorva::StandaloneResourceHost> ShippedBricks::sHost;
std::unique_ptr<Zorva::ResourceManager> ShippedBricks::sManager;

// Margin of black ground drawn around a brick.
constexpr int kMargin = 20;

// The brick, placed on cell (4, 4), drawn alone on black ground: its cel lies at
// (kMargin, kMargin) of the picture.
std::unique_ptr<Zorva::MemoryImage> Drawn(BrickBase& brick)
{
    int x = 0, y = 0;
    GetGrid()->GetBrickImagePos(4, 4, GetBrickImageWidth(), GetBrickImageHeight(), &x, &y);
    auto picture = std::make_unique<Zorva::MemoryImage>();
    picture->Create(GetBrickImageWidth() + 2 * kMargin, GetBrickImageHeight() + 2 * kMargin);
    Zorva::Graphics g(picture.get());
    g.SetColor(Zorva::Color(0, 0, 0));
    g.FillRect(0, 0, picture->mWidth, picture->mHeight);
    g.Translate(kMargin - x, kMargin - y);
    brick.Draw(&g);
    return picture;
}

// Pixels of the rectangle whose colour differs by more than a faint shade.
int ChangedPixels(Zorva::MemoryImage& a, Zorva::MemoryImage& b, int x, int y, int width, int height)
{
    const uint32_t* pa = a.GetBits();
    const uint32_t* pb = b.GetBits();
    int changed = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const uint32_t p = pa[row * a.mWidth + column];
            const uint32_t q = pb[row * a.mWidth + column];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 40) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// Each colour's picture has the cels the brick states step through (the highlight picks
// among the first three and the last three) and a looping animation record, and its mask
// has the same cels, so that the lightning follows the brick's cel.
TEST_F(ShippedBricks, EveryColourHasAnimatedCelsAndAMaskOfTheSameCels)
{
    for (int color = 1; color <= kColorCount; ++color) {
        SCOPED_TRACE(kColorNames[color - 1]);
        Zorva::Image* brick = nullptr;
        Zorva::Image* mask = nullptr;
        ASSERT_TRUE(GetBrickImage(color, &brick));
        ASSERT_TRUE(GetBrickMaskImage(color, &mask));
        EXPECT_GE(brick->mCelCount, 6);
        ASSERT_NE(brick->mAnimInfo, nullptr);
        EXPECT_EQ(brick->mAnimInfo->mType, Zorva::AnimType_Loop);
        EXPECT_GE(brick->mAnimInfo->mFrameDelay, 1);
        EXPECT_EQ(mask->mCelCount, brick->mCelCount);
        EXPECT_EQ(mask->GetCelWidth(), brick->GetCelWidth());
        EXPECT_EQ(mask->GetCelHeight(), brick->GetCelHeight());
    }
}

// A brick clicked in swap mode enters the selected state: it must look plainly different
// from its neighbours for most of the time it stays selected, and like them again once
// the selection is dropped.
TEST_F(ShippedBricks, ASelectedBrickIsPlainlyMarked)
{
    const int cell = GetBrickImageWidth() * GetBrickImageHeight();
    for (int color = 1; color <= kColorCount; ++color) {
        SCOPED_TRACE(kColorNames[color - 1]);
        std::unique_ptr<BrickBase> plain(CreateBrick(color));
        std::unique_ptr<BrickBase> selected(CreateBrick(color));
        plain->SetCell(4, 4);
        selected->SetCell(4, 4);
        selected->EnterState(kBrickStateSelected, 0);
        int marked = 0;
        constexpr int kTicks = 96;
        for (int tick = 0; tick < kTicks; ++tick) {
            for (BrickBase* brick : {plain.get(), selected.get()}) {
                brick->StepFrame();
                brick->Update(1);
            }
            auto a = Drawn(*plain);
            auto b = Drawn(*selected);
            if (ChangedPixels(*a, *b, kMargin, kMargin, GetBrickImageWidth(), GetBrickImageHeight()) * 6 >= cell)
                ++marked;
        }
        EXPECT_GE(marked * 4, kTicks * 3) << marked << " of " << kTicks << " ticks";
        selected->LeaveState(kBrickStateSelected);
        auto a = Drawn(*plain);
        auto b = Drawn(*selected);
        EXPECT_EQ(ChangedPixels(*a, *b, 0, 0, a->mWidth, a->mHeight), 0);
    }
}

// An energized brick runs two arcs along the outline of its colour's mask, drawn with the
// lightning line pictures: they reach past the brick's own edge, where a plain brick
// leaves the ground untouched.
TEST_F(ShippedBricks, AnEnergizedBrickShowsArcsAlongItsOutline)
{
    for (int color = 1; color <= kColorCount; ++color) {
        SCOPED_TRACE(kColorNames[color - 1]);
        std::unique_ptr<BrickBase> plain(CreateBrick(color));
        std::unique_ptr<BrickBase> energized(CreateBrick(color));
        plain->SetCell(4, 4);
        energized->SetCell(4, 4);
        energized->SetFlags(kBrickEnergized);
        auto* colored = dynamic_cast<BrickColored*>(energized.get());
        ASSERT_NE(colored, nullptr);
        ASSERT_NE(colored->GetLightning(), nullptr);
        int ticksWithArcs = 0;
        for (int tick = 0; tick < 60; ++tick) {
            for (BrickBase* brick : {plain.get(), energized.get()}) {
                brick->StepFrame();
                brick->Update(1);
            }
            const LightningFigure& figure = *colored->GetLightning();
            ASSERT_EQ(figure.mStrokes.size(), 2u);
            for (const LightningFigure::Stroke& stroke : figure.mStrokes) {
                ASSERT_NE(stroke.mLightning, nullptr);
                // The ends lie on the brick's outline: inside its cel, away from its middle.
                for (auto [ex, ey] : {std::pair{stroke.mLightning->mStartX, stroke.mLightning->mStartY},
                                      std::pair{stroke.mLightning->mEndX, stroke.mLightning->mEndY}}) {
                    EXPECT_GE(ex, 0.0f);
                    EXPECT_LE(ex, float(GetBrickImageWidth()));
                    EXPECT_GE(ey, 0.0f);
                    EXPECT_LE(ey, float(GetBrickImageHeight()));
                    EXPECT_GE(std::abs(ex - 22) + std::abs(ey - 22), 14.0f);
                }
            }
            auto a = Drawn(*plain);
            auto b = Drawn(*energized);
            // The ring of four pixels around the brick, where only the energy can be.
            const int w = GetBrickImageWidth(), h = GetBrickImageHeight(), m = kMargin;
            const int around = ChangedPixels(*a, *b, m - 4, m - 4, w + 8, 4) + ChangedPixels(*a, *b, m - 4, m + h, w + 8, 4) +
                               ChangedPixels(*a, *b, m - 4, m, 4, h) + ChangedPixels(*a, *b, m + w, m, 4, h);
            ticksWithArcs += around > 0;
        }
        EXPECT_GE(ticksWithArcs, 45);
    }
}

// A chained, a twice chained and a boxed brick keep the symbol of their colour in sight, so
// that a player who tells the colours apart by their symbols still can: the middle of the
// brick, where every colour's symbol lies, is drawn as on a free brick but for a tenth of it,
// while the brick as a whole is plainly marked, and the twice chained one apart from the
// once chained one.
TEST_F(ShippedBricks, ChainsAndBoxesLeaveTheSymbolInSight)
{
    // Where the symbols lie in a brick's cel.
    constexpr int kSymbolX = 11, kSymbolY = 10, kSymbolWidth = 22, kSymbolHeight = 23;
    const int cell = GetBrickImageWidth() * GetBrickImageHeight();
    struct Overlay {
        const char* name;
        int flags;
    };
    const Overlay overlays[] = {{"chained", kBrickChained},
                                {"chained twice", kBrickChained | kBrickDoubleChained},
                                {"boxed", kBrickBoxed}};
    for (int color = 1; color <= kColorCount; ++color) {
        std::unique_ptr<BrickBase> plain(CreateBrick(color));
        plain->SetCell(4, 4);
        auto free = Drawn(*plain);
        std::unique_ptr<Zorva::MemoryImage> once;
        for (const Overlay& overlay : overlays) {
            SCOPED_TRACE(std::string(kColorNames[color - 1]) + ", " + overlay.name);
            std::unique_ptr<BrickBase> brick(CreateBrick(color));
            brick->SetCell(4, 4);
            brick->SetFlags(overlay.flags);
            auto drawn = Drawn(*brick);
            const int hidden = ChangedPixels(*free, *drawn, kMargin + kSymbolX, kMargin + kSymbolY, kSymbolWidth,
                                             kSymbolHeight);
            EXPECT_LE(hidden * 10, kSymbolWidth * kSymbolHeight) << hidden << " pixels of the symbol's place differ";
            const int marked = ChangedPixels(*free, *drawn, 0, 0, free->mWidth, free->mHeight);
            EXPECT_GE(marked * 4, cell) << marked << " pixels differ from a free brick";
            if (overlay.flags == kBrickChained) {
                once = std::move(drawn);
            } else if (overlay.flags & kBrickDoubleChained) {
                EXPECT_GE(ChangedPixels(*once, *drawn, 0, 0, free->mWidth, free->mHeight) * 8, cell);
            }
        }
    }
}

} // namespace
