#pragma once

#include "framework/widgets/EditWidget.h"

// The framework edit field on the profile slot picture: it types in capitals, holds at
// most 25 characters, uses the profile font and colours, and keeps the mouse cursor as it
// is.
class EditCustom : public Zorva::EditWidget {
public:
    static constexpr int kMaxChars = 25;
    static constexpr int kTextShift = 8; // the field is drawn this far right of the picture's edge

    Zorva::Image* mBackgroundImage; // not owned

    EditCustom(int id, Zorva::EditListener* listener);
    ~EditCustom() override;

    void Draw(Zorva::Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    // Esc goes on to the window the field is in.
    void KeyDown(int key) override;
    // Lower-case ASCII letters become capitals; everything else passes as it is.
    void HandleKey(int key, char character) override;
};
