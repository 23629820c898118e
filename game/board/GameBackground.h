#pragma once

#include "game/effects/LiveValue.h"

#include <functional>
#include <string>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// The full-screen picture behind the board: one of six, chosen by how far the player has
// come, which zooms in gently (from 1.1 times its size to its own in half a second) each
// time the play screen is entered.
class GameBackground {
public:
    // The application's integer setting of a key, with a default.
    using IntegerSetting = std::function<int(const std::string&, int)>;

    GameBackground();

    // The image id for a level: the count of thresholds "set_level_base_0", "_1", ... read
    // in order while they exist and lie below the level picks image 01 to 06.
    static std::string ImageIdForLevel(int level, const IntegerSetting& setting);
    // Picks and looks up the image for the level (0 before any level is played).
    void ChooseForLevel(int level, const IntegerSetting& setting);
    const std::string& GetImageId() const { return mImageId; }
    Zorva::Image* GetImage() const { return mImage; }

    void StartZoom();
    void Update(float frames);
    void Draw(Zorva::Graphics* g) const;
    const LiveValue& GetZoom() const { return mZoom; }

private:
    LiveValue mZoom;
    std::string mImageId;
    Zorva::Image* mImage = nullptr;
};
