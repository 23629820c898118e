/*
 * Implements the typed property maps. Each getter looks its id up and returns the caller's default
 * when the id is missing. The setters overwrite any earlier value for the same id. ReadFile reads
 * a whole file through the archive layer into a Buffer, and the Buffer changes only when every
 * byte arrived.
 */
#include "framework/app/AppProperties.h"

#include "framework/files/Buffer.h"
#include "framework/files/PakInterface.h"

#include <limits>

namespace Zorva {

bool AppProperties::GetBoolean(const std::string& id, bool defaultValue) const
{
    auto it = mBoolProperties.find(id);
    return it != mBoolProperties.end() ? it->second : defaultValue;
}

int AppProperties::GetInteger(const std::string& id, int defaultValue) const
{
    auto it = mIntProperties.find(id);
    return it != mIntProperties.end() ? it->second : defaultValue;
}

double AppProperties::GetDouble(const std::string& id, double defaultValue) const
{
    auto it = mDoubleProperties.find(id);
    return it != mDoubleProperties.end() ? it->second : defaultValue;
}

std::string AppProperties::GetString(const std::string& id, const std::string& defaultValue) const
{
    auto it = mStringProperties.find(id);
    // Texts are kept wide and converted on each read. A default is returned as given.
    return it != mStringProperties.end() ? WideToString(it->second) : defaultValue;
}

void AppProperties::SetString(const std::string& id, const WideString& value)
{
    // The last value set for an id wins.
    mStringProperties[id] = value;
}

void AppProperties::SetBoolean(const std::string& id, bool value)
{
    mBoolProperties[id] = value;
}

void AppProperties::SetInteger(const std::string& id, int value)
{
    mIntProperties[id] = value;
}

void AppProperties::SetDouble(const std::string& id, double value)
{
    mDoubleProperties[id] = value;
}

void AppProperties::AddStringList(const std::string& id, const std::vector<std::string>& value)
{
    mStringListProperties.emplace(id, value);
}

bool AppProperties::ReadFile(const std::string& path, Buffer& buffer)
{
    bool read = false;
    if (PakFileHandle* file = PakOpen(path, "rb")) {
        // The size comes from seeking to the end (origin 2) and telling. A negative position or
        // one above the int range fails before the seek back to the start (origin 0).
        if (PakSeek(file, 0, 2) == 0) {
            const long size = PakTell(file);
            if (size >= 0 && size <= long(std::numeric_limits<int>::max()) && PakSeek(file, 0, 0) == 0) {
                std::vector<uint8_t> bytes(static_cast<size_t>(size));
                // A short read counts as failure and leaves the buffer untouched.
                read = PakRead(bytes.data(), 1, bytes.size(), file) == bytes.size();
                if (read)
                    buffer.SetDataVector(bytes);
            }
        }
        // Once a file is opened, it is closed on every path.
        PakClose(file);
    }
    return read;
}

} // namespace Zorva
