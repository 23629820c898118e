// The application's side of screen savers: idle suspension and screen-saver mode, handed
// to the screen-saver object.
#include "framework/app/ScreenSaver.h"
#include "framework/app/ZorvaAppBase.h"

namespace Zorva {

void ZorvaAppBase::CheckScreenSaverIdle(uint32_t now)
{
    mScreenSaver->CheckIdle(now);
}

bool ZorvaAppBase::IsIdleSuspended() const
{
    return mScreenSaver->IsIdleSuspended();
}

bool ZorvaAppBase::ScreenSaverFilter(intptr_t lParam, uintptr_t wParam, Platform::WindowId window, uint32_t message,
                                     intptr_t& result)
{
    return mScreenSaver->Filter(lParam, wParam, window, message, result);
}

void ZorvaAppBase::LogScreenSaverError(const std::string& text)
{
    mScreenSaver->Log(text);
}

} // namespace Zorva
