/*
 * Holds the board's pictures behind one process-wide pointer that starts at an all-null set and is
 * swapped by SetBoardArt. LoadBoardArt fills a single static set through the lookup and installs
 * it, and installing any set also resets the brick cel size from the image of brick id 1. The
 * GetBrick*Image accessors read whichever set is installed at the moment of the call, so a brick
 * that cached a pointer earlier keeps that pointer.
 */
#include "game/board/BoardArt.h"

#include "game/board/BrickBase.h"
#include "game/board/BrickFlags.h"

#include "framework/graphics/Image.h"


namespace {
const char* const kColorNames[BoardArt::kColorCount] = {
    "RED", "ORANGE", "YELLOW", "GREEN", "PURPLE", "BLUE", "TURQUOISE", "BEIGE", "LEMON", "SNOW",
};

// The all-null set stands in whenever nothing is installed, so GetBoardArt can always dereference
// gArt.
const BoardArt gNoArt;
BoardArt gLoadedArt;
const BoardArt* gArt = &gNoArt;
} // namespace

void BoardArt::Load(const BoardImageLookup& lookup)
{
    *this = BoardArt();
    if (!lookup)
        return;
    // Colour ids 1..10 read their name at index id - 1, so colour 3 asks for "BRICK_YELLOW"; index
    // 0 of the three arrays stays null.
    for (int color = 1; color <= kColorCount; ++color) {
        std::string name = kColorNames[color - 1];
        mBricks[color] = lookup("BRICK_" + name);
        mMasks[color] = lookup("BRICK_MASK_" + name);
        mGlows[color] = lookup("BRICK_GLOW_" + name);
    }
    // Only the key's slot is filled past the colours; the slots between them stay null.
    mBricks[kBrickKey] = lookup("BRICK_KEY");
    mModFrame = lookup("BRICK_MOD_FRAME");
    mModChain1 = lookup("BRICK_MOD_CHAIN1");
    mModChain2 = lookup("BRICK_MOD_CHAIN2");
    mModBox = lookup("BRICK_MOD_BOX");
    mBoardBackground = lookup("IMAGE_BOARD_BACKGROUND");
    mBoardCells = lookup("IMAGE_BOARD_CELLS");
    mCellRect = lookup("IMAGE_BOARD_CELL_RECT");
    mCellHighlightWay = lookup("IMAGE_BOARD_CELL_HILIGHTWAY");
    mCellHighlight = lookup("IMAGE_BOARD_CELL_HILIGHT");
    mWayBorder = lookup("IMAGE_BOARD_WAY_BORDER");
    mTargetCell = lookup("IMAGE_BOARD_TARGET_CELL");
    mKeyholeGlow = lookup("IMAGE_GFX_KEYHOLE_GLOW");
    mPathArrow = lookup("IMAGE_BOARD_PATH_ARROW");
    for (int number = 1; number <= 6; ++number)
        mGameBackgrounds[number - 1] = lookup(GameBackgroundImageId(number));
}

std::string GameBackgroundImageId(int number)
{
    static const char* const kIds[] = {
        "IMAGE_GAME_BACKGROUND_01", "IMAGE_GAME_BACKGROUND_02", "IMAGE_GAME_BACKGROUND_03",
        "IMAGE_GAME_BACKGROUND_04", "IMAGE_GAME_BACKGROUND_05", "IMAGE_GAME_BACKGROUND_06",
    };
    // Out-of-range numbers are clamped rather than rejected, so 0 gives the first id and 9 the
    // sixth.
    if (number < 1)
        number = 1;
    if (number > 6)
        number = 6;
    return kIds[number - 1];
}

void SetBoardArt(const BoardArt* art)
{
    gArt = art ? art : &gNoArt;
    const Zorva::Image* first = gArt->mBricks[kBrickFirstColor];
    // A missing first brick image, or one with a zero-sized cel, falls back to the default square
    // size.
    if (first && first->GetCelWidth() > 0 && first->GetCelHeight() > 0)
        SetBrickImageSize(first->GetCelWidth(), first->GetCelHeight());
    else
        SetBrickImageSize(kDefaultBrickImageSize, kDefaultBrickImageSize);
}

const BoardArt& GetBoardArt()
{
    return *gArt;
}

void LoadBoardArt(const BoardImageLookup& lookup)
{
    // gLoadedArt is overwritten in place, and it may already be the installed set, so its entries
    // change while Load runs.
    gLoadedArt.Load(lookup);
    SetBoardArt(&gLoadedArt);
}

bool GetBrickImage(int brickId, Zorva::Image** image)
{
    // The range is checked before indexing, and on failure *image is left as it was, so callers
    // must preset it.
    if (brickId < kBrickFirstColor || brickId > kBrickKey || !gArt->mBricks[brickId])
        return false;
    *image = gArt->mBricks[brickId];
    return true;
}

bool GetBrickMaskImage(int colorId, Zorva::Image** image)
{
    if (colorId < 1 || colorId > BoardArt::kColorCount || !gArt->mMasks[colorId])
        return false;
    *image = gArt->mMasks[colorId];
    return true;
}

bool GetBrickGlowImage(int colorId, Zorva::Image** image)
{
    if (colorId < 1 || colorId > BoardArt::kColorCount || !gArt->mGlows[colorId])
        return false;
    *image = gArt->mGlows[colorId];
    return true;
}
