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

    const std::vector<char> text = XmlTextForParsing(bytes.data(), bytes.size());
    document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

std::vector<char> XmlTextForParsing(const char* bytes, size_t size)
{
    std::vector<char> text;
    text.reserve(size + kXmlTextPadding);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    text.insert(text.end(), kXmlTextPadding, '\0');
    return text;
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
