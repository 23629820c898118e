#pragma once

// Pictures made in memory and one small effect of each kind the effects core offers, for
// the effects example and the effects benchmark: a waving distortion mesh, a picture
// shattering into shards and forming again, arcs running around a figure's outline, a cel
// animation, letters swirling one by one, and a sprite moved by chained tweens. Each
// effect draws at its own place and runs until its list is cleared.

#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageFont.h"
#include "game/effects/GfxManager.h"
#include "tools/fontgen/FontSheetHost.h"

#include <memory>
#include <string>

namespace DemoEffects {

// Everything the effects draw with; made once, kept while effects run.
struct Pictures {
    std::unique_ptr<Zorva::DDImage> mGem;       // a round gem on transparent black (an outline to search)
    std::unique_ptr<Zorva::DDImage> mBigGem;
    std::unique_ptr<Zorva::DDImage> mLandscape; // a striped picture to bend and break
    std::unique_ptr<Zorva::DDImage> mSpinner;   // 8 cels of a turning bar
    std::unique_ptr<Zorva::DDImage> mLightningLine;
    std::unique_ptr<Zorva::DDImage> mLightningCenter;
    std::unique_ptr<FontGen::FontSheetHost> mSheetHost; // serves the font's sheets; outlives the font
    std::unique_ptr<Zorva::ImageFont> mFont;            // null when no font could be made
};

// Makes the pictures, an image font of DejaVu Sans (through the font generator, in a
// temporary folder) and routes the effects' image lookup to the lightning images.
// brickSize makes every picture about the size of a board brick (45 pixels).
std::unique_ptr<Pictures> MakePictures(bool brickSize = false);

// Feeds the tweens the frame length the effects are given (seconds = frames x 0.01).
void SetTweenFrame(float frames);

// Effect kinds, each drawn with (x, y) as the top-left corner of its 160 x 140 cell.
gfxBase* NewWobble(Pictures& pictures, float x, float y);
gfxBase* NewShatter(Pictures& pictures, float x, float y);
gfxBase* NewLightning(Pictures& pictures, float x, float y);
gfxBase* NewCels(Pictures& pictures, float x, float y);
gfxBase* NewSwirlText(Pictures& pictures, float x, float y, const std::string& text);
gfxBase* NewTweenSprite(Pictures& pictures, float x, float y);

constexpr int kKinds = 6;
// Kind k (0 to 5) of the list above.
gfxBase* NewEffect(Pictures& pictures, int kind, float x, float y);

} // namespace DemoEffects
