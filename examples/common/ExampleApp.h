#pragma once

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"

#include <string>

namespace ExampleSupport {

// The framework's application as the examples use it: "-updates=N" ends the run after N
// update ticks (for scripted runs and screenshots); every other switch goes on to the
// framework.
class ExampleApp : public Zorva::ZorvaAppBase {
public:
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        int number = 0;
        if (name == "-updates" && Zorva::StringToInt(value, number) && number > 0)
            mUpdateLimit = number;
        else
            ZorvaAppBase::HandleCommandLineArgument(name, value);
    }

    void TickUpdate() override
    {
        ZorvaAppBase::TickUpdate();
        if (mUpdateLimit > 0 && mUpdateCount >= mUpdateLimit)
            Shutdown();
    }

private:
    int mUpdateLimit = 0;
};

// Runs a demo application to its end; its exit status (0 for an application without one).
template <class App>
int RunDemoApp(int argc, char** argv)
{
    App app;
    app.SetArguments(argc, argv);
    app.Initialize();
    app.Run();
    if constexpr (requires { app.mExitStatus; })
        return app.mExitStatus;
    else
        return 0;
}

} // namespace ExampleSupport
