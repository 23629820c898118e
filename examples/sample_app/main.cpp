// The framework's application in its simplest form: an 800x600 window with a rectangle
// moving on the fixed update tick. Alt+Enter switches between window and full screen;
// closing the window ends the program and stores its settings.
//
// Switches: -updates=N ends after N update ticks; -idle keeps the rectangle still, so
// nothing is redrawn.
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace {

using namespace Zorva;

class MovingBox : public Widget {
public:
    explicit MovingBox(ZorvaAppBase* app) : mApp(app) {}

    bool mMoving = true;

    void Update() override
    {
        Widget::Update();
        if (!mMoving)
            return;
        // 2 pixels a tick, back and forth across the screen.
        mPosition = (mPosition + 2) % (2 * (mWidth - kBoxSize));
        MarkDirty();
    }

    void Draw(Graphics*) override
    {
        DDInterface* display = mApp->mDisplay;
        if (display == nullptr)
            return;
        uint32_t* bits = display->GetScreenBits();
        const int width = display->mWidth;
        const int height = display->mHeight;
        std::fill(bits, bits + size_t(width) * height, 0xFF14285Au);
        const int span = mWidth - kBoxSize;
        const int x = mPosition < span ? mPosition : 2 * span - mPosition;
        const int y = (height - kBoxSize) / 2;
        for (int row = y; row < y + kBoxSize && row < height; ++row)
            std::fill(bits + size_t(row) * width + x, bits + size_t(row) * width + std::min(x + kBoxSize, width),
                      0xFFE6B428u);
    }

private:
    static constexpr int kBoxSize = 100;
    ZorvaAppBase* mApp;
    int mPosition = 0;
};

class SampleApp : public ZorvaAppBase {
public:
    SampleApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Sample";
        mTitle = "Quenmoor Sample";
        mRegistryKey = "Talvenor Studio\\Quenmoor Sample";
        mWidth = 800;
        mHeight = 600;
    }

    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        int count = 0;
        if (name == "-updates" && StringToInt(value, count) && count > 0)
            mUpdateLimit = count;
        else if (name == "-idle")
            mIdle = true;
        else
            ZorvaAppBase::HandleCommandLineArgument(name, value);
    }

    void OnInitDone() override
    {
        mBox = new MovingBox(this);
        mBox->Resize(0, 0, mWidth, mHeight);
        mBox->mMoving = !mIdle;
        mWidgetManager->AddWidget(mBox);
    }

    void TickUpdate() override
    {
        ZorvaAppBase::TickUpdate();
        if (mUpdateLimit > 0 && mUpdateCount >= mUpdateLimit)
            Shutdown();
    }

    ~SampleApp() override
    {
        if (mBox != nullptr) {
            mWidgetManager->RemoveWidget(mBox);
            delete mBox;
        }
    }

private:
    MovingBox* mBox = nullptr;
    int mUpdateLimit = 0;
    bool mIdle = false;
};

} // namespace

int main(int argc, char** argv)
{
    SampleApp app;
    app.SetArguments(argc, argv);
    app.Initialize();
    app.Run();
    return 0;
}
