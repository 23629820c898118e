#pragma once

#include "game/common/Callbacks.h"

namespace Zorva {
class Widget;
}

// What the screen faders share: they lie over everything while they run, and at their end
// they leave the widget tree, are deleted once no loop uses them, and run their callback.

// Adds the fader to the application's widget tree, in front of every other widget.
void ShowFadeOverlay(Zorva::Widget* fader);

// Takes the fader out of the tree, queues its deletion and then runs and deletes the
// callback (cleared first, so the callback may start another fade).
void FinishFadeOverlay(Zorva::Widget* fader, baseCallback*& callback);
