#pragma once

#include "framework/files/PropertiesParser.h"
#include "framework/files/StringFunctions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zorva {

class Buffer;

// The typed property maps by string id (exact, case-sensitive comparison): texts,
// booleans, integers, doubles and string lists, filled from properties files and read
// through getters with a default.
class AppProperties : public PropertySink {
public:
    std::map<std::string, WideString> mStringProperties;
    std::map<std::string, bool> mBoolProperties;
    std::map<std::string, int32_t> mIntProperties;
    std::map<std::string, double> mDoubleProperties;
    std::map<std::string, std::vector<std::string>> mStringListProperties;

    bool GetBoolean(const std::string& id, bool defaultValue) const;
    int GetInteger(const std::string& id, int defaultValue) const;
    double GetDouble(const std::string& id, double defaultValue) const;
    // The text in code page 1252.
    std::string GetString(const std::string& id, const std::string& defaultValue) const;

    void SetString(const std::string& id, const WideString& value) override;
    void SetBoolean(const std::string& id, bool value) override;
    void SetInteger(const std::string& id, int value) override;
    void SetDouble(const std::string& id, double value) override;
    // A list is kept only when its id has none yet.
    void AddStringList(const std::string& id, const std::vector<std::string>& value) override;

    // The whole file (through the archive layer), its size checked before anything is
    // allocated; false when it cannot be opened or read.
    static bool ReadFile(const std::string& path, Buffer& buffer);
};

} // namespace Zorva
