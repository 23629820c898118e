#pragma once

#include "framework/widgets/Widget.h"
#include "game/common/Callbacks.h"
#include "game/screens/GameStateManager.h"

// A screen: a widget covering the whole screen that is also a named state. Entering adds
// it to the widget tree, focuses it and fades in from black; a change of screen fades out
// to black and runs its callback (which usually changes the state) when the fade ends.
class BaseScreen : public Zorva::Widget, public GameState {
public:
    bool mFading = false; // from a fade-out with a callback until the callback ran
    bool mLeft = false;   // the screen has left at least once
    baseCallback* mPendingCallback = nullptr;

    BaseScreen();
    ~BaseScreen() override;

    void Enter() override;
    void Exit() override;

    virtual void OnEnter() {}
    virtual void OnLeave() {}
    // Fades out, then leaves and runs the callback (owned from here). Refused, deleting
    // the callback unrun, while a fade-out is running or the application shuts down.
    virtual void FadeOutThen(baseCallback* callback);
    virtual void FadeIn();
    virtual void FadeOut(baseCallback* callback);

    // Go-to callback shared by the screens: changes to "MenuScreen".
    void GoToMenuScreen();
};
