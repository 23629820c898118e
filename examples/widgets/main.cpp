// The framework's controls in an 800x600 window: a push button that opens a modal
// yes/no dialog, a check box, a slider, an edit field, and a line that tells what the
// controls reported.
//
// Switches: -click=N presses the mouse on the dialog's YES button N update ticks after
// the start (the dialog opens 50 ticks after the start in that case) and releases it 100
// ticks later, so the dialog can be seen answering a click without a mouse; -updates=N
// ends after N update ticks.
#include "examples/common/ExampleApp.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetManager.h"

#include <memory>
#include <vector>

namespace {

using namespace Zorva;

// These ids come back to the listener callbacks. kQuestionDialog belongs to a separate space, the
// dialog ids. Its buttons report as 2001 and 3001, so sharing the value 1 with kOpenButton does
// not collide.
constexpr int kOpenButton = 1;
constexpr int kSoundBox = 2;
constexpr int kVolumeSlider = 3;
constexpr int kNameField = 4;
constexpr int kQuestionDialog = 1;

// A picture made of rectangles: a border of one colour around a fill of another.
std::unique_ptr<MemoryImage> MakeBox(int width, int height, uint32_t border, uint32_t fill)
{
    // Holds one 32-bit pixel per point, stored row by row. The size_t cast makes the product
    // width*height in size_t rather than int.
    std::vector<uint32_t> pixels(size_t(width) * height);
    // A pixel on the outermost row or column takes the border colour. For the 30x8 track, the
    // border covers x 0 and 29 and y 0 and 7, and the fill covers the 28x6 inside.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? border : fill;
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// The backdrop: a title, the captions of the controls and the last thing reported.
class Backdrop : public Widget {
public:
    std::string mStatus = "Nothing reported yet.";

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(28, 44, 74));
        g->FillRect(0, 0, mWidth, mHeight);
        // Both fonts are made together on the first draw and kept for the backdrop's life, so
        // checking mFont alone is enough.
        if (mFont == nullptr) {
            mTitleFont = std::make_unique<SysFont>(gZorvaApp, "Arial", 20, 0, true);
            mFont = std::make_unique<SysFont>(gZorvaApp, "Arial", 12, 0);
        }
        g->SetFont(mTitleFont.get());
        g->SetColor(Color(255, 220, 120));
        g->DrawString("Quenmoor widgets", 60, 70);
        g->SetFont(mFont.get());
        g->SetColor(Color(230, 230, 230));
        g->DrawString("Sound on", 92, 205);
        g->DrawString("Volume", 60, 245);
        g->DrawString("Player name", 60, 315);
        g->SetColor(Color(140, 230, 140));
        // SetStatus changes this text and marks the backdrop dirty, so the new line shows on the
        // next draw.
        g->DrawString(mStatus, 60, 420);
    }

private:
    std::unique_ptr<Font> mTitleFont;
    std::unique_ptr<Font> mFont;
};

class WidgetsApp : public ExampleSupport::ExampleApp, public CheckboxListener, public SliderListener, public EditListener {
public:
    WidgetsApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Widgets";
        mTitle = "Quenmoor Widgets";
        mRegistryKey = "Talvenor Studio\\Quenmoor Widgets";
        // OnInitDone sizes the backdrop from these figures.
        mWidth = 800;
        mHeight = 600;
    }

    // The manager holds raw pointers to widgets that these unique_ptrs own, so each one is taken
    // out of the manager before the members destroy it. The null check covers an app that ends
    // before OnInitDone made them. The removal order is the reverse of the order in which they
    // were added.
    ~WidgetsApp() override
    {
        for (Widget* widget : {static_cast<Widget*>(mEdit.get()), static_cast<Widget*>(mSlider.get()),
                               static_cast<Widget*>(mCheckbox.get()), static_cast<Widget*>(mButton.get()),
                               static_cast<Widget*>(mBackdrop.get())})
            if (widget != nullptr)
                mWidgetManager->RemoveWidget(widget);
    }

    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        int number = 0;
        // Only a positive number is taken. Anything else, such as -click=0 or -click=abc, goes on
        // to ExampleApp's handler.
        if (name == "-click" && StringToInt(value, number) && number > 0)
            mClickTick = number;
        else
            ExampleApp::HandleCommandLineArgument(name, value);
    }

    void OnInitDone() override
    {
        mBackdrop = std::make_unique<Backdrop>();
        mBackdrop->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mBackdrop.get());

        mButton = std::make_unique<ButtonWidget>(kOpenButton, this);
        mButton->mLabel = "Open the dialog";
        mButton->Resize(60, 120, 180, 34);
        mWidgetManager->AddWidget(mButton.get());

        // A check box made without images.
        mCheckbox = std::make_unique<Checkbox>(nullptr, nullptr, kSoundBox, this);
        mCheckbox->Resize(60, 190, 20, 20);
        mCheckbox->SetChecked(true, false);
        mWidgetManager->AddWidget(mCheckbox.get());

        // The slider receives raw pointers to these images. They are members declared before
        // mSlider, so they are destroyed after it.
        mTrack = MakeBox(30, 8, 0xFF101820, 0xFF8090A0);
        mThumb = MakeBox(16, 24, 0xFF202020, 0xFFE0B040);
        mSlider = std::make_unique<Slider>(mTrack.get(), mThumb.get(), kVolumeSlider, this);
        mSlider->Resize(60, 255, 300, 24);
        mSlider->SetValue(0.4);
        mWidgetManager->AddWidget(mSlider.get());

        mEdit = std::make_unique<EditWidget>(kNameField, this);
        mEdit->Resize(60, 325, 260, 26);
        mEdit->mMaxChars = 25;
        mEdit->SetText("Player One");
        mWidgetManager->AddWidget(mEdit.get());
        // Typing goes to the name field from the start.
        mWidgetManager->SetFocus(mEdit.get());
    }

    void TickUpdate() override
    {
        ExampleApp::TickUpdate();
        // mClickTick stays 0 unless -click was given, so normal runs skip the script.
        if (mClickTick > 0)
            PlayScriptedClick();
    }

    void OnButtonRelease(int id) override
    {
        if (id == kOpenButton) {
            ShowQuestion();
        } else if (id == kQuestionDialog + 2000 || id == kQuestionDialog + 3000) {
            const bool yes = id == kQuestionDialog + 2000;
            SetStatus(FormatString("The dialog answered %s (button %d).", yes ? "YES" : "NO", id));
            // The dialog is closed once either answer arrives.
            KillDialogById(kQuestionDialog);
        }
    }

    void OnCheckboxChanged(int, bool checked) override
    {
        SetStatus(checked ? "Sound switched on." : "Sound switched off.");
    }
    void OnSliderChanged(int, double value) override
    {
        // The value is rounded to a whole percent. The starting 0.4 gives 40.5, which truncates to
        // 40.
        SetStatus(FormatString("Volume %d%%.", int(value * 100 + 0.5)));
    }
    void OnEditText(int, const std::string& text) override { SetStatus("Name entered: " + text); }

private:
    void ShowQuestion()
    {
        // The dialog is opened under kQuestionDialog, the id its buttons' release ids are built
        // from.
        ShowDialog(kQuestionDialog, true, "A question", "Do the controls of this window work as they should?",
                   "", 1);
        SetStatus("The dialog is waiting for an answer.");
    }

    void SetStatus(const std::string& text)
    {
        mBackdrop->mStatus = text;
        mBackdrop->MarkDirty();
    }

    // Opens the dialog, then presses and releases the mouse on its YES button as a
    // person would, through the widget manager's input.
    void PlayScriptedClick()
    {
        // The dialog opens at tick 50 whatever the click tick is. With a click tick below 50 there
        // is no dialog yet at that moment (unless one was opened by hand), so the press is
        // skipped.
        if (mUpdateCount == 50)
            ShowQuestion();
        // The dialog is looked up on every tick, so the target follows it and nothing happens
        // while it is closed.
        Dialog* dialog = GetDialog(kQuestionDialog);
        if (dialog == nullptr || dialog->mYesButton == nullptr)
            return;
        // The target is the absolute centre of YES: the dialog's position, plus the button's
        // offset, plus half the button's size. A dialog at 250,200 with the button at 20,80 sized
        // 100x30 gives 320,295.
        const int x = dialog->mX + dialog->mYesButton->mX + dialog->mYesButton->mWidth / 2;
        const int y = dialog->mY + dialog->mYesButton->mY + dialog->mYesButton->mHeight / 2;
        if (mUpdateCount == mClickTick) {
            // The move comes first, so the manager sees the pointer over the button before the
            // press, as with a real mouse.
            mWidgetManager->MouseMove(x, y);
            mWidgetManager->MouseDown(x, y, 1);
        } else if (mUpdateCount == mClickTick + 100) {
            mWidgetManager->MouseMove(x, y);
            mWidgetManager->MouseUp(x, y, 1);
        }
    }

    std::unique_ptr<Backdrop> mBackdrop;
    std::unique_ptr<ButtonWidget> mButton;
    std::unique_ptr<Checkbox> mCheckbox;
    std::unique_ptr<MemoryImage> mTrack;
    std::unique_ptr<MemoryImage> mThumb;
    std::unique_ptr<Slider> mSlider;
    std::unique_ptr<EditWidget> mEdit;
    // 0 means no scripted click.
    int mClickTick = 0;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<WidgetsApp>(argc, argv);
}
