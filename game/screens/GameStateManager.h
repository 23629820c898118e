#pragma once

#include <string>
#include <utility>
#include <vector>

class GameState;

// What a state knows of the manager that owns it.
class GameStateListener {
public:
    virtual ~GameStateListener() = default;
    virtual void RegisterState(const std::string& name, GameState* state) = 0;
    virtual GameState* FindState(const std::string& name) = 0;
    virtual bool ChangeState(GameState* state) = 0;
    virtual bool PushState(GameState* state) = 0;
    virtual void PopState() = 0;
    virtual void SetQuit() = 0;
};

// A named state of the screen flow.
class GameState {
public:
    GameStateListener* mListener = nullptr; // the owning manager, set when registered

    virtual void Enter() = 0;
    virtual void Exit() = 0;
    // Whether a state may be pushed on top of this one.
    virtual bool Suspend() { return false; }
    virtual void Resume() {}
    virtual ~GameState() = default;

    // The state registered under the name with this state's manager; null when none.
    GameState* FindState(const std::string& name);
};

// Registers states by name and changes between them. Owns every registered state.
class GameStateManager : public GameStateListener {
public:
    std::vector<GameState*> mStack; // the top is the current state
    std::vector<std::pair<std::string, GameState*>> mRegistry;
    bool mQuit = false;

    GameStateManager() = default;
    GameStateManager(const GameStateManager&) = delete;
    GameStateManager& operator=(const GameStateManager&) = delete;
    // Exits every state on the stack, top first, then deletes the registered states, last
    // registered first.
    ~GameStateManager() override;

    void RegisterState(const std::string& name, GameState* state) override;
    GameState* FindState(const std::string& name) override;
    // False for null and once quit is set (a change asked for while the manager is ending,
    // for instance by a fade callback, is refused).
    bool ChangeState(GameState* state) override;
    bool PushState(GameState* state) override;
    void PopState() override;
    void SetQuit() override { mQuit = true; }

    GameState* GetCurrentState() const { return mStack.empty() ? nullptr : mStack.back(); }
};
