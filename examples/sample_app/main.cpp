// The framework's application in its simplest form: an 800x600 window with a rectangle
// moving on the fixed update tick. Alt+Enter switches between window and full screen;
// closing the window ends the program and stores its settings.
//
// Developer keys (after Ctrl+Alt+D, or from the start with -debugkeys): F3 shows the frame
// rate (Shift+F3 the mouse position), F11 saves a screenshot into "_screenshots" below the
// data folder, F2 starts and stops the profiler, F8 shows the video statistics.
//
// Switches: -updates=N ends after N update ticks; -idle keeps the rectangle still, so
// nothing is redrawn; -debugkeys switches the developer keys on; -showfps shows the frame
// rate from the start.
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

namespace {

using namespace Zorva;

class MovingBox : public Widget {
public:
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

    void Draw(Graphics* g) override
    {
        g->SetColor(20, 40, 90);
        g->FillRect(0, 0, mWidth, mHeight);
        const int span = mWidth - kBoxSize;
        const int x = mPosition < span ? mPosition : 2 * span - mPosition;
        g->SetColor(230, 180, 40);
        g->FillRect(x, (mHeight - kBoxSize) / 2, kBoxSize, kBoxSize);
    }

private:
    static constexpr int kBoxSize = 100;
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
        else if (name == "-debugkeys")
            mDebugKeys = true;
        else if (name == "-showfps")
            mShowFpsAtStart = true;
        else
            ZorvaAppBase::HandleCommandLineArgument(name, value);
    }

    void OnInitDone() override
    {
        mBox = new MovingBox();
        mBox->Resize(0, 0, mWidth, mHeight);
        mBox->mMoving = !mIdle;
        mWidgetManager->AddWidget(mBox);
        if (mShowFpsAtStart)
            SetShowFPS(true);
    }

    bool OnDebugKey(int key) override
    {
        if (key == kScreenshotKey) {
            TakeScreenshot();
            return true;
        }
        return ZorvaAppBase::OnDebugKey(key);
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
    static constexpr int kScreenshotKey = 0x7A; // F11

    MovingBox* mBox = nullptr;
    bool mShowFpsAtStart = false;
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
