#pragma once

#include "game/app/CustomZorvaAppBase.h"

#include <atomic>
#include <mutex>
#include <string>

class BaseScreen;
class GameStateManager;
class TitleScreen;

// The game: its start-up up to the title screen (settings, archives, translation and
// property files, manifests, the groups the title screen needs), the loading of the rest
// on the loading thread while the title screen shows its progress, and the screens once
// loading has finished. Start-up failures end the process with a message and a non-zero
// status.
class GameApp : public CustomZorvaAppBase {
public:
    static constexpr const char* kLocalizationError = "Error while loading localization!";

    TitleScreen* mTitleScreen = nullptr;
    GameStateManager* mStateManager = nullptr;
    // What main returns: non-zero after a failure that ended the run.
    int mExitStatus = 0;
    // True while the command line is read for the framework's switches alone.
    bool mFrameworkSwitchPass = false;

    GameApp();
    ~GameApp() override;

    void Initialize() override;
    void LoadResources() override;
    void OnLoadingComplete() override;
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override;
    // The update count with the game's random state: a replay that took another way has
    // drawn other numbers.
    uint32_t DemoCheckValue() override;

    // Loads one group a resource at a time, counting progress; false when it failed (the
    // error is kept for the main thread) or the application is shutting down.
    bool LoadResourceGroup(const std::string& group);
    // Called once by the title screen when it leaves: registers the screens and enters the
    // first one.
    void StartScreens();

    void CreateMenuScreen(GameStateManager* manager, const std::string& name);
    void CreateGameScreen(GameStateManager* manager, const std::string& name);
    void CreateTownScreen(GameStateManager* manager, const std::string& name);
    void CreateTrophyScreen(GameStateManager* manager, const std::string& name);
    void CreateStoryScreen(GameStateManager* manager, const std::string& name);
    // Gives the screen its manager and registers it under the name.
    static void RegisterScreen(GameStateManager* manager, const std::string& name, BaseScreen* screen);

    // The error of a failed group on the loading thread, shown by the main thread.
    bool LoadingFailed() const { return mLoadingFailed; }
    std::string LoadingError();

protected:
    // Shows the text, asks to quit and ends the process with the fatal status.
    [[noreturn]] void FailStartup(const std::string& text);
    // The resource manager's error, then the same end.
    [[noreturn]] void FailResources();
    // A required properties file; its own message has been shown when it fails.
    void LoadRequiredProperties(const std::string& path);
    // Called on the loading thread after each resource of a group has loaded.
    virtual void OnResourceLoaded() {}

private:
    std::atomic<bool> mLoadingFailed{false};
    std::mutex mLoadingErrorLock;
    std::string mLoadingError;
};
