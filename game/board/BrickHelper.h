#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TiXmlDocument;

// What depends on a brick's colour and is not a picture: the tint of each colour id and
// the colour combinations ("chipsets") from which a level's colours are drawn. A chipset
// is a string of digits; digit d stands for colour id d + 1.
class BrickHelper {
public:
    static constexpr const char* kCombinationsFile = "properties\\combinations.xml";

    // Empty; the game's instance loads the combinations file.
    BrickHelper() = default;

    // Replaces the chipsets with those of the file (read through the archive layer).
    // False, leaving no chipsets, when it cannot be read; characters other than digits are
    // passed over and "chipset" elements without digits skipped.
    bool LoadCombinations(const std::string& fileName = kCombinationsFile);
    void LoadCombinations(const TiXmlDocument& document);
    void SetChipsets(std::vector<std::vector<int>> chipsets);
    const std::vector<std::vector<int>>& GetChipsets() const { return mChipsets; }
    int GetCurrentChipset() const { return mCurrentChipset; }

    // Chooses a chipset at random and appends count distinct colour ids of it, ascending.
    // The count is cut to the chipset's distinct digits; with no chipsets the colours are
    // 1..count (at most 10).
    void PickChipsetColors(std::vector<int>& colors, int count);
    // Appends count distinct colours drawn from the given list (all of it first when it is
    // not longer than count), completed from the current chipset; at most 1000 draws, so
    // the result may be shorter.
    void BuildLevelColors(std::vector<int>& colors, const std::vector<int>& given, int count);

private:
    std::vector<int> CurrentChipsetOrAll() const;

    std::vector<std::vector<int>> mChipsets;
    int mCurrentChipset = 0;
};

// Packed 0xAARRGGBB tint of colour ids 1..10, 0 for any other id.
uint32_t GetBrickColor(int colorId);

// The game's instance, created (with the combinations file loaded) on first use.
BrickHelper* GetBrickHelper();
void DeleteBrickHelper();
