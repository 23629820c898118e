// The game's program: one application object, its start-up, its run and its end.
#include "game/app/GameApp.h"
#include "game/ui/GameServices.h"

int main(int argc, char** argv)
{
    int status = 0;
    {
        GameApp app;
        InstallGameServices();
        app.SetArguments(argc, argv);
        app.Initialize();
        app.Run();
        status = app.mExitStatus;
        RemoveGameServices();
    }
    return status;
}
