/*
 * Turns 32-bit result codes into symbolic names for failure texts, and maps the platform's 3D
 * device results into those codes. GetDirectXErrorString first scans the short table of shared
 * codes row by row, then binary-searches the sorted family table, and formats the number as hex
 * only when both miss. A compile-time check rejects any edit that leaves the family table out of
 * order, which the binary search depends on. Both functions read only constant data, so calls
 * share no mutable state.
 */
#include "framework/graphics/DirectXResultNames.h"

#include "framework/files/StringFunctions.h"

#include <algorithm>
#include <iterator>

namespace Zorva {

namespace {

// One row of the look-up tables. The name points at a string literal, so it lives for the whole
// program, and each caller gets its own std::string built from it.
struct ResultName {
    // The full 32-bit value a result must equal. The family rows compute it through
    // DirectDrawResult or DirectSoundResult at compile time.
    uint32_t code;
    const char* name;
};

// Generic results that several families share; each has one fixed name.
constexpr ResultName kGenericNames[] = {
    {0x80004001, "DDERR_UNSUPPORTED"},
    {0x80004002, "DSERR_NOINTERFACE"},
    {0x80004005, "DSERR_GENERIC"},
    {0x80040110, "DSERR_NOAGGREGATION"},
    {0x800401F0, "DDERR_NOTINITIALIZED"},
    {0x8007000E, "E_OUTOFMEMORY"},
    {0x80070057, "DDERR_INVALIDPARAMS"},
};

// The display, 3D and sound families, in ascending code order.
constexpr ResultName kFamilyNames[] = {
    {DirectDrawResult(5), "DDERR_ALREADYINITIALIZED"},
    {DirectDrawResult(10), "DDERR_CANNOTATTACHSURFACE"},
    {DirectDrawResult(20), "DDERR_CANNOTDETACHSURFACE"},
    {DirectDrawResult(40), "DDERR_CURRENTLYNOTAVAIL"},
    {DirectDrawResult(55), "DDERR_EXCEPTION"},
    {DirectDrawResult(90), "DDERR_HEIGHTALIGN"},
    {DirectDrawResult(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {DirectDrawResult(100), "DDERR_INVALIDCAPS"},
    {DirectDrawResult(110), "DDERR_INVALIDCLIPLIST"},
    {DirectDrawResult(120), "DDERR_INVALIDMODE"},
    {DirectDrawResult(130), "DDERR_INVALIDOBJECT"},
    {DirectDrawResult(145), "DDERR_INVALIDPIXELFORMAT"},
    {DirectDrawResult(150), "DDERR_INVALIDRECT"},
    {DirectDrawResult(160), "DDERR_LOCKEDSURFACES"},
    {DirectDrawResult(170), "DDERR_NO3D"},
    {DirectDrawResult(180), "DDERR_NOALPHAHW"},
    {DirectDrawResult(181), "DDERR_NOSTEREOHARDWARE"},
    {DirectDrawResult(182), "DDERR_NOSURFACELEFT"},
    {DirectDrawResult(205), "DDERR_NOCLIPLIST"},
    {DirectDrawResult(210), "DDERR_NOCOLORCONVHW"},
    {DirectDrawResult(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {DirectDrawResult(215), "DDERR_NOCOLORKEY"},
    {DirectDrawResult(220), "DDERR_NOCOLORKEYHW"},
    {DirectDrawResult(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {DirectDrawResult(225), "DDERR_NOEXCLUSIVEMODE"},
    {DirectDrawResult(230), "DDERR_NOFLIPHW"},
    {DirectDrawResult(240), "DDERR_NOGDI"},
    {DirectDrawResult(250), "DDERR_NOMIRRORHW"},
    {DirectDrawResult(255), "DDERR_NOTFOUND"},
    {DirectDrawResult(260), "DDERR_NOOVERLAYHW"},
    {DirectDrawResult(270), "DDERR_OVERLAPPINGRECTS"},
    {DirectDrawResult(280), "DDERR_NORASTEROPHW"},
    {DirectDrawResult(290), "DDERR_NOROTATIONHW"},
    {DirectDrawResult(310), "DDERR_NOSTRETCHHW"},
    {DirectDrawResult(316), "DDERR_NOT4BITCOLOR"},
    {DirectDrawResult(317), "DDERR_NOT4BITCOLORINDEX"},
    {DirectDrawResult(320), "DDERR_NOT8BITCOLOR"},
    {DirectDrawResult(330), "DDERR_NOTEXTUREHW"},
    {DirectDrawResult(335), "DDERR_NOVSYNCHW"},
    {DirectDrawResult(340), "DDERR_NOZBUFFERHW"},
    {DirectDrawResult(350), "DDERR_NOZOVERLAYHW"},
    {DirectDrawResult(360), "DDERR_OUTOFCAPS"},
    {DirectDrawResult(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DirectDrawResult(382), "DDERR_OVERLAYCANTCLIP"},
    {DirectDrawResult(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {DirectDrawResult(387), "DDERR_PALETTEBUSY"},
    {DirectDrawResult(400), "DDERR_COLORKEYNOTSET"},
    {DirectDrawResult(410), "DDERR_SURFACEALREADYATTACHED"},
    {DirectDrawResult(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {DirectDrawResult(430), "DDERR_SURFACEBUSY"},
    {DirectDrawResult(435), "DDERR_CANTLOCKSURFACE"},
    {DirectDrawResult(440), "DDERR_SURFACEISOBSCURED"},
    {DirectDrawResult(450), "DDERR_SURFACELOST"},
    {DirectDrawResult(460), "DDERR_SURFACENOTATTACHED"},
    {DirectDrawResult(470), "DDERR_TOOBIGHEIGHT"},
    {DirectDrawResult(480), "DDERR_TOOBIGSIZE"},
    {DirectDrawResult(490), "DDERR_TOOBIGWIDTH"},
    {DirectDrawResult(510), "DDERR_UNSUPPORTEDFORMAT"},
    {DirectDrawResult(520), "DDERR_UNSUPPORTEDMASK"},
    {DirectDrawResult(521), "DDERR_INVALIDSTREAM"},
    {DirectDrawResult(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {DirectDrawResult(540), "DDERR_WASSTILLDRAWING"},
    {DirectDrawResult(560), "DDERR_XALIGN"},
    {DirectDrawResult(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DirectDrawResult(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {DirectDrawResult(563), "DDERR_NODIRECTDRAWHW"},
    {DirectDrawResult(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DirectDrawResult(565), "DDERR_NOEMULATION"},
    {DirectDrawResult(566), "DDERR_REGIONTOOSMALL"},
    {DirectDrawResult(567), "DDERR_CLIPPERISUSINGHWND"},
    {DirectDrawResult(568), "DDERR_NOCLIPPERATTACHED"},
    {DirectDrawResult(569), "DDERR_NOHWND"},
    {DirectDrawResult(570), "DDERR_HWNDSUBCLASSED"},
    {DirectDrawResult(571), "DDERR_HWNDALREADYSET"},
    {DirectDrawResult(572), "DDERR_NOPALETTEATTACHED"},
    {DirectDrawResult(573), "DDERR_NOPALETTEHW"},
    {DirectDrawResult(574), "DDERR_BLTFASTCANTCLIP"},
    {DirectDrawResult(575), "DDERR_NOBLTHW"},
    {DirectDrawResult(576), "DDERR_NODDROPSHW"},
    {DirectDrawResult(577), "DDERR_OVERLAYNOTVISIBLE"},
    {DirectDrawResult(579), "DDERR_INVALIDPOSITION"},
    {DirectDrawResult(580), "DDERR_NOTAOVERLAYSURFACE"},
    {DirectDrawResult(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {DirectDrawResult(582), "DDERR_NOTFLIPPABLE"},
    {DirectDrawResult(583), "DDERR_CANTDUPLICATE"},
    {DirectDrawResult(584), "DDERR_NOTLOCKED"},
    {DirectDrawResult(585), "DDERR_CANTCREATEDC"},
    {DirectDrawResult(586), "DDERR_NODC"},
    {DirectDrawResult(587), "DDERR_WRONGMODE"},
    {DirectDrawResult(588), "DDERR_IMPLICITLYCREATED"},
    {DirectDrawResult(589), "DDERR_NOTPALETTIZED"},
    {DirectDrawResult(590), "DDERR_UNSUPPORTEDMODE"},
    {DirectDrawResult(591), "DDERR_NOMIPMAPHW"},
    {DirectDrawResult(592), "DDERR_INVALIDSURFACETYPE"},
    {DirectDrawResult(600), "DDERR_NOOPTIMIZEHW"},
    {DirectDrawResult(601), "DDERR_NOTLOADED"},
    {DirectDrawResult(602), "DDERR_NOFOCUSWINDOW"},
    {DirectDrawResult(620), "DDERR_DCALREADYCREATED"},
    {DirectDrawResult(630), "DDERR_NONONLOCALVIDMEM"},
    {DirectDrawResult(640), "DDERR_CANTPAGELOCK"},
    {DirectDrawResult(660), "DDERR_CANTPAGEUNLOCK"},
    {DirectDrawResult(680), "DDERR_NOTPAGELOCKED"},
    {DirectDrawResult(690), "DDERR_MOREDATA"},
    {DirectDrawResult(691), "DDERR_EXPIRED"},
    {DirectDrawResult(695), "DDERR_VIDEONOTACTIVE"},
    {DirectDrawResult(699), "DDERR_DEVICEDOESNTOWNSURFACE"},
    {DirectDrawResult(700), "D3DERR_BADMAJORVERSION"},
    {DirectDrawResult(701), "D3DERR_BADMINORVERSION"},
    {DirectDrawResult(705), "D3DERR_INVALID_DEVICE"},
    {DirectDrawResult(706), "D3DERR_INITFAILED"},
    {DirectDrawResult(707), "D3DERR_DEVICEAGGREGATED"},
    {DirectDrawResult(720), "D3DERR_TEXTURE_NO_SUPPORT"},
    {DirectDrawResult(721), "D3DERR_TEXTURE_CREATE_FAILED"},
    {DirectDrawResult(722), "D3DERR_TEXTURE_DESTROY_FAILED"},
    {DirectDrawResult(723), "D3DERR_TEXTURE_LOCK_FAILED"},
    {DirectDrawResult(724), "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {DirectDrawResult(725), "D3DERR_TEXTURE_LOAD_FAILED"},
    {DirectDrawResult(726), "D3DERR_TEXTURE_SWAP_FAILED"},
    {DirectDrawResult(727), "D3DERR_TEXTURE_LOCKED"},
    {DirectDrawResult(728), "D3DERR_TEXTURE_NOT_LOCKED"},
    {DirectDrawResult(729), "D3DERR_TEXTURE_GETSURF_FAILED"},
    {DirectDrawResult(730), "D3DERR_MATRIX_CREATE_FAILED"},
    {DirectDrawResult(731), "D3DERR_MATRIX_DESTROY_FAILED"},
    {DirectDrawResult(732), "D3DERR_MATRIX_SETDATA_FAILED"},
    {DirectDrawResult(733), "D3DERR_MATRIX_GETDATA_FAILED"},
    {DirectDrawResult(734), "D3DERR_SETVIEWPORTDATA_FAILED"},
    {DirectDrawResult(735), "D3DERR_INVALIDCURRENTVIEWPORT"},
    {DirectDrawResult(736), "D3DERR_INVALIDPRIMITIVETYPE"},
    {DirectDrawResult(737), "D3DERR_INVALIDVERTEXTYPE"},
    {DirectDrawResult(738), "D3DERR_TEXTURE_BADSIZE"},
    {DirectDrawResult(739), "D3DERR_INVALIDRAMPTEXTURE"},
    {DirectDrawResult(740), "D3DERR_MATERIAL_CREATE_FAILED"},
    {DirectDrawResult(741), "D3DERR_MATERIAL_DESTROY_FAILED"},
    {DirectDrawResult(742), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {DirectDrawResult(743), "D3DERR_MATERIAL_GETDATA_FAILED"},
    {DirectDrawResult(744), "D3DERR_INVALIDPALETTE"},
    {DirectDrawResult(745), "D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY"},
    {DirectDrawResult(746), "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
    {DirectDrawResult(747), "D3DERR_SURFACENOTINVIDMEM"},
    {DirectDrawResult(750), "D3DERR_LIGHT_SET_FAILED"},
    {DirectDrawResult(751), "D3DERR_LIGHTHASVIEWPORT"},
    {DirectDrawResult(752), "D3DERR_LIGHTNOTINTHISVIEWPORT"},
    {DirectDrawResult(760), "D3DERR_SCENE_IN_SCENE"},
    {DirectDrawResult(761), "D3DERR_SCENE_NOT_IN_SCENE"},
    {DirectDrawResult(762), "D3DERR_SCENE_BEGIN_FAILED"},
    {DirectDrawResult(763), "D3DERR_SCENE_END_FAILED"},
    {DirectDrawResult(770), "D3DERR_INBEGIN"},
    {DirectDrawResult(771), "D3DERR_NOTINBEGIN"},
    {DirectDrawResult(772), "D3DERR_NOVIEWPORTS"},
    {DirectDrawResult(773), "D3DERR_VIEWPORTDATANOTSET"},
    {DirectDrawResult(774), "D3DERR_VIEWPORTHASNODEVICE"},
    {DirectDrawResult(775), "D3DERR_NOCURRENTVIEWPORT"},
    {DirectDrawResult(2048), "D3DERR_INVALIDVERTEXFORMAT"},
    {DirectDrawResult(2050), "D3DERR_COLORKEYATTACHED"},
    {DirectDrawResult(2060), "D3DERR_VERTEXBUFFEROPTIMIZED"},
    {DirectDrawResult(2061), "D3DERR_VBUF_CREATE_FAILED"},
    {DirectDrawResult(2062), "D3DERR_VERTEXBUFFERLOCKED"},
    {DirectDrawResult(2063), "D3DERR_VERTEXBUFFERUNLOCKFAILED"},
    {DirectDrawResult(2070), "D3DERR_ZBUFFER_NOTPRESENT"},
    {DirectDrawResult(2071), "D3DERR_STENCILBUFFER_NOTPRESENT"},
    {DirectDrawResult(2072), "D3DERR_WRONGTEXTUREFORMAT"},
    {DirectDrawResult(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {DirectDrawResult(2074), "D3DERR_UNSUPPORTEDCOLORARG"},
    {DirectDrawResult(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {DirectDrawResult(2076), "D3DERR_UNSUPPORTEDALPHAARG"},
    {DirectDrawResult(2077), "D3DERR_TOOMANYOPERATIONS"},
    {DirectDrawResult(2078), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {DirectDrawResult(2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {DirectDrawResult(2081), "D3DERR_CONFLICTINGRENDERSTATE"},
    {DirectDrawResult(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {DirectDrawResult(2083), "D3DERR_TOOMANYPRIMITIVES"},
    {DirectDrawResult(2084), "D3DERR_INVALIDMATRIX"},
    {DirectDrawResult(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {DirectDrawResult(2100), "D3DERR_INVALIDSTATEBLOCK"},
    {DirectDrawResult(2101), "D3DERR_INBEGINSTATEBLOCK"},
    {DirectDrawResult(2102), "D3DERR_NOTINBEGINSTATEBLOCK"},
    {DirectSoundResult(10), "DSERR_ALLOCATED"},
    {DirectSoundResult(30), "DSERR_CONTROLUNAVAIL"},
    {DirectSoundResult(50), "DSERR_INVALIDCALL"},
    {DirectSoundResult(70), "DSERR_PRIOLEVELNEEDED"},
    {DirectSoundResult(100), "DSERR_BADFORMAT"},
    {DirectSoundResult(120), "DSERR_NODRIVER"},
    {DirectSoundResult(130), "DSERR_ALREADYINITIALIZED"},
    {DirectSoundResult(150), "DSERR_BUFFERLOST"},
    {DirectSoundResult(160), "DSERR_OTHERAPPHASPRIO"},
    {DirectSoundResult(170), "DSERR_UNINITIALIZED"},
};

// Evaluated by the compiler, it checks each neighbouring pair of kFamilyNames, so a row inserted
// out of place stops the build instead of making look-ups silently miss.
constexpr bool IsAscending()
{
    // Starts at 1 so that each step compares a row with the one before it. A table of a single row
    // passes unchecked.
    for (size_t i = 1; i < std::size(kFamilyNames); ++i) {
        // Greater-or-equal rejects equal neighbours too, so the table must be strictly ascending
        // and a code can appear in it at most once. A duplicate row fails the build.
        if (kFamilyNames[i - 1].code >= kFamilyNames[i].code)
            return false;
    }
    return true;
}
// std::lower_bound gives correct answers only on a range sorted by the same comparison it uses,
// which here is ascending code.
static_assert(IsAscending(), "the look-up below searches by halves");

} // namespace

// Example: DirectDrawResult(584) misses the shared table, the search lands exactly on its row, and
// the result is "DDERR_NOTLOCKED". 0x80004001 is found by the first loop as "DDERR_UNSUPPORTED".
std::string GetDirectXErrorString(uint32_t result)
{
    // The shared table is short and unsorted, so it is scanned row by row before the binary
    // search. Any code listed there returns without touching kFamilyNames.
    for (const ResultName& entry : kGenericNames) {
        if (entry.code == result)
            return entry.name;
    }
    const auto* end = std::end(kFamilyNames);
    // lower_bound returns the first row whose code is not less than the result, or end when every
    // row is smaller. The number of comparisons grows with the logarithm of the row count rather
    // than with the count itself.
    const auto* at = std::lower_bound(std::begin(kFamilyNames), end, result,
                                      [](const ResultName& e, uint32_t code) { return e.code < code; });
    // The found row may only be the next larger code. DirectDrawResult(146) lands on the
    // DirectDrawResult(150) row, fails this equality test and falls through to the hex text. The
    // end test comes first because dereferencing end is undefined when the result is larger than
    // every row.
    if (at != end && at->code == result)
        return at->name;
    // Fallback for codes found in neither table, formatted with the %x conversion, so the text has
    // lower-case digits and no 0x prefix.
    return FormatString("%x", result);
}

// Translates each platform result into one of the header's constants. The codes it can return are
// DD_OK, DDERR_UNSUPPORTED, DDERR_OUTOFMEMORY, DDERR_INVALIDPARAMS, DDERR_NOTLOCKED and
// DDERR_GENERIC.
uint32_t ToDirectXResult(Platform::Result3D result)
{
    using Platform::Result3D;
    // There is no default label, so a value outside the listed enumerators leaves the switch and
    // still gets a code from the return below.
    switch (result) {
    // DD_OK is zero, the only value here that Failed reports as success. Every other code this
    // function returns has its top bit set.
    case Result3D::Ok: return DD_OK;
    case Result3D::Unsupported: return DDERR_UNSUPPORTED;
    case Result3D::OutOfMemory: return DDERR_OUTOFMEMORY;
    case Result3D::InvalidParams: return DDERR_INVALIDPARAMS;
    // This is the only case that maps to a family code, so GetDirectXErrorString finds its name
    // through the binary search rather than the shared table.
    case Result3D::NotLocked: return DDERR_NOTLOCKED;
    // Failed shares the generic failure code with unlisted values instead of having a code of its
    // own.
    case Result3D::Failed: break;
    }
    // Reached by Failed and by any value not matched above, so the function returns a code for
    // every input.
    return DDERR_GENERIC;
}

} // namespace Zorva
