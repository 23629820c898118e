#pragma once

#include "framework/files/PakInterface.h"

#include <cstddef>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace Zorva {

// Loading of TinyXML documents through the archive layer. Every XML document of the
// system is loaded with these, never with the library's own file functions.

// Stores the name as the document's value, opens the file with PakOpen ("rb"), loads it
// and closes it. False with the library's "Failed to open file" when it cannot be opened,
// or with the parse error.
bool LoadXmlDocument(TiXmlDocument& document, const std::string& fileName);

// Replaces the document's content with the whole file of an open handle: CR LF pairs and
// lone CRs become LF before parsing. False for no handle or a failed read ("Failed to
// open file"), an empty file ("Error document empty.") or a parse error.
bool LoadXmlDocumentFromHandle(TiXmlDocument& document, PakFileHandle* handle);

// The bytes of a document as the library is given them: CR LF pairs and lone CRs become
// LF, and kXmlTextPadding NUL bytes follow. The library steps up to 4 bytes past a UTF-8
// lead byte without looking at the bytes between, so a text that ends inside a character
// would otherwise lead it past the end of the buffer.
constexpr size_t kXmlTextPadding = 8;
std::vector<char> XmlTextForParsing(const char* bytes, size_t size);

// The attribute's text, or null when the element has none; when it exists and value is
// given, the text converted to a float (as atof does) is stored there.
const char* FloatAttribute(const TiXmlElement* element, const char* name, float* value);

} // namespace Zorva
