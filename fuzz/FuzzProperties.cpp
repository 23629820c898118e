// Properties files: strings, string lists, booleans, integers and doubles into a sink.

#include "framework/files/Buffer.h"
#include "framework/files/PropertiesParser.h"

#include <map>

namespace {

// Stores each value by id, with a later value replacing an earlier one, except string lists:
// emplace keeps the first list given for an id.
class FuzzPropertySink : public Zorva::PropertySink {
public:
    void SetString(const std::string& id, const Zorva::WideString& value) override { mStrings[id] = value; }
    // Booleans share the integer map as 1 or 0, so a boolean and an integer with the same id
    // overwrite each other.
    void SetBoolean(const std::string& id, bool value) override { mIntegers[id] = value ? 1 : 0; }
    void SetInteger(const std::string& id, int value) override { mIntegers[id] = value; }
    void SetDouble(const std::string& id, double value) override { mDoubles[id] = value; }
    void AddStringList(const std::string& id, const std::vector<std::string>& value) override
    {
        mLists.emplace(id, value);
    }

private:
    std::map<std::string, Zorva::WideString> mStrings;
    std::map<std::string, int> mIntegers;
    std::map<std::string, double> mDoubles;
    std::map<std::string, std::vector<std::string>> mLists;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB are skipped, which also keeps size within the int that SetData takes.
    if (size > (1u << 20))
        return 0;
    Zorva::Buffer buffer;
    buffer.SetData(data, int(size));
    FuzzPropertySink sink;
    Zorva::PropertiesParser parser(&sink);
    parser.ParseBuffer(buffer);
    return 0;
}
