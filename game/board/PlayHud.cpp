/*
 * Holds the installed HUD in one file-level pointer; null means none.
 */
#include "game/board/PlayHud.h"

namespace {
PlayHud* gInstalledPlayHud = nullptr;
}

void SetPlayHud(PlayHud* hud) { gInstalledPlayHud = hud; }

PlayHud* GetPlayHud() { return gInstalledPlayHud; }
