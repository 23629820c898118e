/*
 * Tests IsWebAddress on http and https addresses in any letter case, and against schemes with
 * nothing after them, other schemes, option-like text, bare host names and control characters. It
 * checks that XdgUrlLauncher refuses each rejected case, and that SetUrlLauncher swaps the
 * launcher GetUrlLauncher returns.
 */
#include "platform/system/UrlLauncher.h"

#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

using namespace Platform;

// Only web pages are handed to the desktop: nothing that names a file, runs a program or
// smuggles a line break.
TEST(UrlLauncherTest, OnlyWebAddresses)
{
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/path?q=a b", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://", false},
        {"https:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-version", false},
        {"", false},
        {"www.example.org", false},
        {"http://example.org/\nsecond", false},
        {"http://example.org/\x7F", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
        if (!c.web) {
            // A launcher is built for each rejected address, so a refusal does not depend on an
            // earlier call.
            XdgUrlLauncher launcher;
            EXPECT_FALSE(launcher.Open(c.url)) << c.url; // refused before anything runs
        }
    }
}

TEST(UrlLauncherTest, InstalledLauncherIsUsed)
{
    FakeUrlLauncher fake;
    {
        auto launcher = TestSupport::ScopedSetting::Swap(SetUrlLauncher, &fake);
        // While swapped in, the fake records each address it is asked to open.
        EXPECT_TRUE(GetUrlLauncher().Open("http://example.org/"));
        EXPECT_EQ(fake.mOpened, std::vector<std::string>{"http://example.org/"});
    }
    // Once the scope ends, the previous launcher is back.
    EXPECT_NE(&GetUrlLauncher(), &fake);
}
