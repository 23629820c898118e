#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

class ProfileSlotButton;
class ProfileSmallSlot;

// The list of the five profile slots: a row per slot (click to choose, or to change the
// current profile), a button beside it (green creates, red deletes) and a swinging arrow
// at the current profile. It cannot be closed while no profile is current. Its result is 0.
class WindowProfiles : public Singleton<WindowProfiles>, public WindowBase {
public:
    static constexpr int kDialogId = 102;
    static constexpr int kCloseId = 0;
    static constexpr int kFirstRowId = 1;
    static constexpr int kFirstButtonId = 6;
    static constexpr int kSlots = 5;

    ProfileSmallSlot* mRows[kSlots]; // children, deleted with the window
    ProfileSlotButton* mButtons[kSlots];
    Zorva::Image* mArrowImage; // not owned
    float mArrowPhase = 0.0f;

    WindowProfiles();
    // Also deletes the new-profile, confirm and message windows that still exist.
    ~WindowProfiles() override;

    // Fills the rows and buttons from the slot files, without writing any of them.
    void Refresh();
    // Closes when a profile is current; otherwise says one has to be created first.
    void TryClose();
    // Creates a profile in an empty slot, chooses a filled one, or changes the current one.
    void EditSlot(int slot);
    void ShowSelf();
    // Where the arrow is drawn for the current slot (false without one).
    bool GetArrowPosition(float& x, float& y) const;

    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;

private:
    void SetRow(int slot, const std::string& name, int playType, bool filled);
    void DeleteFlow(int slot);
    // Asks for a name and play type; 1 when accepted. The list is hidden meanwhile and
    // fades back in afterwards.
    int AskProfile(const std::string& captionKey, const std::string& name, int playType, bool setType,
                   std::string& outName, int& outType);
    void CreateFlow(int slot);
    void ChangeFlow(int slot);
};
