#pragma once

#include <cstdint>

namespace Zorva {

class ScreenModes;
class ZorvaAppBase;
struct QueuedMessage;

// Hands the window messages the main loop takes from the application's queue to the
// widgets and the application, one handler per kind of message.
class InputDispatcher {
public:
    InputDispatcher(ZorvaAppBase& app, const ScreenModes& screenModes);

    // The messages the window procedure queues for the main loop instead of answering.
    static bool IsQueuedMessage(uint32_t message);
    // True when the message has a handler here. A queued close has none: it ends the
    // application after its turn.
    static bool HasHandler(uint32_t message);
    // Runs the handler of the message; isMain: it came from the main window.
    void Dispatch(const QueuedMessage& message, bool isMain);

private:
    using Handler = void (InputDispatcher::*)(const QueuedMessage& message, bool isMain);
    struct Entry {
        uint32_t message;
        Handler handler;
    };
    static const Entry* FindEntry(uint32_t message);

    void OnMove(const QueuedMessage& message, bool isMain);
    void OnSize(const QueuedMessage& message, bool isMain);
    void OnSystemChange(const QueuedMessage& message, bool isMain);
    void OnActivateApp(const QueuedMessage& message, bool isMain);
    void OnKeyDown(const QueuedMessage& message, bool isMain);
    void OnKeyUp(const QueuedMessage& message, bool isMain);
    void OnChar(const QueuedMessage& message, bool isMain);
    void OnTimer(const QueuedMessage& message, bool isMain);
    void OnMouse(const QueuedMessage& message, bool isMain);
    void OnMouseWheel(const QueuedMessage& message, bool isMain);

    ZorvaAppBase& mApp;
    const ScreenModes& mScreenModes;
};

} // namespace Zorva
