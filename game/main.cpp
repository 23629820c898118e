// The game's program: one application object, its start-up, its run and its end.
#include "game/app/GameApp.h"

int main(int argc, char** argv)
{
    int status = 0;
    {
        GameApp app;
        app.SetArguments(argc, argv);
        app.Initialize();
        app.Run();
        status = app.mExitStatus;
    }
    return status;
}
