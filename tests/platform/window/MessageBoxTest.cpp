/*
 * Tests the message box in three situations. With no usable display, it answers with the default
 * button and prints the box to standard error as caption, a colon and the text. With the dummy
 * video driver already running, it also counts as having no display. With a handler installed, the
 * handler's answer is returned and nothing is printed. A Yes/No box prints its answer in brackets,
 * while an Ok box prints none, and the text's "\r\n" is printed as "\n".
 */
#include "platform/window/MessageBox.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"

#include <SDL.h>
#include <gtest/gtest.h>

using Platform::MessageBoxButtons;
using Platform::MessageBoxIcon;
using Platform::MessageBoxRequest;
using Platform::MessageBoxResult;

namespace {

MessageBoxRequest Question()
{
    // The "\r\n" in the text checks that the printed copy turns it into a plain "\n".
    return {"Hardware Acceleration Confirmation", "Keep it on?\r\nSay so.", MessageBoxButtons::YesNo,
            MessageBoxIcon::Question};
}

MessageBoxRequest Notice() { return {"Mode Switch", "3D-Mode: ON", MessageBoxButtons::Ok, MessageBoxIcon::None}; }

// Shows the box with standard error captured; returns the answer and the printed text.
std::pair<MessageBoxResult, std::string> ShowCaptured(const MessageBoxRequest& request)
{
    testing::internal::CaptureStderr();
    MessageBoxResult answer = Platform::ShowMessageBox(request);
    return {answer, testing::internal::GetCapturedStderr()};
}

} // namespace

// Each way of having no display answers with the default button and prints the box.
TEST(MessageBox, WithoutADisplayTheDefaultAnswerIsGivenAndTheBoxPrinted)
{
    struct Case {
        const char* what;
        const char* driver;  // SDL_VIDEODRIVER, or null for unset
        const char* display; // DISPLAY, or null for unset
    };
    const Case cases[] = {
        {"dummy driver", "dummy", ":0"},
        {"offscreen driver", "offscreen,x11", ":0"},
        {"no display at all", nullptr, nullptr},
        {"a display that cannot be opened", nullptr, ":65000"},
    };
    for (const Case& c : cases) {
        TestSupport::ScopedEnvironment env;
        // Clearing WAYLAND_DISPLAY leaves the driver and DISPLAY variables as the only inputs
        // varied by the cases.
        env.Unset("WAYLAND_DISPLAY");
        if (c.driver != nullptr)
            env.Set("SDL_VIDEODRIVER", c.driver);
        else
            env.Unset("SDL_VIDEODRIVER");
        if (c.display != nullptr)
            env.Set("DISPLAY", c.display);
        else
            env.Unset("DISPLAY");

        auto [answer, printed] = ShowCaptured(Question());
        EXPECT_EQ(answer, MessageBoxResult::Yes) << c.what;
        // Yes is the default of a Yes/No box, so it is both the answer and the bracketed text.
        EXPECT_EQ(printed, "Hardware Acceleration Confirmation: Keep it on?\nSay so. [Yes]\n") << c.what;
        auto [ok, notice] = ShowCaptured(Notice());
        EXPECT_EQ(ok, MessageBoxResult::Ok) << c.what;
        EXPECT_EQ(notice, "Mode Switch: 3D-Mode: ON\n") << c.what;
    }
}

TEST(MessageBox, TheRunningDummyVideoDriverCountsAsNoDisplay)
{
    TestSupport::ScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", "dummy");
    // Video is started with the dummy driver before the environment is switched to a real driver
    // and display. The box is still printed, so the running driver decides, not the variables.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    env.Set("SDL_VIDEODRIVER", "x11");
    env.Set("DISPLAY", ":0");
    auto [answer, printed] = ShowCaptured(Notice());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(answer, MessageBoxResult::Ok);
    EXPECT_EQ(printed, "Mode Switch: 3D-Mode: ON\n");
}

TEST(MessageBox, AnInstalledHandlerAnswersInsteadOfABox)
{
    MessageBoxRequest seen;
    // The handler receives the request unchanged and its answer is returned in place of any box.
    auto handler = TestSupport::ScopedSetting::Swap(Platform::SetMessageBoxHandler,
                                                    [&](const MessageBoxRequest& request) {
        seen = request;
        return MessageBoxResult::No;
    });
    auto [answer, printed] = ShowCaptured(Question());
    EXPECT_EQ(answer, MessageBoxResult::No);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(seen.caption, "Hardware Acceleration Confirmation");
    EXPECT_EQ(seen.buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(seen.icon, MessageBoxIcon::Question);
}
