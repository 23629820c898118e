/*
 * Checks the clipboard layer. The SDL clipboard refuses to store text, and reads back as empty,
 * until the video subsystem runs. After that, code page 1252 text and the empty string come back
 * unchanged. A clipboard installed through SetClipboard is what GetClipboard hands out while the
 * swap is in scope, and not afterwards.
 */
#include "platform/window/Clipboard.h"

#include "tests/support/ScopedSetting.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Platform;

TEST(Clipboard, SdlClipboardKeepsCodePage1252Text)
{
    SdlClipboard clipboard;
    // The checks without video only hold while video is down, so if another test left it running
    // the test is skipped rather than failed.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "the video subsystem is in use by another test";
    EXPECT_FALSE(clipboard.SetText("no video"));
    EXPECT_EQ(clipboard.GetText(), "");

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // e acute, the euro sign and a line end survive the trip through UTF-8.
    const std::string text = "caf\xe9 \x80 5\r\nnext";
    EXPECT_TRUE(clipboard.SetText(text));
    EXPECT_EQ(clipboard.GetText(), text);
    EXPECT_TRUE(clipboard.SetText(""));
    EXPECT_EQ(clipboard.GetText(), "");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Clipboard, AnInstalledClipboardReplacesTheSdlOne)
{
    FakeClipboard fake;
    {
        auto installed = TestSupport::ScopedSetting::Swap(SetClipboard, &fake);
        EXPECT_EQ(&GetClipboard(), &fake);
        EXPECT_TRUE(GetClipboard().SetText("abc"));
        EXPECT_EQ(fake.mText, "abc");
        EXPECT_EQ(GetClipboard().GetText(), "abc");
    }
    EXPECT_NE(&GetClipboard(), &fake);
}
