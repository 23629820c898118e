// Scan converters for 16-bit 5-6-5 destinations.

#include "framework/rasterizer/SWTriRGB16.h"

namespace Zorva {

void SWTri_FillGroupRGB565(SWTri_ScanRoutine* group)
{
    SWTriScan::FillGroup<SWTriScan::Writer16<0xF81Fu, 0x07E0u, 8, 5>>(group);
}

} // namespace Zorva
