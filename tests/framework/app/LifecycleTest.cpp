#include "tests/framework/app/TestApp.h"

#include "framework/resources/ResourceManager.h"
#include "platform/system/SingleInstance.h"
#include "platform/window/MessageBox.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

using namespace AppTest;
using namespace Zorva;

namespace {

std::string UniqueName(const char* what)
{
    return std::string("ZorvaLifecycle") + what + std::to_string(::getpid());
}

void StartWithBadSwitch()
{
    TestApp app;
    const char* argv[] = {"program", "-bogus"};
    app.SetArguments(2, argv);
    app.ParseCommandLine();
}

void StartWithoutManifest()
{
    TestApp app;
    app.LoadResourceManifest(); // no "properties\resources.xml" here
}

void StartSecondCopy(const std::string& name)
{
    TestApp second;
    second.mProductName = name;
    second.mCommandLineParsed = true;
    second.Initialize();
    std::exit(3); // not reached: the hand-over ends the process
}

} // namespace

TEST(LifecycleTest, GlobalPointersLiveWithTheObject)
{
    {
        TestApp app;
        EXPECT_EQ(gZorvaApp, &app);
        EXPECT_EQ(gCrashApp, &app);
        EXPECT_EQ(GetImageHost(), &app);
    }
    EXPECT_EQ(gZorvaApp, nullptr);
    EXPECT_EQ(gCrashApp, nullptr);
    EXPECT_NE(GetImageHost(), nullptr); // the process-wide default again
}

// The loading thread may still use the resource manager when the application is
// destroyed: the destructor waits for it first (the sanitizer sees any late use).
TEST(LifecycleTest, DestructorWaitsForTheLoadingThread)
{
    std::atomic<int> uses{0};
    struct SlowLoader : TestApp {
        std::atomic<int>* uses = nullptr;
        std::atomic<bool> started{false};
        void LoadResources() override
        {
            std::atomic<int>* counter = uses;
            started = true;
            while (!mShutdown)
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
                if (mResourceManager->GetErrorText().empty())
                    ++*counter;
        }
    };
    {
        SlowLoader app;
        app.uses = &uses;
        app.StartLoadingThread();
        while (!app.started)
            std::this_thread::yield();
    }
    EXPECT_EQ(uses, 2000);
}

TEST(LifecycleTest, CommandLineTokens)
{
    struct TokenApp : TestApp {
        std::vector<std::pair<std::string, std::string>> seen;
        void HandleCommandLineArgument(const std::string& name, const std::string& value) override
        {
            seen.push_back({name, value});
        }
    };
    TokenApp app;
    app.ParseCommandLineTokens("-recnum=3 -demofile=\"C:\\my demos\\a.dmo\" a=b=c");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"-recnum", "3"}, {"-demofile", "C:\\my demos\\a.dmo"}, {"a", "bc"}};
    EXPECT_EQ(app.seen, expected);

    // A token without a name keeps the value state on: what follows is all value, and
    // no switch is handed on.
    TokenApp nameless;
    nameless.ParseCommandLineTokens("=x -play");
    EXPECT_TRUE(nameless.seen.empty());

    TokenApp fromArguments;
    const char* argv[] = {"program", "-one", "-two=with blank", ""};
    fromArguments.SetArguments(4, argv);
    fromArguments.ParseCommandLine();
    EXPECT_TRUE(fromArguments.mCommandLineParsed);
    const std::vector<std::pair<std::string, std::string>> args = {{"-one", ""}, {"-two", "with blank"}};
    EXPECT_EQ(fromArguments.seen, args);
}

TEST(LifecycleTest, FrameworkSwitches)
{
    TestApp app;
    app.ParseCommandLineTokens("-changedir=/tmp/somewhere -screensaver");
    EXPECT_EQ(app.mWorkingFolder, "/tmp/somewhere");
    EXPECT_TRUE(app.mScreenSaverMode);
}

using LifecycleDeathTest = ::testing::Test;

// A fatal start-up error ends the process with a non-zero status.
TEST(LifecycleDeathTest, FatalStartUpErrorsExitNonZero)
{
    EXPECT_EXIT(StartWithBadSwitch(), ::testing::ExitedWithCode(ZorvaAppBase::kFatalExitStatus),
                "Invalid command line parameter: -bogus");
    EXPECT_EXIT(StartWithoutManifest(), ::testing::ExitedWithCode(ZorvaAppBase::kFatalExitStatus), "FATAL ERROR");
    EXPECT_NE(ZorvaAppBase::kFatalExitStatus, 0);
}

// A second copy tells the running one to come to the front and ends with status 0,
// before it makes any window; the running copy answers by raising its window.
TEST(LifecycleDeathTest, SecondCopyHandsOverAndExitsWithZero)
{
    const std::string name = UniqueName("Copy");
    Platform::SingleInstance first(name);
    ASSERT_TRUE(first.IsFirst());
    EXPECT_EXIT(StartSecondCopy(name), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(first.PollBringToFront());

    // The running copy's side: a notice becomes the registered message, answered at once.
    struct FrontApp : TestApp {
        int raised = 0;
        intptr_t BringToFront(uintptr_t wParam, intptr_t lParam) override
        {
            ++raised;
            return TestApp::BringToFront(wParam, lParam);
        }
    };
    const std::string otherName = UniqueName("Front");
    FrontApp app;
    app.mNotifyMessage = Platform::WM_REGISTERED_FIRST;
    app.mInstanceLock = std::make_unique<Platform::SingleInstance>(otherName);
    ASSERT_TRUE(app.mInstanceLock->IsFirst());
    Platform::SingleInstance later(otherName);
    EXPECT_FALSE(later.IsFirst());
    EXPECT_TRUE(later.NotifyFirst());
    app.PumpWindowMessages();
    EXPECT_EQ(app.raised, 1);
    EXPECT_TRUE(app.mDeferredMessages.empty());
}

TEST(LifecycleTest, MessageBoxesBracketThePopup)
{
    std::vector<Platform::MessageBoxRequest> requests;
    auto handler = TestSupport::ScopedSetting::Swap(Platform::SetMessageBoxHandler,
                                                    [&](const Platform::MessageBoxRequest& request) {
        requests.push_back(request);
        return request.buttons == Platform::MessageBoxButtons::YesNo ? Platform::MessageBoxResult::No
                                                                     : Platform::MessageBoxResult::Ok;
    });
    FakeClockScope time;
    TestApp app;
    app.mPendingTime = 150.0;
    app.mCtrlDown = true;
    app.mWidgetManager->mKeyDown[65] = true;
    EXPECT_EQ(app.ShowMessageBox("Caf\xE9?", "Question", Platform::MB_YESNO | Platform::MB_ICONQUESTION),
              Platform::IDNO);
    EXPECT_EQ(app.ShowMessageBox("Done", "Note", Platform::MB_OK), Platform::IDOK);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, "Caf\xC3\xA9?"); // shown as UTF-8
    EXPECT_EQ(requests[0].icon, Platform::MessageBoxIcon::Question);
    // The time in the box is not owed to the update clock, and held keys are forgotten.
    EXPECT_EQ(app.mPendingTime, 0.0);
    EXPECT_FALSE(app.mCtrlDown);
    EXPECT_FALSE(app.mWidgetManager->mKeyDown[65]);

    app.ShowFatalError("Broken");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].caption, "FATAL ERROR");
    EXPECT_EQ(requests[2].icon, Platform::MessageBoxIcon::Error);
    app.Shutdown();
    app.ShowFatalError("After the end"); // no boxes once shut down
    EXPECT_EQ(requests.size(), 3u);
}

TEST(LifecycleTest, DialogButtonsReachTheApplicationById)
{
    struct ButtonApp : TestApp {
        std::vector<int> pressed, released;
        void OnButtonPress(int id) override { pressed.push_back(id); }
        void OnButtonRelease(int id) override { released.push_back(id); }
    };
    ButtonApp app;
    app.OnDialogButtonPress(7, 1000);
    app.OnDialogButtonPress(7, 1001);
    app.OnDialogButtonPress(7, 5);
    app.OnDialogButtonRelease(7, 1001);
    EXPECT_EQ(app.pressed, (std::vector<int>{2007, 3007}));
    EXPECT_EQ(app.released, std::vector<int>{3007});
}
