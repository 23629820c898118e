#pragma once

#include "examples/common/ExampleApp.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"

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

// The game's start-up (settings, archives, logos, loading), then instead of the title
// screen's hand-over to the menu a demo scene made from Options, in front, with its overlay.
// A demo derives from it to read its command-line options into mOptions.
template <class Scene, class Options>
class SceneDemoApp : public GameApp {
public:
    Options mOptions;
    Scene* mScene = nullptr;
    SceneOverlay<Scene>* mOverlay = nullptr; // drawn above the scene

    ~SceneDemoApp() override { RemoveAndDeleteWidgets(mWidgetManager, {mOverlay, mScene}); }

    void OnLoadingComplete() override
    {
        if (LoadingFailed()) {
            GameApp::OnLoadingComplete();
            return;
        }
        SetCursor(0);
        mScene = new Scene(mOptions);
        mWidgetManager->AddWidget(mScene);
        mWidgetManager->BringToFront(mScene);
        mOverlay = new SceneOverlay<Scene>(mScene);
        mWidgetManager->AddWidget(mOverlay);
        mWidgetManager->BringToFront(mOverlay);
    }
};

} // namespace ExampleSupport
