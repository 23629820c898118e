#pragma once

#include "game/screens/Singleton.h"

class GamePanelLeft;
class GamePanelRight;
class TimerPanel;

// How the play rules and the effects reach the two bonus panels and the time bottle. The
// play screen fills it once it has made them and deletes it after them; before that the
// three pointers are null. The pointers are not owned.
class GamePanelsPtr : public Singleton<GamePanelsPtr> {
public:
    GamePanelLeft* mLeftPanel = nullptr;
    GamePanelRight* mRightPanel = nullptr;
    TimerPanel* mTimerPanel = nullptr;

    GamePanelsPtr() = default;
    ~GamePanelsPtr() override = default;
};
