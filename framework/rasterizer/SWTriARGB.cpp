// Scan converters for 32-bit 0xAARRGGBB destinations.

#include "framework/rasterizer/SWTriARGB.h"

namespace Zorva {

void SWTri_FillGroupARGB(SWTri_ScanRoutine* group)
{
    SWTriScan::FillGroup<SWTriScan::WriterARGB>(group);
}

} // namespace Zorva
