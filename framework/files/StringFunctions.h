#pragma once

#include <cstdarg>
#include <string>

namespace Zorva {

// Strings are single bytes (code page 1252); wide strings are 16-bit, widened byte by byte.
using WideString = std::u16string;

// ASCII case mapping and white space only, whatever the locale.
std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);
inline std::string StringToUpperTransform(const std::string& text) { return StringToUpper(text); }
WideString StringToWide(const std::string& text);
// Codes up to 255 become one byte; a text with any larger code gives the empty string.
std::string WideToString(const WideString& text);
void StringToWideCopy(const std::string& text, WideString& out);
void WideToStringCopy(const WideString& text, std::string& out);
void CopyStringValue(const std::string& text, std::string& out);

std::string TrimString(const std::string& text);
// Index of word in text, letters compared without case; -1 when absent.
int FindNoCase(const std::string& text, const std::string& word);
bool StringLessNoCase(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const std::string& b);

// Exact number syntax: see the definitions. Out is 0 on failure.
bool StringToInt(const std::string& text, int& out);
bool StringToDouble(const std::string& text, double& out);
bool HexStringToInt(const std::string& text, int& out);

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
// Decimal digits with "," between groups of three; 0 gives "0", negatives give "".
std::string FormatThousands(int value);
// Formats and writes to the debug output channel; no line end is added.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Functor for maps ordered without regard to case.
struct StringLessNoCaseFn {
    bool operator()(const std::string& a, const std::string& b) const { return StringLessNoCase(a, b); }
};

} // namespace Zorva
