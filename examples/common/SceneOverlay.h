#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <initializer_list>

namespace ExampleSupport {

// Draws a scene's overlay above its widgets and runs the scene's window watch on every
// tick. Scene has WatchWindow() and DrawOverlay(Graphics*).
template <class Scene>
class SceneOverlay : public Zorva::Widget {
public:
    explicit SceneOverlay(Scene* scene) : mScene(scene)
    {
        Resize(0, 0, 800, 600);
        mMouseVisible = false;
        mFlagsMod.mAddFlags |= Zorva::WIDGETFLAGS_MARK_DIRTY;
    }
    void Update() override
    {
        Widget::Update();
        mScene->WatchWindow();
    }
    void Draw(Zorva::Graphics* g) override { mScene->DrawOverlay(g); }

private:
    Scene* mScene;
};

// Takes each widget off the manager (when it is there) and deletes it; null entries are
// passed over.
inline void RemoveAndDeleteWidgets(Zorva::WidgetManager* manager, std::initializer_list<Zorva::Widget*> widgets)
{
    for (Zorva::Widget* widget : widgets) {
        if (widget != nullptr && manager->HasWidget(widget))
            manager->RemoveWidget(widget);
        delete widget;
    }
}

} // namespace ExampleSupport
