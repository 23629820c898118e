#pragma once

#include "game/common/Singleton.h"

#include <string>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// The great flower of the trophy room: petals of stone that turn to glass one by one.
class Flower {
public:
    static constexpr const char* kFlowerFile = "properties\\flower.xml";
    static constexpr int kPetalCount = 22;

    struct Item {
        int mId = 0;
        Zorva::Image* mStone = nullptr;
        Zorva::Image* mGlass = nullptr;
        int mStoneX = 0, mStoneY = 0;
        int mGlassX = 0, mGlassY = 0;
        int mCenterX = 0, mCenterY = 0; // relative to the stone image
        int mMeshSize = 10;
    };

    int mOpened = 0; // petals of glass
    int mTick = 0;
    std::vector<Item> mItems;

    virtual ~Flower() = default;
    // Reads the petals; items without an "id" are left out. False when the file cannot be read.
    bool Load(const std::string& file = kFlowerFile);
    void Update() { ++mTick; }
    void Draw(Zorva::Graphics* g);
    // The petal's values into the outputs given; every output given is zeroed (null image)
    // when no petal has the id. False then.
    bool GetItem(int id, Zorva::Image** stone, int* x, int* y, int* centerX, int* centerY, int* meshSize) const;
};

// The flower levels: after the k-th of them is won, the k-th petal opens.
class FlowerLevels : public Singleton<FlowerLevels> {
public:
    std::vector<int> mLevels;

    FlowerLevels();
    bool Load(const std::string& file);
    // Whether the level just won (the profile's level, not yet advanced) opens a petal.
    bool IsFlowerLevelDue() const;
    // The same test for a won level index and the petals already opened.
    bool IsDue(int wonLevel, int opened) const;
};
