// Demo files: read for replay, then replayed for up to 300 update ticks in an application
// whose focused widget reads recorded strings, settings and file checks each tick.

#include "framework/app/DemoRecorder.h"
#include "fuzz/FuzzDemoApp.h"
#include "fuzz/FuzzSupport.h"
#include "platform/system/Clock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::FakeClock clock(1000);
    Platform::Clock* previousClock = Platform::SetClock(&clock);
    const std::string path = FuzzSupport::WriteScratchFile("input.dmo", data, size);
    {
        FuzzDemo::FuzzDemoApp app(FuzzSupport::ScratchFolder() + "/registry.dat");
        app.mDemoFileName = path;
        app.mDemoPlaying = true;
        // A damaged record may read as the loading's end, which waits for the loading thread.
        app.mLoadingThreadDone = true;
        std::string error;
        if (app.ReadDemoFile(error)) {
            FuzzDemo::ReadingWidget widget(app);
            app.mWidgetManager->AddWidget(&widget);
            app.mWidgetManager->SetFocus(&widget);
            for (int i = 0; i < 20000 && app.mUpdateCount < 300 && !app.mShutdown; ++i)
                app.StepStateMachine(nullptr);
            app.mWidgetManager->RemoveWidget(&widget);
        }
    }
    Platform::SetClock(previousClock);
    return 0;
}
