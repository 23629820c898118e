#include "framework/app/AppRegistry.h"

#include "platform/files/Folders.h"
#include "platform/files/RegistryStore.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Zorva;

namespace {

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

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

// The key alone decides whether values are kept: a company name that cannot be a folder
// level (empty, "..", "../x", "a/b") puts the settings file in the default config folder,
// with the key's section inside, and nothing is made anywhere else.
TEST(AppRegistryTest, CompanyNamesThatCannotBeFoldersKeepTheValues)
{
    for (const char* bad : {"", "..", "../x", "a/b", "/x"}) {
        SCOPED_TRACE(bad);
        TestSupport::TempDir temp;
        TestSupport::ScopedEnvironment env;
        env.Set("XDG_CONFIG_HOME", temp.File("config"));
        const std::string key = "Talvenor Studio\\Quenmoor Sample", company = bad, product = "Quenmoor Sample";
        {
            AppRegistry registry(key, company, product);
            EXPECT_TRUE(registry.WriteInteger("Volume", 7));
            EXPECT_TRUE(registry.WriteString("Profiles\\Current", "Ann"));
        }
        AppRegistry again(key, company, product);
        int value = 0;
        EXPECT_TRUE(again.ReadInteger("Volume", value));
        EXPECT_EQ(value, 7);

        Platform::RegistryStore store(temp.File("config/Talvenor Studio/Quenmoor/registry.dat"));
        EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\Quenmoor Sample", "Volume"), 7u);
        EXPECT_EQ(store.ReadString("SOFTWARE\\Talvenor Studio\\Quenmoor Sample\\Profiles", "Current"), "Ann");
        EXPECT_EQ(NamesIn(temp.Path()), std::set<std::string>{"config"});
        EXPECT_EQ(NamesIn(temp.File("config")), std::set<std::string>{"Talvenor Studio"});
        EXPECT_EQ(NamesIn(temp.File("config/Talvenor Studio")), std::set<std::string>{"Quenmoor"});
    }
}

// Ordinary names keep the settings file where it has always been: "registry.dat" in the
// config folder of company and product. Names set after a first access take the store to
// their file.
TEST(AppRegistryTest, OrdinaryNamesKeepTheirSettingsFile)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", temp.File("config"));
    const std::string key = "Talvenor Studio\\Quenmoor Sample";
    const std::string section = "SOFTWARE\\" + key;
    ASSERT_TRUE(Platform::MakeFolders(temp.File("config/Talvenor Studio/Quenmoor Sample")));
    Platform::RegistryStore existing(temp.File("config/Talvenor Studio/Quenmoor Sample/registry.dat"));
    ASSERT_TRUE(existing.WriteInteger(section, "Volume", 42));

    std::string company, product = "Quenmoor Sample";
    AppRegistry registry(key, company, product);
    int value = 0;
    EXPECT_TRUE(registry.WriteInteger("Early", 1)); // no company yet: the default file
    EXPECT_FALSE(registry.ReadInteger("Volume", value));

    company = "Talvenor Studio";
    EXPECT_TRUE(registry.ReadInteger("Volume", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(registry.WriteInteger("Muted", 1));
    EXPECT_EQ(existing.ReadInteger(section, "Muted"), 1u);
    EXPECT_FALSE(existing.ReadInteger(section, "Early").has_value());
}
