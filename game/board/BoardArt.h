#pragma once

#include <functional>
#include <string>

namespace Zorva {
class Image;
}

// Finds an image by its resource id; null when there is none. The game hands in its
// resource lookup, tools and tests their own pictures.
using BoardImageLookup = std::function<Zorva::Image*(const std::string&)>;

// Every picture the board draws, looked up once by id. Any of them may be missing: what
// has no picture is not drawn. The images stay owned by whoever the lookup took them from.
struct BoardArt {
    static constexpr int kColorCount = 10;

    // Brick images by brick id 1..19 (colours 1..10 and the key at 19).
    Zorva::Image* mBricks[20] = {};
    // Mask and glow images by colour id 1..10 (index 0 unused).
    Zorva::Image* mMasks[kColorCount + 1] = {};
    Zorva::Image* mGlows[kColorCount + 1] = {};
    Zorva::Image* mModFrame = nullptr;
    Zorva::Image* mModChain1 = nullptr;
    Zorva::Image* mModChain2 = nullptr;
    Zorva::Image* mModBox = nullptr;

    Zorva::Image* mBoardBackground = nullptr;
    Zorva::Image* mBoardCells = nullptr;
    Zorva::Image* mCellRect = nullptr;
    Zorva::Image* mCellHighlightWay = nullptr;
    Zorva::Image* mCellHighlight = nullptr;
    Zorva::Image* mWayBorder = nullptr;
    Zorva::Image* mTargetCell = nullptr;
    Zorva::Image* mKeyholeGlow = nullptr;
    // The chain path's arrow, animated cels.
    Zorva::Image* mPathArrow = nullptr;
    // The six game backgrounds, in order.
    Zorva::Image* mGameBackgrounds[6] = {};

    // Fills every entry through the lookup.
    void Load(const BoardImageLookup& lookup);
};

// The ids of the six game backgrounds, 1-based.
std::string GameBackgroundImageId(int number);

// The board's pictures in use. Installing them also sets the brick cel size (from the
// image of brick id 1) by which bricks are placed; null clears them.
void SetBoardArt(const BoardArt* art);
const BoardArt& GetBoardArt();
// Looks the pictures up and installs them (kept until the next call).
void LoadBoardArt(const BoardImageLookup& lookup);

// The picture of a brick id 1..19, of a colour id 1..10; false (and nothing written) for
// other ids or a missing picture.
bool GetBrickImage(int brickId, Zorva::Image** image);
bool GetBrickMaskImage(int colorId, Zorva::Image** image);
bool GetBrickGlowImage(int colorId, Zorva::Image** image);
