#include "framework/app/AppRegistry.h"

#include "platform/files/Folders.h"
#include "platform/files/RegistryStore.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace Zorva {

using Platform::RegistryStore;
using Platform::RegistryType;
using Platform::RegistryValue;

AppRegistry::AppRegistry(const std::string& registryKey, const std::string& companyName,
                         const std::string& productName)
    : mRegistryKey(registryKey), mCompanyName(companyName), mProductName(productName)
{
}

AppRegistry::~AppRegistry() = default;

void AppRegistry::SetSettingsFile(const std::string& path)
{
    mSettingsFile = path;
    // Dropping the store makes the next access open the new path.
    mRegistryStore.reset();
}

Platform::RegistryStore* AppRegistry::GetRegistryStore()
{
    std::string path = mSettingsFile;
    if (path.empty()) {
        // The names may change after the first access (a game sets them once made): the
        // file follows them. Names that cannot be folder levels give the default folder.
        const std::string folder = Platform::ConfigFolder(mCompanyName, mProductName);
        // With no folder, every read and write fails.
        if (folder.empty())
            return nullptr;
        path = folder + RegistryStore::kFileName;
    }
    // The store is reused while its path is unchanged and recreated when the path moves.
    if (mRegistryStore == nullptr || mRegistryStore->FilePath() != path)
        mRegistryStore = std::make_unique<RegistryStore>(path);
    return mRegistryStore.get();
}

bool AppRegistry::RegistryLocation(const std::string& valueName, std::string& keyPath, std::string& name) const
{
    // An empty registry key turns every access off.
    if (mRegistryKey.empty())
        return false;
    keyPath = "SOFTWARE\\" + mRegistryKey;
    // The split is at the last backslash. With key "Game", "Audio\Music" gives the path
    // "SOFTWARE\Game\Audio" and the name "Music", while "Volume" gives "SOFTWARE\Game" and
    // "Volume".
    const size_t slash = valueName.rfind('\\');
    if (slash == std::string::npos) {
        name = valueName;
    } else {
        keyPath.append(1, '\\').append(valueName, 0, slash);
        name.assign(valueName, slash + 1, std::string::npos);
    }
    return true;
}

Platform::RegistryStore* AppRegistry::RegistryFor(const std::string& valueName, std::string& keyPath,
                                                  std::string& name)
{
    return RegistryLocation(valueName, keyPath, name) ? GetRegistryStore() : nullptr;
}

bool AppRegistry::Write(const std::string& valueName, uint32_t type, const uint8_t* data, uint32_t size)
{
    std::string keyPath, name;
    RegistryStore* store = RegistryFor(valueName, keyPath, name);
    if (store == nullptr)
        return false;
    // Any type other than DWORD or SZ is stored as binary.
    const RegistryType storedType = type == REG_DWORD ? RegistryType::Integer
                                    : type == REG_SZ  ? RegistryType::String
                                                      : RegistryType::Binary;
    return store->Write(keyPath, name, storedType, data, size);
}

bool AppRegistry::WriteString(const std::string& valueName, const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The closing zero counts in the size, so "abc" is written as 4 bytes.
    bytes.push_back(0);
    return Write(valueName, REG_SZ, bytes.data(), uint32_t(bytes.size()));
}

bool AppRegistry::WriteInteger(const std::string& valueName, int value)
{
    const uint32_t v = uint32_t(value);
    // The low byte comes first: 258 becomes 02 01 00 00, and -1 becomes FF FF FF FF.
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Write(valueName, REG_DWORD, bytes, 4);
}

bool AppRegistry::WriteBoolean(const std::string& valueName, bool value)
{
    return WriteInteger(valueName, value ? 1 : 0);
}

bool AppRegistry::Read(const std::string& valueName, uint32_t& type, uint8_t* data, uint32_t& size)
{
    std::string keyPath, name;
    RegistryStore* store = RegistryFor(valueName, keyPath, name);
    if (store == nullptr)
        return false;
    const std::optional<RegistryValue> value = store->Read(keyPath, name);
    if (!value)
        return false;
    const uint32_t needed = uint32_t(value->data.size());
    // A null data pointer asks only for the size: size is set and true is returned.
    if (data != nullptr) {
        if (needed > size) {
            size = needed; // the caller's buffer is too small
            return false;
        }
        std::copy(value->data.begin(), value->data.end(), data);
    }
    size = needed;
    type = value->type == RegistryType::Integer ? REG_DWORD : value->type == RegistryType::String ? REG_SZ : REG_BINARY;
    return true;
}

bool AppRegistry::ReadInteger(const std::string& valueName, int& value)
{
    uint8_t bytes[4];
    uint32_t type = 0, size = 4;
    // Anything other than a 4-byte DWORD is refused, and value is left unchanged.
    if (!Read(valueName, type, bytes, size) || type != REG_DWORD || size != 4)
        return false;
    value = int(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24));
    return true;
}

bool AppRegistry::ReadBoolean(const std::string& valueName, bool& value)
{
    int stored = 0;
    if (!ReadInteger(valueName, stored))
        return false;
    // Any nonzero integer reads as true.
    value = stored != 0;
    return true;
}

void AppRegistry::EraseValue(const std::string& valueName)
{
    std::string keyPath, name;
    // Nothing happens when there is no registry key or no store.
    if (RegistryStore* store = RegistryFor(valueName, keyPath, name))
        store->Delete(keyPath, name);
}

} // namespace Zorva
