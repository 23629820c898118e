#pragma once

#include <string>

namespace Zorva {

class DialogListener;

// Cursor kinds of WidgetHost::SetCursor (the application's cursor set).
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;
constexpr int kDragCursor = 2;
constexpr int kTextCursor = 3;
// No system cursor: the game draws its own.
constexpr int kNoCursor = 11;

// What widgets need of the application object: the mouse cursor, the clipboard, whether
// drawing goes through the 3D device, which characters text fields take, and for dialogs
// the default listener, a step of the main loop and the registry of open dialogs. The
// application implements it and installs itself with SetWidgetHost.
class WidgetHost {
public:
    WidgetHost() = default;
    WidgetHost(const WidgetHost&) = delete;
    WidgetHost& operator=(const WidgetHost&) = delete;
    virtual ~WidgetHost() = default;

    // A cursor kind of the application's cursor set (0 arrow, 1 hand, ...).
    virtual void SetCursor(int kind) = 0;
    // Clipboard text in code page 1252.
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    virtual bool Is3DAccelerated() = 0;
    // Text fields take characters above 127.
    virtual bool AllowsExtendedChars() = 0;
    // Listens to the buttons of dialogs made without a listener of their own.
    virtual DialogListener* GetDialogListener() = 0;
    // One step of the main loop; false when loops run from inside it are to end.
    virtual bool StepStateMachine(bool* updated) = 0;
    // Removes and deletes the registered dialog of the id; false when there is none.
    virtual bool KillDialogById(int id) = 0;
};

// The running application's widget host; null outside the application's lifetime.
WidgetHost* GetWidgetHost();
// Installed by the application object at construction, cleared (null) at its end.
void SetWidgetHost(WidgetHost* host);

} // namespace Zorva
