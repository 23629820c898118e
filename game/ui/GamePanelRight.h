#pragma once

#include "game/ui/BonusPanel.h"

#include <memory>

class DistortionMesh;

// The shuffle panel in the lower right corner (button id 4): its bar fills in 45 seconds
// of play; two cloth covers wave over it.
class GamePanelRight : public BonusPanel {
public:
    static constexpr int kButtonId = 4;

    std::unique_ptr<DistortionMesh> mCover1;
    std::unique_ptr<DistortionMesh> mCover2;

    explicit GamePanelRight(Zorva::ButtonListener* listener);
    ~GamePanelRight() override;

protected:
    void WaveCovers(float amount) override;
    void DrawCovers(Zorva::Graphics* g) override;
    bool StepsSparkleWhilePaused() const override { return false; }
};
