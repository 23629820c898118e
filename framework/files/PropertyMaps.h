#pragma once

#include "framework/files/PropertiesParser.h"

#include <map>
#include <string>
#include <vector>

namespace Zorva {

// The typed property maps by id (exact, case-sensitive ids): localised texts, booleans,
// integers, doubles and string lists. Later files replace earlier values id by id; a
// string list, once set, stays.
struct PropertyMaps : public PropertySink {
    std::map<std::string, WideString> stringProperties;
    std::map<std::string, bool> boolProperties;
    std::map<std::string, int> intProperties;
    std::map<std::string, double> doubleProperties;
    std::map<std::string, std::vector<std::string>> stringListProperties;

    void SetString(const std::string& id, const WideString& value) override { stringProperties[id] = value; }
    void SetBoolean(const std::string& id, bool value) override { boolProperties[id] = value; }
    void SetInteger(const std::string& id, int value) override { intProperties[id] = value; }
    void SetDouble(const std::string& id, double value) override { doubleProperties[id] = value; }
    void AddStringList(const std::string& id, const std::vector<std::string>& value) override
    {
        stringListProperties.emplace(id, value);
    }
};

} // namespace Zorva
