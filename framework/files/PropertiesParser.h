#pragma once

#include "framework/files/Buffer.h"
#include "framework/files/StringFunctions.h"

#include <string>
#include <vector>

namespace Zorva {

class XMLParser;
class XMLElement;

// What receives the values of a properties file (the application's property maps).
class PropertySink {
public:
    virtual ~PropertySink() = default;
    // Each setter replaces an existing value of the id.
    virtual void SetString(const std::string& id, const WideString& value) = 0;
    virtual void SetBoolean(const std::string& id, bool value) = 0;
    virtual void SetInteger(const std::string& id, int value) = 0;
    virtual void SetDouble(const std::string& id, double value) = 0;
    // Inserts the list only when the id has none yet: the first list of an id stays.
    virtual void AddStringList(const std::string& id, const std::vector<std::string>& value) = 0;
};

// Reads a properties file: "Properties" elements holding "String", "StringArray",
// "Boolean", "Integer" and "Double" elements, each with an "id" attribute.
// Values set before an error stay set; the first error is kept, with its line.
class PropertiesParser {
public:
    explicit PropertiesParser(PropertySink* sink) : mSink(sink) {}
    virtual ~PropertiesParser() = default;
    PropertiesParser(const PropertiesParser&) = delete;
    PropertiesParser& operator=(const PropertiesParser&) = delete;

    // Parses the buffer's bytes; true when no error was recorded.
    bool ParseBuffer(const Buffer& buffer);
    std::string GetErrorText() const { return mErrorText; }

private:
    enum ChildResult { CHILD_START, CHILD_END, CHILD_FAILED };

    // Reads up to the next child start tag of the open element, or its end tag.
    ChildResult NextChild(XMLElement& element);
    bool ParseProperties();
    bool ReadText(std::string& text);
    bool ReadStringArray(std::vector<std::string>& list);
    bool InputEnded();
    bool Fail(const std::string& message);

    PropertySink* mSink;
    XMLParser* mXMLParser = nullptr; // during ParseBuffer only
    std::string mErrorText;
    bool mHasFailed = false;
};

} // namespace Zorva
