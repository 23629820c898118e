#pragma once

#include "platform/display/Device3D.h"

#include <cstdint>
#include <string>

namespace Zorva {

// Result codes of the display's surface operations, numbered as the DirectX family they
// stand for, so failure texts carry the familiar names.
constexpr uint32_t DirectDrawResult(uint32_t code) { return 0x88760000u | code; }
constexpr uint32_t DirectSoundResult(uint32_t code) { return 0x88780000u | code; }

constexpr uint32_t DD_OK = 0;
constexpr uint32_t DDERR_GENERIC = 0x80004005;
constexpr uint32_t DDERR_UNSUPPORTED = 0x80004001;
constexpr uint32_t DDERR_OUTOFMEMORY = 0x8007000E;
constexpr uint32_t DDERR_INVALIDPARAMS = 0x80070057;
constexpr uint32_t DDERR_INVALIDPIXELFORMAT = DirectDrawResult(145);
constexpr uint32_t DDERR_INVALIDRECT = DirectDrawResult(150);
constexpr uint32_t DDERR_NO3D = DirectDrawResult(170);
constexpr uint32_t DDERR_SURFACEBUSY = DirectDrawResult(430);
constexpr uint32_t DDERR_SURFACELOST = DirectDrawResult(450);
constexpr uint32_t DDERR_VERTICALBLANKINPROGRESS = DirectDrawResult(537);
constexpr uint32_t DDERR_NODIRECTDRAWHW = DirectDrawResult(563);
constexpr uint32_t DDERR_NOTFLIPPABLE = DirectDrawResult(582);
constexpr uint32_t DDERR_NOTLOCKED = DirectDrawResult(584);

// A result is a failure when its top bit is set.
constexpr bool Failed(uint32_t result) { return (result & 0x80000000u) != 0; }

// The result code a 3D device result stands for.
uint32_t ToDirectXResult(Platform::Result3D result);

// The symbolic name of a display, 3D or sound result; any other code as lower-case hex
// without prefix ("0" for success). Any thread.
std::string GetDirectXErrorString(uint32_t result);

} // namespace Zorva
