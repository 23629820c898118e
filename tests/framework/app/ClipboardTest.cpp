/*
 * Checks that the application's copy and paste go through the platform clipboard, here a fake that
 * keeps the text and counts its writes.
 */
#include "framework/app/ZorvaAppBase.h"
#include "platform/window/Clipboard.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

TEST(AppClipboard, CopiesAndPastesThroughThePlatformClipboardExceptDuringReplay)
{
    Platform::FakeClipboard clipboard;
    auto installed = TestSupport::ScopedSetting::Swap(Platform::SetClipboard, &clipboard);
    {
        Zorva::ZorvaAppBase app;
        app.CopyToClipboard("caf\xe9");
        EXPECT_EQ(clipboard.mText, "caf\xe9");
        EXPECT_EQ(app.GetClipboardText(), "caf\xe9");
        // During replay a copy writes nothing, so the count stays at one, and a paste gives an
        // empty string.
        app.mDemoPlaying = true;
        app.CopyToClipboard("other");
        EXPECT_EQ(clipboard.mText, "caf\xe9");
        EXPECT_EQ(clipboard.mWrites, 1);
        EXPECT_EQ(app.GetClipboardText(), "");
    }
}
