#pragma once

#include "framework/files/PakInterface.h"

#include <string>
#include <tinyxml.h>

namespace Zorva {

// Loading of TinyXML documents through the archive layer. Every XML document of the
// system is loaded with these, never with the library's own file functions; the bytes reach
// the library through XmlInput::ParseDocument (line ends folded, padding, nesting guard).

// Stores the name as the document's value, opens the file with PakOpen ("rb"), loads it
// and closes it. False with the library's "Failed to open file" when it cannot be opened,
// or as LoadXmlDocumentFromHandle fails. reason, when given, then tells why.
bool LoadXmlDocument(TiXmlDocument& document, const std::string& fileName, std::string* reason = nullptr);

// Replaces the document's content with the whole file of an open handle: CR LF pairs and
// lone CRs become LF before parsing. False for no handle or a failed read ("Failed to
// open file"), an empty file ("Error document empty."), a parse error, or elements nested
// deeper than XmlInput::kMaxNesting: that file is refused before the library sees it, with a
// line naming it (the document's value) on the debug output. reason, when given, then tells
// what went wrong: "elements nested deeper than 256 (row 300)", or the library's error text
// (its row is the document's ErrorRow).
bool LoadXmlDocumentFromHandle(TiXmlDocument& document, PakFileHandle* handle, std::string* reason = nullptr);

// The attribute's text, or null when the element has none; when it exists and value is
// given, the text converted to a float (as atof does) is stored there.
const char* FloatAttribute(const TiXmlElement* element, const char* name, float* value);

} // namespace Zorva
