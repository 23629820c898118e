// Scan converters for 32-bit 0x00RRGGBB destinations: the top byte is never read and
// every write sets it to 0xFF.

#include "framework/rasterizer/SWTriRGB32.h"

namespace Zorva {

void SWTri_FillGroupRGB32(SWTri_ScanRoutine* group) { SWTriScan::FillGroup<SWTriScan::WriterRGB32>(group); }

} // namespace Zorva
