// The colour combinations file ("properties\combinations.xml"): read, and colours drawn
// from it as a level start does.

#include "fuzz/FuzzSupport.h"
#include "game/board/BrickHelper.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("combinations.xml", data, size);
    FuzzSupport::ScopedFileLayer files;
    BrickHelper helper;
    if (!helper.LoadCombinations(path))
        return 0;
    for (int count : {0, 3, 5, 12}) {
        std::vector<int> colors;
        helper.PickChipsetColors(colors, count);
        std::vector<int> level;
        helper.BuildLevelColors(level, {2, 9, 2}, count);
    }
    return 0;
}
