#include "framework/app/AppRegistry.h"

#include "platform/files/RegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zorva;

// The key and names belong to the application and may be set after the registry is made:
// every access reads them as they are then.
TEST(AppRegistryTest, KeyIsReadAtEveryAccess)
{
    TestSupport::TempDir folder;
    std::string key, company = "Talvenor Studio", product = "Quenmoor";
    AppRegistry registry(key, company, product);
    registry.SetSettingsFile(folder.File("registry.dat"));
    EXPECT_FALSE(registry.WriteInteger("Volume", 5)); // no key yet: no registry access

    key = "Talvenor Studio\\Quenmoor";
    EXPECT_TRUE(registry.WriteInteger("Volume", 5));
    EXPECT_TRUE(registry.WriteString("Profiles\\Current", "Ann"));
    Platform::RegistryStore store(folder.File("registry.dat"));
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\Quenmoor", "Volume"), 5u);
    ASSERT_TRUE(store.Read("SOFTWARE\\Talvenor Studio\\Quenmoor\\Profiles", "Current").has_value());

    key = "Other";
    int value = 0;
    EXPECT_FALSE(registry.ReadInteger("Volume", value));
}

// A buffer too small for the value gets the size needed and no bytes; a null buffer asks
// for the size only.
TEST(AppRegistryTest, ReadReportsTheSizeNeeded)
{
    TestSupport::TempDir folder;
    const std::string key = "K", company, product;
    AppRegistry registry(key, company, product);
    registry.SetSettingsFile(folder.File("registry.dat"));
    ASSERT_TRUE(registry.WriteString("Name", "abcdef"));

    uint8_t small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    uint32_t type = 0, size = sizeof small;
    EXPECT_FALSE(registry.Read("Name", type, small, size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(small[0], 0xEE);

    size = 0;
    EXPECT_TRUE(registry.Read("Name", type, nullptr, size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);

    uint8_t big[16] = {};
    size = sizeof big;
    EXPECT_TRUE(registry.Read("Name", type, big, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(big)), "abcdef");

    registry.EraseValue("Name");
    EXPECT_FALSE(registry.Read("Name", type, nullptr, size));
}
