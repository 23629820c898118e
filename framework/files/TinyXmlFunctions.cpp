/*
 * Loads TinyXML documents from archive files. The whole file is read into memory and passed to
 * XmlInput::ParseDocument. Failures found here are set as the document's own error, and the error
 * text is copied to reason when one is given. LoadXmlDocument wraps LoadXmlDocumentFromHandle by
 * opening and closing the handle, and FloatAttribute reads a single attribute.
 */
#include "framework/files/TinyXmlFunctions.h"

#include "framework/files/StringFunctions.h"
#include "xmlinput/TinyXmlInput.h"

#include <cstdlib>
#include <vector>

namespace Zorva {

namespace {

// Records the error with no location, so ErrorDesc gives that code's text; returning false lets
// callers return the result directly.
bool FailLoad(TiXmlDocument& document, int error, std::string* reason)
{
    document.SetError(error, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    if (reason != nullptr)
        *reason = document.ErrorDesc();
    return false;
}

} // namespace

bool LoadXmlDocument(TiXmlDocument& document, const std::string& fileName, std::string* reason)
{
    // Stored first, so the trace for a file refused as too deep can name it.
    document.SetValue(fileName);
    PakFileHandle* handle = PakOpen(fileName, "rb");
    if (handle == nullptr)
        return FailLoad(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason);
    bool loaded = LoadXmlDocumentFromHandle(document, handle, reason);
    // Closed whether or not the load succeeded.
    PakClose(handle);
    return loaded;
}

bool LoadXmlDocumentFromHandle(TiXmlDocument& document, PakFileHandle* handle, std::string* reason)
{
    if (handle == nullptr)
        return FailLoad(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason);
    // Cleared before reading, so a failed load leaves neither old content nor an old error.
    document.Clear();
    document.ClearError();

    // Seeking to origin 2 and telling gives the length; origin 0 rewinds before reading.
    PakSeek(handle, 0, 2);
    long length = PakTell(handle);
    PakSeek(handle, 0, 0);
    if (length <= 0)
        return FailLoad(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, reason);
    std::vector<char> bytes(static_cast<size_t>(length));
    // The whole file is read as one item, so a short read returns 0 and fails.
    if (PakRead(bytes.data(), bytes.size(), 1, handle) != 1)
        return FailLoad(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason);

    std::string why;
    const XmlInput::ParseResult result = XmlInput::ParseDocument(document, bytes.data(), bytes.size(), &why);
    if (result == XmlInput::ParseResult::Parsed)
        return true;
    // Most readers treat a document that does not load as absent; the refusal of a deep one
    // leaves a trace naming the file.
    if (result == XmlInput::ParseResult::TooDeep)
        DebugPrintf("%s: %s\r\n", document.Value(), why.c_str());
    if (reason != nullptr)
        *reason = why;
    return false;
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
