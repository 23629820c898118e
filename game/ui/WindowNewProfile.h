#pragma once

#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/EditListener.h"
#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

#include <string>

class CheckboxCustom;
class EditCustom;
class WindowButton;

// Asks for a player name and a way of play (timed or relaxed). The result is 1 when the
// player accepted a name holding something other than spaces, 0 when cancelled; the
// caller reads the name and the play type back.
class WindowNewProfile : public Singleton<WindowNewProfile>,
                         public WindowBase,
                         public Zorva::EditListener,
                         public Zorva::CheckboxListener {
public:
    static constexpr int kDialogId = 103;
    static constexpr int kOkId = 0;
    static constexpr int kCancelId = 1;
    static constexpr int kNameId = 2;
    static constexpr int kTimedId = 3;
    static constexpr int kRelaxedId = 4;
    static constexpr int kPlayTimed = 1;
    static constexpr int kPlayRelaxed = 2;

    WindowButton* mOkButton; // children, deleted with the window
    WindowButton* mCancelButton;
    CheckboxCustom* mTimedBox;
    CheckboxCustom* mRelaxedBox;
    Zorva::Image* mTimedIcon; // not owned
    Zorva::Image* mRelaxedIcon;
    EditCustom* mNameField;

    WindowNewProfile();
    ~WindowNewProfile() override;

    // The name, with the cursor after its end.
    void SetName(const std::string& name);
    std::string GetName() const;
    // 1 checks the timed box; anything else the relaxed one.
    void SetProgressType(int type);
    int GetProgressType() const;
    // Hides or shows the cancel button; the OK button takes its lower place while it is hidden.
    void SetCancelVisible(bool visible);
    // Something other than spaces.
    static bool IsAcceptableName(const std::string& name);

    void Draw(Zorva::Graphics* g) override;
    void GotFocus() override;
    void KeyDown(int key) override;
    void OnShow() override;
    void OnButtonRelease(int id) override;
    void OnEditText(int id, const std::string& text) override;
    bool AcceptChar(int id, char character) override;
    void OnCheckboxChanged(int id, bool checked) override;
};

// Shows the window for the first profile (no cancel button) and answers as the profile
// manager's prompt expects.
int PromptForFirstProfile(std::string& name, int& progressType);
