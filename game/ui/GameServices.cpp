#include "game/ui/GameServices.h"

#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/ui/ArrowHintWindows.h"
#include "game/ui/GameBoardControls.h"
#include "game/ui/GameScreenControls.h"
#include "game/ui/WindowNewProfile.h"

void InstallGameServices()
{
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
    // A failed reload of the sounds is told in the game's message window.
    SetReloadErrorDisplay([](const std::string& text) { GetGameScreenControls()->ShowMessage(text); });
}

void RemoveGameServices()
{
    SetReloadErrorDisplay(nullptr);
    SetPyroEmitterMaker(nullptr);
    HintsHelper::DeleteInstance();
    HintsManager::DeleteInstance();
    HintsHelper::SetWindows(nullptr);
}
