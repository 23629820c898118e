/*
 * Converts between single-byte code page 1252 text and Unicode. Bytes outside 0x80 to 0x9F are
 * their own code points, and that block goes through kHighControls in both directions.
 * Utf8ToCodePage1252 decodes one UTF-8 sequence at a time and writes '?' for anything it cannot
 * decode or the code page lacks; CodePage1252ToUtf8 encodes the code point of each byte.
 */
#include "platform/system/CodePage1252.h"

namespace Platform {

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes the code page leaves unassigned
// map to the control code of the same number, as Windows does.
const uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, uint32_t cp)
{
    // Writes only the one- to three-byte forms, which cover every code point the code page yields;
    // e.g. 0xE9 gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

uint32_t CodePage1252ToCodePoint(uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int CodePointToCodePage1252(uint32_t cp)
{
    // Other code points are searched for in the table; the first match gives the byte, and no
    // match gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string Utf8ToCodePage1252(const std::string& utf8)
{
    std::string out;
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        uint8_t lead = uint8_t(utf8[i]);
        int extra;
        uint32_t cp;
        // The lead byte sets how many continuation bytes follow. A byte that cannot start a
        // sequence, such as a stray continuation byte or 0xF8 and up, becomes one '?' and is
        // skipped alone.
        if (lead < 0x80) { cp = lead; extra = 0; }
        else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; }
        else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; }
        else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; }
        else { out += '?'; ++i; continue; }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (uint8_t(utf8[j]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (uint8_t(utf8[j]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            i = j; // resume at the byte that broke the sequence
            continue;
        }
        i = j;
        int byte = CodePointToCodePage1252(cp);
        out += byte >= 0 ? char(byte) : '?';
    }
    return out;
}

std::string CodePage1252ToUtf8(const std::string& text)
{
    std::string out;
    // Each input byte gives at least one output byte; bytes of 0x80 and above give two or three.
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, CodePage1252ToCodePoint(uint8_t(c)));
    return out;
}

} // namespace Platform
