/*
 * Shared start and end of the screen faders: put the fader on top of the widget tree, and at its
 * end remove it, queue its deletion and run its callback once.
 */
#include "game/screens/FadeOverlay.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"

using namespace Zorva;

void ShowFadeOverlay(Widget* fader)
{
    gZorvaApp->mWidgetManager->AddWidget(fader);
    gZorvaApp->mWidgetManager->BringToFront(fader);
}

void FinishFadeOverlay(Widget* fader, baseCallback*& callback)
{
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    if (manager->HasWidget(fader))
        manager->RemoveWidget(fader);
    gZorvaApp->SafeDeleteWidget(fader);
    if (baseCallback* pending = callback) {
        callback = nullptr;
        pending->Invoke();
        delete pending;
    }
}
