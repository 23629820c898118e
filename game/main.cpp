// The game's program: one application object, its start-up, its run and its end.
#include "game/app/GameApp.h"
#include "game/app/ProfileManager.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/ui/ArrowHintWindows.h"
#include "game/ui/GameBoardControls.h"
#include "game/ui/GameScreenControls.h"
#include "game/ui/WindowNewProfile.h"

int main(int argc, char** argv)
{
    int status = 0;
    {
        GameApp app;
        // The first profile's name is asked for in the new-profile window.
        SetNewProfilePrompt(PromptForFirstProfile);
        // The screens' buttons and windows.
        SetScreenControls(GetGameScreenControls());
        // The board's rotate and mode buttons, plates and mode arrow.
        InstallGameBoardServices();
        // Hints open the arrow hint windows.
        HintsHelper::SetWindows(GetArrowHintWindows());
        // The play effects' bursts come from the loaded particle files.
        SetPyroEmitterMaker(&MakeLibraryPyroEmitter);
        app.SetArguments(argc, argv);
        app.Initialize();
        app.Run();
        status = app.mExitStatus;
        SetPyroEmitterMaker(nullptr);
        HintsHelper::DeleteInstance();
        HintsManager::DeleteInstance();
        HintsHelper::SetWindows(nullptr);
    }
    return status;
}
