#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The program's text is single bytes in code page 1252; the desktop speaks UTF-8.

// The Unicode code point of a byte.
uint32_t CodePage1252ToCodePoint(uint8_t byte);
// The byte of a code point, or -1 when the code page has no such character.
int CodePointToCodePage1252(uint32_t codePoint);

// Characters the code page lacks, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToCodePage1252(const std::string& utf8);
std::string CodePage1252ToUtf8(const std::string& text);

} // namespace Platform
