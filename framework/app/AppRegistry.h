#pragma once

#include "framework/files/RegistryTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class RegistryStore;
} // namespace Platform

namespace Zorva {

// The application's registry values: typed reads and writes below "SOFTWARE\<key>" in the
// settings store. A value name may carry a sub-key before its last '\'. Without a key
// nothing is read or written; with one, values are kept whatever the company and product
// names are.
//
// The key and the company and product names are the application's; they are read at every
// access, since a game sets them after the application is made. The key selects the
// section of the settings file. The names place the file: "registry.dat" in the config
// folder of company and product, or, where a name cannot be a folder level (empty, "..",
// holding '/'), in the default config folder (Folders.h); names never become a path.
class AppRegistry {
public:
    AppRegistry(const std::string& registryKey, const std::string& companyName, const std::string& productName);
    ~AppRegistry();
    AppRegistry(const AppRegistry&) = delete;
    AppRegistry& operator=(const AppRegistry&) = delete;

    // The settings file; by default the application's config folder. Tests point it elsewhere.
    void SetSettingsFile(const std::string& path);
    // The store, opened on first use; null when there is no place for it.
    Platform::RegistryStore* GetRegistryStore();
    // Splits a value name into the key path below the application's key and the name.
    bool RegistryLocation(const std::string& valueName, std::string& keyPath, std::string& name) const;
    // The store and the place of a value; null when there is no registry access.
    Platform::RegistryStore* RegistryFor(const std::string& valueName, std::string& keyPath, std::string& name);

    bool Write(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size);
    bool WriteString(const std::string& valueName, const std::string& text);
    bool WriteInteger(const std::string& valueName, int value);
    bool WriteBoolean(const std::string& valueName, bool value);
    // With data null only the size is given; a buffer too small gets the size needed and false.
    bool Read(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size);
    bool ReadInteger(const std::string& valueName, int& value);
    bool ReadBoolean(const std::string& valueName, bool& value);
    void EraseValue(const std::string& valueName);

private:
    const std::string& mRegistryKey;
    const std::string& mCompanyName;
    const std::string& mProductName;
    std::unique_ptr<Platform::RegistryStore> mRegistryStore;
    std::string mSettingsFile;
};

} // namespace Zorva
