#pragma once

#include "framework/widgets/Widget.h"

class baseCallback;

// A full-screen widget that runs an animation and then removes itself: on the first update
// tick after it is done it leaves the widget tree, is queued for deletion and invokes its
// callback once. While it is in the tree every click on the screen lands on it.
class WidgetEffectBase : public Zorva::Widget {
public:
    bool mDone = false;
    baseCallback* mCallback = nullptr; // owned

    WidgetEffectBase();
    ~WidgetEffectBase() override;

    // Takes ownership of the callback.
    void SetCallback(baseCallback* callback);
    // Cuts the effect loose from what it animates: it draws nothing more, calls nothing
    // back and removes itself on the next update tick.
    virtual void Disarm();

    void Update() override;

protected:
    // Runs when the effect leaves the tree, before the callback.
    virtual void OnFinished() {}

private:
    bool mFinished = false;
};
