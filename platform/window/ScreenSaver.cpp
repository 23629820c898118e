/*
 * Routes screen-saver queries to the back end a test installed through an atomic pointer, or to a
 * static instance of the base class when none is installed.
 */
#include "platform/window/ScreenSaver.h"

#include <SDL.h>

#include <atomic>

namespace Platform {

namespace {
ScreenSaverSystem gRealSystem;
std::atomic<ScreenSaverSystem*> gSystem{nullptr};
} // namespace

void ScreenSaverSystem::AllowDesktopSaver(bool allow)
{
    // Does nothing while SDL video is not initialised.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

ScreenSaverSystem& GetScreenSaverSystem()
{
    ScreenSaverSystem* system = gSystem;
    return system != nullptr ? *system : gRealSystem;
}

ScreenSaverSystem* SetScreenSaverSystem(ScreenSaverSystem* system)
{
    ScreenSaverSystem* previous = gSystem.exchange(system);
    // When nothing was installed before, the static base-class instance is returned, so a caller
    // can put it back.
    return previous != nullptr ? previous : &gRealSystem;
}

} // namespace Platform
