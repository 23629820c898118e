#pragma once

#include "game/ui/BonusPanel.h"

#include <array>
#include <memory>

class DistortionMesh;
class ImageWidget;

// One energizer lamp of the left panel; drawn only while lit. The offsets shift only the
// reported centre, not the drawing.
class LeftPanelLight {
public:
    int mCentreOffsetX = 0;
    int mCentreOffsetY = 0;
    Zorva::Image* mImage;
    int mX;
    int mY;
    bool mLit = false;

    LeftPanelLight(int x, int y, Zorva::Image* image) : mImage(image), mX(x), mY(y) {}
    virtual ~LeftPanelLight() = default;

    void SetLit(bool lit) { mLit = lit; }
    bool IsLit() const { return mLit; }
    // Either output may be null.
    void GetCentre(int* x, int* y) const;
    void Draw(Zorva::Graphics* g);
};

// The mega-bonus panel in the lower left corner (button id 3): its bar fills in 70 seconds
// of play, and five lamps below it are lit one by one by the play rules.
class GamePanelLeft : public BonusPanel {
public:
    static constexpr int kButtonId = 3;
    static constexpr int kLampCount = 5;

    ImageWidget* mPiece; // a child, drawn over the button
    std::unique_ptr<DistortionMesh> mCover;
    std::array<std::unique_ptr<LeftPanelLight>, kLampCount> mLamps;

    explicit GamePanelLeft(Zorva::ButtonListener* listener);
    ~GamePanelLeft() override;

    // Indices outside 0..4 are ignored.
    void SetLamp(int index, bool lit);
    void TurnLampsOff();
    // The last lamp of the unbroken run of lit lamps from lamp 0; -1 when lamp 0 is off.
    int GetLastLitLamp() const;
    // The lamp's centre in the panel's parent's coordinates; nothing outside 0..4.
    void GetLampCentre(int index, int* x, int* y) const;

protected:
    void WaveCovers(float amount) override;
    void DrawCovers(Zorva::Graphics* g) override;
    void DrawLamps(Zorva::Graphics* g) override;
    bool StepsSparkleWhilePaused() const override { return true; }
};
