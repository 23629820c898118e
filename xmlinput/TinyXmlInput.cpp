/*
 * Normalizes line ends and pads the bytes, then checks element nesting before TinyXML parses.
 * ParseDocument clears the document, builds the text, scans it, and calls Parse only when the
 * depth is within kMaxNesting.
 */
#include "xmlinput/TinyXmlInput.h"

#include "xmlinput/XmlNestingScan.h"

#include <tinyxml.h>

namespace XmlInput {

std::vector<char> TextForParsing(const char* bytes, size_t size)
{
    std::vector<char> text;
    text.reserve(size + kPadding);
    for (size_t i = 0; i < size; ++i) {
        // A CR LF pair becomes one LF, so "a\r\nb" gives "a\nb".
        if (bytes[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    text.insert(text.end(), kPadding, '\0');
    return text;
}

std::string NestingRefusal()
{
    return "elements nested deeper than " + std::to_string(kMaxNesting);
}

ParseResult ParseDocument(TiXmlDocument& document, const char* bytes, size_t size, std::string* reason)
{
    document.Clear();
    document.ClearError();
    const std::vector<char> text = TextForParsing(bytes, size);
    // The scan reads the same padded text TinyXML would get, so the depth it finds matches
    // TinyXML's recursion.
    const Nesting nesting = ScanNesting(text.data(), text.size(), kMaxNesting);
    if (nesting.tooDeepLine > 0) {
        // The error is set so that document.Error() reports the refusal.
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        if (reason != nullptr)
            *reason = NestingRefusal() + " (row " + std::to_string(nesting.tooDeepLine) + ")";
        return ParseResult::TooDeep;
    }
    document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    if (!document.Error())
        return ParseResult::Parsed;
    if (reason != nullptr)
        *reason = document.ErrorDesc();
    return ParseResult::ParseError;
}

} // namespace XmlInput
