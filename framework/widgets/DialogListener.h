#pragma once

namespace Zorva {

// How dialogs report their button presses, by dialog id and button id.
class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void OnDialogButtonPress(int dialogId, int buttonId) { (void)dialogId; (void)buttonId; }
    virtual void OnDialogButtonRelease(int dialogId, int buttonId) { (void)dialogId; (void)buttonId; }
};

} // namespace Zorva
