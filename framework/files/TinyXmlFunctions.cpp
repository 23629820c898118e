#include "framework/files/TinyXmlFunctions.h"

#include <cstdlib>
#include <vector>

namespace Zorva {

bool LoadXmlDocument(TiXmlDocument& document, const std::string& fileName)
{
    document.SetValue(fileName);
    PakFileHandle* handle = PakOpen(fileName, "rb");
    if (handle == nullptr) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    bool loaded = LoadXmlDocumentFromHandle(document, handle);
    PakClose(handle);
    return loaded;
}

bool LoadXmlDocumentFromHandle(TiXmlDocument& document, PakFileHandle* handle)
{
    if (handle == nullptr) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.Clear();
    document.ClearError();

    PakSeek(handle, 0, 2);
    long length = PakTell(handle);
    PakSeek(handle, 0, 0);
    if (length <= 0) {
        document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    if (PakRead(bytes.data(), bytes.size(), 1, handle) != 1) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }

    // CR LF and lone CR become LF.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

const char* FloatAttribute(const TiXmlElement* element, const char* name, float* value)
{
    if (element == nullptr || name == nullptr)
        return nullptr;
    const char* text = element->Attribute(name);
    if (text != nullptr && value != nullptr)
        *value = float(std::atof(text));
    return text;
}

} // namespace Zorva
