/*
 * Holds the colour combinations read from XML and draws a level's colour ids from them, beside the
 * tint table and a lazily created shared instance. LoadCombinations or SetChipsets fill the
 * chipset list and reset the current index to 0. PickChipsetColors chooses a new current chipset
 * at random, and BuildLevelColors then completes a level's list from that same chipset. Each digit
 * d of a chipset becomes colour id d + 1, and when there is no usable chipset the digits 0 to 9
 * are used instead.
 */
#include "game/board/BrickHelper.h"

#include "game/board/BrickFlags.h"
#include "game/effects/RandomFunctions.h"

#include "framework/files/TinyXmlFunctions.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {
// Bound on the draws in BuildLevelColors, which would otherwise loop forever when the source holds
// fewer new colours than asked for.
constexpr int kMaxBuildDraws = 1000;

// A function-local static, so the pointer exists before first use and DeleteBrickHelper can reset
// it to null.
std::unique_ptr<BrickHelper>& HelperInstance()
{
    static std::unique_ptr<BrickHelper> instance;
    return instance;
}
} // namespace

uint32_t GetBrickColor(int colorId)
{
    // Indexed by colour id minus one; the range check below keeps the index within the ten
    // entries.
    static const uint32_t kTints[] = {
        0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF00FF00, 0xFFFF00FF,
        0xFF0064FF, 0xFF80FFFF, 0xFFF0C896, 0xFFC0EF5F, 0xFF4DCDF4,
    };
    if (colorId < kBrickFirstColor || colorId > kBrickLastColor)
        return 0;
    return kTints[colorId - kBrickFirstColor];
}

bool BrickHelper::LoadCombinations(const std::string& fileName)
{
    // Cleared before reading, so a file that cannot be loaded leaves no chipsets rather than the
    // previous ones.
    mChipsets.clear();
    mCurrentChipset = 0;
    TiXmlDocument document;
    if (!Zorva::LoadXmlDocument(document, fileName))
        return false;
    LoadCombinations(document);
    return true;
}

void BrickHelper::LoadCombinations(const TiXmlDocument& document)
{
    mChipsets.clear();
    mCurrentChipset = 0;
    const TiXmlElement* root = document.FirstChildElement("chipsets");
    if (!root)
        return;
    // Text with several digits in a row is split digit by digit: "0 3 12" gives {0, 3, 1, 2},
    // which are colour ids 1, 4, 2, 3.
    for (const TiXmlElement* element = root->FirstChildElement("chipset"); element;
         element = element->NextSiblingElement("chipset")) {
        const char* text = element->GetText();
        if (!text || !*text)
            continue;
        std::vector<int> digits;
        // Only digits name colours; anything else in the text is passed over.
        for (const char* c = text; *c; ++c)
            if (*c >= '0' && *c <= '9')
                digits.push_back(*c - '0');
        if (!digits.empty())
            mChipsets.push_back(std::move(digits));
    }
}

void BrickHelper::SetChipsets(std::vector<std::vector<int>> chipsets)
{
    mChipsets = std::move(chipsets);
    mCurrentChipset = 0;
}

std::vector<int> BrickHelper::CurrentChipsetOrAll() const
{
    // A current index outside the list, or an empty chipset, falls back to all ten digits.
    if (mCurrentChipset >= 0 && mCurrentChipset < int(mChipsets.size()) && !mChipsets[size_t(mCurrentChipset)].empty())
        return mChipsets[size_t(mCurrentChipset)];
    std::vector<int> all;
    for (int digit = 0; digit < kBrickLastColor; ++digit)
        all.push_back(digit);
    return all;
}

void BrickHelper::PickChipsetColors(std::vector<int>& colors, int count)
{
    if (count <= 0)
        return;
    // Chosen before CurrentChipsetOrAll, so the chosen chipset also serves later BuildLevelColors
    // calls.
    if (!mChipsets.empty())
        mCurrentChipset = RandomBelow(int(mChipsets.size()));
    std::vector<int> chipset = CurrentChipsetOrAll();
    if (mChipsets.empty()) {
        // No combinations: the first colours in order.
        for (int id = kBrickFirstColor; id < kBrickFirstColor + count && id <= kBrickLastColor; ++id)
            colors.push_back(id);
        return;
    }
    // The drawing below ends only when enough distinct digits exist.
    size_t distinct = std::set<int>(chipset.begin(), chipset.end()).size();
    // Example: chipset "0335" with count 5 has 3 distinct digits, so wanted is 3; the set yields
    // 0, 3, 5 in ascending order and the colours appended are 1, 4, 6.
    size_t wanted = std::min(size_t(count), distinct);
    std::set<int> picked;
    while (picked.size() < wanted)
        picked.insert(chipset[size_t(RandomBelow(int(chipset.size())))]);
    for (int digit : picked)
        colors.push_back(digit + 1);
}

void BrickHelper::BuildLevelColors(std::vector<int>& colors, const std::vector<int>& given, int count)
{
    if (count < 0)
        return;
    std::set<int> used;
    bool fromGiven = true;
    // When given fits within count it is taken whole and the chipset fills the rest; otherwise the
    // colours are drawn from given alone.
    if (count >= int(given.size())) {
        for (int color : given) {
            colors.push_back(color);
            used.insert(color);
        }
        fromGiven = false;
    }
    std::vector<int> chipset = CurrentChipsetOrAll();
    // Repeats are rejected through used, so each draw adds at most one colour; the draw cap ends
    // the loop when the source runs out of new colours.
    for (int draws = 0; int(colors.size()) != count && draws < kMaxBuildDraws; ++draws) {
        int color = fromGiven ? given[size_t(RandomInt(0, int(given.size()) - 1))]
                              : chipset[size_t(RandomBelow(int(chipset.size())))] + 1;
        if (used.insert(color).second)
            colors.push_back(color);
    }
}

BrickHelper* GetBrickHelper()
{
    // Created and loaded on the first call; after DeleteBrickHelper the next call builds and loads
    // a new one.
    auto& instance = HelperInstance();
    if (!instance) {
        instance = std::make_unique<BrickHelper>();
        instance->LoadCombinations();
    }
    return instance.get();
}

void DeleteBrickHelper()
{
    HelperInstance().reset();
}
