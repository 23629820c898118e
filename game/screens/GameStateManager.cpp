/*
 * Keeps a stack of states, whose top is current, and a registry that owns them. ChangeState
 * replaces the top, PushState adds a state only when the top agrees to be suspended, and PopState
 * exits the top and then resumes the state below, or sets quit when none is left. After every Exit
 * the code checks that the exited state is still on top, because Exit may itself change states.
 */
#include "game/screens/GameStateManager.h"

GameState* GameState::FindState(const std::string& name)
{
    return mListener != nullptr ? mListener->FindState(name) : nullptr;
}

GameStateManager::~GameStateManager()
{
    // Quit is set before the exits, so a change asked for from inside any Exit is refused and the
    // loop can empty the stack.
    mQuit = true;
    while (!mStack.empty()) {
        GameState* state = mStack.back();
        state->Exit();
        // When Exit has already popped the state, popping again would remove the state below it.
        if (!mStack.empty() && mStack.back() == state)
            mStack.pop_back();
    }
    for (auto it = mRegistry.rbegin(); it != mRegistry.rend(); ++it)
        delete it->second;
    mRegistry.clear();
}

void GameStateManager::RegisterState(const std::string& name, GameState* state)
{
    mRegistry.emplace_back(name, state);
}

GameState* GameStateManager::FindState(const std::string& name)
{
    for (auto& entry : mRegistry)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

bool GameStateManager::ChangeState(GameState* state)
{
    if (state == nullptr || mQuit)
        return false;
    if (!mStack.empty()) {
        GameState* current = mStack.back();
        current->Exit();
        // The exit may itself have changed the state (a pending callback); pop only the
        // state that was left.
        if (!mStack.empty() && mStack.back() == current)
            mStack.pop_back();
    }
    mStack.push_back(state);
    state->Enter();
    return true;
}

bool GameStateManager::PushState(GameState* state)
{
    if (state == nullptr || mQuit)
        return false;
    // When the top refuses (the default Suspend gives false), the stack stays as it was and the
    // new state is never entered.
    if (!mStack.empty() && !mStack.back()->Suspend())
        return false;
    mStack.push_back(state);
    state->Enter();
    return true;
}

void GameStateManager::PopState()
{
    if (!mStack.empty()) {
        GameState* current = mStack.back();
        current->Exit();
        if (!mStack.empty() && mStack.back() == current)
            mStack.pop_back();
    }
    if (mStack.empty())
        SetQuit();
    else
        mStack.back()->Resume();
}
