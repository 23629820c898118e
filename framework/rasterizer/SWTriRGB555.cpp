// Scan converters for 16-bit 5-5-5 destinations. Bit 15 is ignored when read and
// written clear.

#include "framework/rasterizer/SWTriRGB16.h"

namespace Zorva {

void SWTri_FillGroupRGB555(SWTri_ScanRoutine* group)
{
    SWTriScan::FillGroup<SWTriScan::Writer16<0x7C1Fu, 0x03E0u, 9, 6>>(group);
}

} // namespace Zorva
