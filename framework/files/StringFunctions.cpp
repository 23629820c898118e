/*
 * String helpers that are ASCII-only and ignore the locale: case mapping, widening byte by byte to
 * char16_t, trimming, case-insensitive search and compare, hand-written number parsing, and
 * printf-style formatting into std::string. Bytes outside ASCII pass through the case mapping
 * unchanged.
 */
#include "framework/files/StringFunctions.h"

#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <vector>

namespace Zorva {

namespace {
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Space, or tab through carriage return (tab, line feed, vertical tab, form feed, carriage
// return).
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string StringToUpper(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string StringToLower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

WideString StringToWide(const std::string& text)
{
    WideString out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToString(const WideString& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Any unit above 255 makes the whole result empty, not partial.
        if (c > 255)
            return std::string();
        out.push_back(char(c));
    }
    return out;
}

void StringToWideCopy(const std::string& text, WideString& out) { out = StringToWide(text); }
void WideToStringCopy(const WideString& text, std::string& out) { out = WideToString(text); }
void CopyStringValue(const std::string& text, std::string& out) { out = text; }

std::string TrimString(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    size_t end = text.size();
    // A string of nothing but white space trims to empty.
    while (end > start && IsSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

int FindNoCase(const std::string& text, const std::string& word)
{
    // Empty text gives -1 even for an empty word, while an empty word in non-empty text gives 0.
    if (text.empty())
        return -1;
    if (word.size() > text.size())
        return -1;
    // Tries every start index in turn and returns the first match.
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < word.size() && AsciiLower(text[i + j]) == AsciiLower(word[j]))
            ++j;
        if (j == word.size())
            return int(i);
    }
    return -1;
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compares as unsigned bytes, so bytes above 127 sort after ASCII. When one string is a
        // prefix of the other, the shorter one sorts first.
        int ca = static_cast<unsigned char>(AsciiLower(a[i]));
        int cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool StringLessNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }

bool StringToInt(const std::string& text, int& out)
{
    // Every failing path leaves out at 0.
    out = 0;
    if (text.empty())
        return false;
    uint32_t value = 0;
    uint32_t base = 10;
    size_t i = 0;
    bool negative = text[0] == '-';
    if (negative)
        i = 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // "0x1F": the '0' leaves value at 0, the 'x' at index 1 switches to base 16, and then '1'
        // and 'F' give 1 * 16 + 15 = 31.
        if (i == 1 && (c == 'x' || c == 'X') && value == 0) {
            base = 16;
            continue;
        }
        int digit = base == 16 ? HexDigit(c) : ((c >= '0' && c <= '9') ? c - '0' : -1);
        if (digit < 0) {
            out = 0;
            return false;
        }
        // Accumulates in uint32_t, so too many digits wrap modulo 2^32 instead of overflowing a
        // signed int.
        value = value * base + uint32_t(digit);
    }
    // Negation happens in unsigned arithmetic: "-5" becomes 4294967291, which converts back to -5.
    out = int(negative ? 0u - value : value);
    return true;
}

bool StringToDouble(const std::string& text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    double value = 0;
    size_t i = 0;
    bool negative = text[0] == '-';
    if (negative)
        i = 1;
    bool fraction = false;
    double factor = 0.1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // One dot is allowed and a second one fails. There is no exponent: "1.25" adds 2 * 0.1 and
        // then 5 * 0.01 to 1.
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') {
            out = 0;
            return false;
        }
        int digit = c - '0';
        if (fraction) {
            value += digit * factor;
            factor *= 0.1;
        } else {
            value = value * 10 + digit;
        }
    }
    out = negative ? -value : value;
    return true;
}

bool HexStringToInt(const std::string& text, int& out)
{
    out = 0;
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0) {
            out = int(value);
            return false;
        }
        size_t after = text.size() - i - 1;
        // Each digit is weighted by its distance from the end: "1A" gives (1 << 4) + 10 = 26.
        value += uint32_t(digit) << ((4 * after) % 32);
    }
    out = int(value);
    return true;
}

std::string VFormatString(const char* format, va_list arguments)
{
    // Each attempt formats from a fresh copy of the arguments.
    char small[160];
    va_list attempt;
    va_copy(attempt, arguments);
    // vsnprintf returns the full length without the terminator, so a value below 160 means the
    // text fit on the stack.
    int needed = std::vsnprintf(small, sizeof(small), format, attempt);
    va_end(attempt);
    if (needed < 0)
        return std::string();
    if (size_t(needed) < sizeof(small))
        return std::string(small, size_t(needed));
    // One extra byte for the terminator that vsnprintf writes.
    std::vector<char> large(size_t(needed) + 1);
    va_copy(attempt, arguments);
    std::vsnprintf(large.data(), large.size(), format, attempt);
    va_end(attempt);
    return std::string(large.data(), size_t(needed));
}

std::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = VFormatString(format, arguments);
    va_end(arguments);
    return text;
}

std::string FormatThousands(int value)
{
    // Zero needs its own case because the loop runs only for positive values.
    if (value == 0)
        return "0";
    std::string out;
    int digits = 0;
    while (value > 0) {
        // A comma goes before each group of three digits counted from the right: 1234567 becomes
        // "1,234,567".
        if (digits > 0 && digits % 3 == 0)
            out.insert(out.begin(), ',');
        out.insert(out.begin(), char('0' + value % 10));
        value /= 10;
        ++digits;
    }
    return out;
}

void DebugPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = VFormatString(format, arguments);
    va_end(arguments);
    // The formatted text is sent to the platform's debug output.
    Platform::DebugOutput(text);
}

} // namespace Zorva
