/*
 * Builds the crash information text: product, version, time since loading, whether the app is
 * fullscreen and the main thread id, one CRLF-ended line each.
 */
#include "framework/app/ZorvaAppBase.h"

#include "framework/app/CrashReporter.h"
#include "platform/system/Clock.h"

namespace Zorva {

std::string ZorvaAppBase::GetCrashInfoText()
{
    const uint32_t seconds = (Platform::TickCount() - mTimeLoaded) / 1000;
    std::string text;
    text += "Product: " + mProductName + "\r\n";
    text += "Version: " + mProductVersion + "\r\n";
    // Hours are not wrapped, so 3725 seconds prints as 01:02:05.
    text += FormatString("Time Loaded: %02u:%02u:%02u\r\n", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    text += std::string("Fullscreen: ") + (mWindowed ? "No" : "Yes") + "\r\n";
    text += FormatString("Primary ThreadId: %lX\r\n", GetCrashMainThreadId());
    return text;
}

} // namespace Zorva
