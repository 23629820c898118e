#include "xmlinput/XmlNestingScan.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace XmlInput {

namespace {

// Where TinyXML would return a null pointer: it reads nothing more.
constexpr size_t kFailed = SIZE_MAX;

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// TinyXML takes every byte from 127 up for a letter of some alphabet.
bool IsNameStart(unsigned char c) { return c >= 127 || IsLetter(c) || c == '_'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.' || c == ':'; }
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

int HexDigit(unsigned char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class Encoding { Unknown, Utf8, Legacy };
enum class Node { Declaration, Comment, CData, Other, Element };

// How characters are read after a declaration naming this encoding: UTF-8 for none or for a
// name beginning with "UTF-8" or "UTF8" in any case, single bytes for any other.
Encoding EncodingNamed(const std::string& value)
{
    const char* name = value.c_str(); // a NUL from a character reference ends the name
    auto begins = [name](const char* prefix) {
        for (size_t k = 0; prefix[k] != 0; ++k)
            if (name[k] == 0 || Lower(static_cast<unsigned char>(name[k])) != static_cast<unsigned char>(prefix[k]))
                return false;
        return true;
    };
    return *name == 0 || begins("utf-8") || begins("utf8") ? Encoding::Utf8 : Encoding::Legacy;
}

class Scanner {
public:
    Scanner(const char* text, size_t size, int limit)
        : mText(reinterpret_cast<const unsigned char*>(text)), mSize(size), mLimit(limit)
    {
    }

    Nesting Run();

private:
    // A NUL ends what TinyXML reads, but a UTF-8 character can step over one in the middle
    // of the text; past the end everything reads as NUL, as the padding there does.
    unsigned char At(size_t i) const { return i < mSize ? mText[i] : 0; }
    bool Ended(size_t i) const { return i == kFailed || At(i) == 0; }
    bool Matches(size_t i, const char* tag, bool ignoreCase = false) const;
    int LineOf(size_t i) const;

    size_t SkipSpace(size_t i) const;
    size_t NextChar(size_t i, std::string* value) const;
    size_t NextReference(size_t i, std::string* value) const;
    size_t ReadText(size_t i, const char* endTag, bool trim, std::string* value) const;
    size_t ReadName(size_t i) const;
    size_t ReadAttribute(size_t i, std::string* value) const;
    Node Identify(size_t i) const;
    size_t ReadDeclaration(size_t i, std::string& encoding) const;
    size_t ReadOther(Node node, size_t i) const;
    size_t ReadStartTag(size_t i, bool& empty, std::pair<size_t, size_t>& name) const;
    size_t ReadEndTag(size_t i, const std::pair<size_t, size_t>& name) const;

    const unsigned char* mText;
    size_t mSize;
    int mLimit;
    Encoding mEncoding = Encoding::Unknown;
};

bool Scanner::Matches(size_t i, const char* tag, bool ignoreCase) const
{
    for (size_t k = 0; tag[k] != 0; ++k) {
        const unsigned char c = At(i + k);
        const unsigned char t = static_cast<unsigned char>(tag[k]);
        if (c == 0 || (ignoreCase ? Lower(c) != Lower(t) : c != t))
            return false;
    }
    return true;
}

int Scanner::LineOf(size_t i) const
{
    int line = 1;
    for (size_t k = 0; k < i && k < mSize; ++k)
        if (mText[k] == '\n')
            ++line;
    return line;
}

size_t Scanner::SkipSpace(size_t i) const
{
    if (mEncoding != Encoding::Utf8) {
        while (IsSpace(At(i)))
            ++i;
        return i;
    }
    // In UTF-8 the byte-order mark and the two non-characters after it count as space.
    while (At(i) != 0) {
        if (At(i) == 0xEF &&
            ((At(i + 1) == 0xBB && At(i + 2) == 0xBF) || (At(i + 1) == 0xBF && (At(i + 2) == 0xBE || At(i + 2) == 0xBF)))) {
            i += 3;
            continue;
        }
        if (!IsSpace(At(i)))
            break;
        ++i;
    }
    return i;
}

// One character of text: in UTF-8 a lead byte takes as many bytes as it announces, whatever
// they are; an '&' may take a whole reference.
size_t Scanner::NextChar(size_t i, std::string* value) const
{
    const unsigned char c = At(i);
    const int length = mEncoding == Encoding::Utf8 ? TiXmlBase::utf8ByteTable[c] : 1;
    if (length == 1) {
        if (c == '&')
            return NextReference(i, value);
        if (value != nullptr)
            value->push_back(char(c));
        return i + 1;
    }
    if (length <= 0)
        return kFailed;
    if (value != nullptr)
        for (int k = 0; k < length && At(i + size_t(k)) != 0; ++k)
            value->push_back(char(At(i + size_t(k))));
    return i + size_t(length);
}

// A character reference runs to the next ';' however far it is, provided the characters
// just before it, back to the nearest 'x' (or '#'), are digits; the rest between is skipped.
size_t Scanner::NextReference(size_t i, std::string* value) const
{
    if (At(i + 1) == '#' && At(i + 2) != 0) {
        const bool hex = At(i + 2) == 'x';
        const size_t from = i + (hex ? 3 : 2);
        if (At(from) == 0)
            return kFailed;
        size_t end = from;
        while (At(end) != 0 && At(end) != ';')
            ++end;
        if (At(end) == 0)
            return kFailed;
        const unsigned char stop = hex ? 'x' : '#';
        uint32_t code = 0;
        uint32_t scale = 1;
        for (size_t q = end - 1; At(q) != stop; --q) {
            const int digit = hex ? HexDigit(At(q)) : (IsDigit(At(q)) ? At(q) - '0' : -1);
            if (digit < 0)
                return kFailed;
            code += scale * uint32_t(digit);
            scale *= hex ? 16 : 10;
        }
        if (value != nullptr)
            value->push_back(char(code & 0xFF)); // outside UTF-8 the code's low byte
        return end + 1;
    }
    static const struct {
        const char* text;
        char character;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& named : kNamed) {
        if (Matches(i, named.text)) {
            if (value != nullptr)
                value->push_back(named.character);
            return i + std::strlen(named.text);
        }
    }
    if (value != nullptr)
        value->push_back('&');
    return i + 1;
}

// Text up to and past its end tag; failed when the text or the document ends there.
size_t Scanner::ReadText(size_t i, const char* endTag, bool trim, std::string* value) const
{
    if (value != nullptr)
        value->clear();
    if (trim)
        i = SkipSpace(i);
    while (!Ended(i) && !Matches(i, endTag)) {
        if (trim && IsSpace(At(i)))
            ++i;
        else
            i = NextChar(i, value);
    }
    if (Ended(i))
        return kFailed;
    i += std::strlen(endTag);
    return At(i) != 0 ? i : kFailed;
}

size_t Scanner::ReadName(size_t i) const
{
    if (!IsNameStart(At(i)))
        return kFailed;
    while (At(i) != 0 && IsNameChar(At(i)))
        ++i;
    return i;
}

size_t Scanner::ReadAttribute(size_t i, std::string* value) const
{
    if (value != nullptr)
        value->clear();
    i = SkipSpace(i);
    if (Ended(i))
        return kFailed;
    i = ReadName(i);
    if (Ended(i))
        return kFailed;
    i = SkipSpace(i);
    if (At(i) != '=')
        return kFailed;
    i = SkipSpace(i + 1);
    if (Ended(i))
        return kFailed;
    if (At(i) == '\'' || At(i) == '"') {
        const char endTag[2] = {char(At(i)), 0};
        return ReadText(i + 1, endTag, false, value);
    }
    // An unquoted value ends at space, '/' or '>'; a quote inside it is an error.
    while (!Ended(i) && !IsSpace(At(i)) && At(i) != '/' && At(i) != '>') {
        if (At(i) == '\'' || At(i) == '"')
            return kFailed;
        if (value != nullptr)
            value->push_back(char(At(i)));
        ++i;
    }
    return i;
}

// What the markup at a '<' is.
Node Scanner::Identify(size_t i) const
{
    if (Matches(i, "<?xml", true))
        return Node::Declaration;
    if (Matches(i, "<!--"))
        return Node::Comment;
    if (Matches(i, "<![CDATA["))
        return Node::CData;
    if (Matches(i, "<!"))
        return Node::Other;
    return IsNameStart(At(i + 1)) ? Node::Element : Node::Other;
}

// "<?xml" and what follows up to a '>' outside the values of "version", "encoding" and
// "standalone" (every other word is passed over up to space or '>').
size_t Scanner::ReadDeclaration(size_t i, std::string& encoding) const
{
    i += 5;
    while (!Ended(i)) {
        if (At(i) == '>')
            return i + 1;
        i = SkipSpace(i);
        if (Matches(i, "version", true) || Matches(i, "standalone", true)) {
            i = ReadAttribute(i, nullptr);
        } else if (Matches(i, "encoding", true)) {
            i = ReadAttribute(i, &encoding);
        } else {
            while (!Ended(i) && At(i) != '>' && !IsSpace(At(i)))
                ++i;
        }
    }
    return kFailed;
}

// Comments and CDATA sections end at their own end marks, byte by byte; every other
// "<!..." or "<?..." at the first '>'.
size_t Scanner::ReadOther(Node node, size_t i) const
{
    if (node == Node::Comment) {
        for (i += 4; !Ended(i) && !Matches(i, "-->"); ++i) {
        }
        return Ended(i) ? i : i + 3;
    }
    if (node == Node::CData) {
        for (i += 9; !Ended(i) && !Matches(i, "]]>"); ++i) {
        }
        return ReadText(i, "]]>", false, nullptr);
    }
    for (++i; !Ended(i) && At(i) != '>'; ++i) {
    }
    return At(i) == '>' ? i + 1 : i;
}

size_t Scanner::ReadStartTag(size_t i, bool& empty, std::pair<size_t, size_t>& name) const
{
    i = SkipSpace(i + 1);
    const size_t start = i;
    i = ReadName(i);
    if (Ended(i))
        return kFailed;
    name = {start, i - start};
    for (;;) {
        i = SkipSpace(i);
        if (Ended(i))
            return kFailed;
        if (At(i) == '/') {
            empty = true;
            return At(i + 1) == '>' ? i + 2 : kFailed;
        }
        if (At(i) == '>') {
            empty = false;
            return i + 1;
        }
        // A repeated attribute makes TinyXML stop here; reading on only finds more.
        i = ReadAttribute(i, nullptr);
        if (Ended(i))
            return kFailed;
    }
}

size_t Scanner::ReadEndTag(size_t i, const std::pair<size_t, size_t>& name) const
{
    const auto [start, length] = name;
    for (size_t k = 0; k < length; ++k)
        if (At(i + 2 + k) != mText[start + k])
            return kFailed;
    i = SkipSpace(i + 2 + length);
    return At(i) == '>' ? i + 1 : kFailed;
}

Nesting Scanner::Run()
{
    Nesting nesting;
    if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF)
        mEncoding = Encoding::Utf8;
    // The names of the open elements, innermost last.
    std::vector<std::pair<size_t, size_t>> open;
    size_t i = SkipSpace(0);
    while (!Ended(i)) {
        if (At(i) != '<') {
            // Text outside the elements ends the document; inside one it runs to the next '<'.
            if (open.empty())
                break;
            i = ReadText(i, "<", true, nullptr);
            if (i == kFailed)
                break;
            i -= 1; // back to the '<'
            continue;
        }
        if (!open.empty() && Matches(i, "</")) {
            i = ReadEndTag(i, open.back());
            open.pop_back();
        } else {
            const Node node = Identify(i);
            if (node == Node::Element) {
                const int depth = int(open.size()) + 1;
                if (depth > nesting.deepest)
                    nesting.deepest = depth;
                if (depth > mLimit) {
                    nesting.tooDeepLine = LineOf(i);
                    return nesting;
                }
                bool empty = false;
                std::pair<size_t, size_t> name;
                i = ReadStartTag(i, empty, name);
                if (!Ended(i) && !empty)
                    open.push_back(name);
            } else if (node == Node::Declaration) {
                std::string encoding;
                i = ReadDeclaration(i, encoding);
                // The first declaration outside the elements chooses how characters are read.
                if (open.empty() && mEncoding == Encoding::Unknown)
                    mEncoding = EncodingNamed(encoding);
            } else {
                i = ReadOther(node, i);
            }
        }
        if (i == kFailed)
            break;
        i = SkipSpace(i);
    }
    return nesting;
}

} // namespace

Nesting ScanNesting(const char* text, size_t size, int limit)
{
    return Scanner(text, size, limit).Run();
}

} // namespace XmlInput
