/*
 * Reads XML-like input one element at a time. TakeChar takes characters from the mPending stack
 * first, then from the open file through the reader that ChooseCharReader picked. NextElement runs
 * a per-character state machine that fills the caller's record and keeps mSection and mDepth in
 * step with the open tags. OpenFile or SetStringSource must be called first to give NextElement
 * any input.
 */
#include "framework/files/XMLParser.h"

#include "xmlinput/TinyXmlInput.h"

namespace Zorva {

namespace {

// The byte test of white space (the C locale's isspace) on a character's low 8 bits.
bool IsSpaceByte(char16_t c)
{
    // Only the low byte counts, so U+0120 is white space here just as ' ' is.
    unsigned low = c & 0xFF;
    return low == ' ' || (low >= '\t' && low <= '\r');
}

// The wide test, used only to split an instruction's target from what follows.
bool IsSpaceWide(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char LowByte(char16_t c) { return char(c & 0xFF); }

bool EndsWith(const std::string& text, const char* tail)
{
    size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Each '&' takes the run up to the next ';' anywhere after it and becomes one character: "a&lt;b"
// gives "a<b", the unknown name in "R&D; x" gives "R& x", and "a&b" keeps its '&'.
template <class String>
String DecodeEntities(const String& text)
{
    using Char = typename String::value_type;
    String out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != Char('&')) {
            out += text[i++];
            continue;
        }
        size_t end = text.find(Char(';'), i);
        if (end == String::npos) {
            out += text[i++];
            continue;
        }
        std::string name;
        // Codes of 128 and above become 0x80, so a wide character whose low byte spells a name
        // never matches that name.
        for (size_t k = i + 1; k < end; ++k)
            name += text[k] < 128 ? char(text[k]) : char(0x80);
        char replacement = '&';
        if (name == "lt")
            replacement = '<';
        else if (name == "amp")
            replacement = '&';
        else if (name == "gt")
            replacement = '>';
        else if (name == "quot")
            replacement = '"';
        else if (name == "apos")
            replacement = '\'';
        else if (name == "nbsp")
            replacement = ' ';
        else if (name == "cr")
            replacement = '\n';
        out += Char(replacement);
        i = end + 1;
    }
    return out;
}

void AddAttribute(XMLElement* element, const std::string& name, const std::string& value)
{
    // A repeated name keeps its first place in the order and its last value; a name "/" is stored
    // in the map but left out of the order.
    bool added = element->mAttributes.insert_or_assign(name, value).second;
    if (added && name != "/")
        element->mAttributeOrder.push_back(name);
}

} // namespace

std::string DecodeXMLEntities(const std::string& text) { return DecodeEntities(text); }

WideString DecodeXMLEntitiesW(const WideString& text) { return DecodeEntities(text); }

XMLParser::~XMLParser()
{
    if (mFile != nullptr)
        PakClose(mFile);
}

void XMLParser::Fail(const std::string& text)
{
    mHasFailed = true;
    mErrorText = text;
}

bool XMLParser::OpenFile(const std::string& fileName)
{
    if (mFile != nullptr) {
        PakClose(mFile);
        mFile = nullptr;
    }
    mFile = PakOpen(fileName, "r");
    if (mFile == nullptr) {
        mLineNum = 0;
        Fail("Unable to open file " + fileName);
        return false;
    }
    mFileName = fileName;
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    mSection.clear();
    mDepth = 0;
    mFirstChar = true;
    mByteSwap = false;
    if (!mNoDetection)
        ChooseCharReader();
    return true;
}

// Peeks at up to three bytes and then rewinds. FF FE or FE FF selects UTF-16, EF BB BF selects
// UTF-8, and anything else, including a file shorter than two bytes, selects the byte reader.
void XMLParser::ChooseCharReader()
{
    // The mark stays in the input; the UTF-8 and UTF-16 readers drop it.
    PakSeek(mFile, 0, 2);
    long length = PakTell(mFile);
    PakSeek(mFile, 0, 0);
    mCharReader = READER_BYTE;
    uint8_t mark[3] = {0, 0, 0};
    size_t got = length >= 2 ? PakRead(mark, 1, length >= 3 ? 3 : 2, mFile) : 0;
    PakSeek(mFile, 0, 0);
    if (got >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF)))
        mCharReader = READER_UTF16;
    else if (got >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        mCharReader = READER_UTF8;
}

void XMLParser::SetStringSource(const std::string& source) { SetStringSourceW(StringToWide(source)); }

void XMLParser::SetStringSourceW(const WideString& source)
{
    // Stored reversed because TakeChar pops from the back: "ab" is kept as {'b','a'}, so 'a' comes
    // out first.
    mPending.assign(source.rbegin(), source.rend());
    mSection.clear();
    mDepth = 0;
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    mFirstChar = true;
    mByteSwap = false;
}

bool XMLParser::ReadByte(uint8_t& b) { return PakRead(&b, 1, 1, mFile) == 1; }

XMLParser::ReadResult XMLParser::ReadByteChar(char16_t& c)
{
    uint8_t b;
    if (!ReadByte(b))
        return READ_END;
    c = b;
    return READ_OK;
}

// Decodes one character, or reads further when a leading mark is skipped. For E2 82 AC, the lead
// gives 0x2 and two more bytes; 0x2<<6|0x02 is 0x82, then 0x82<<6|0x2C is 0x20AC.
XMLParser::ReadResult XMLParser::ReadUTF8Char(char16_t& c)
{
    for (;;) {
        uint8_t lead;
        if (!ReadByte(lead))
            return READ_END;
        uint32_t value;
        int more;
        // Continuation bytes used as leads, the over-long leads C0 and C1, and FC to FF are
        // refused; F8 to FB start a five-byte form.
        if (lead < 0x80) {
            value = lead;
            more = 0;
        } else if (lead < 0xC0 || lead >= 0xFC || lead == 0xC0 || lead == 0xC1) {
            return READ_INVALID;
        } else if (lead < 0xE0) {
            value = lead & 0x1F;
            more = 1;
        } else if (lead < 0xF0) {
            value = lead & 0x0F;
            more = 2;
        } else if (lead < 0xF8) {
            value = lead & 0x07;
            more = 3;
        } else {
            value = lead & 0x03;
            more = 4;
        }
        for (int i = 0; i < more; ++i) {
            uint8_t next;
            if (!ReadByte(next) || next < 0x80 || next > 0xBF)
                return READ_INVALID;
            // Over-long forms.
            if (i == 0 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90) ||
                           (lead == 0xF8 && next < 0x88)))
                return READ_INVALID;
            value = value << 6 | (next & 0x3F);
        }
        // Surrogate codes, U+FFFE and U+FFFF are refused even when well formed.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
            return READ_INVALID;
        // Only a mark at the very start is dropped.
        bool first = mFirstChar;
        mFirstChar = false;
        if (first && value == 0xFEFF)
            continue;
        // Stored text is 8-bit: characters beyond 16 bits keep their low bits.
        c = char16_t(value & 0xFFFF);
        return READ_OK;
    }
}

// Units are assembled little-endian, and mByteSwap flips them. Bytes FE FF 00 41 first give the
// unit 0xFFFE, which turns on swapping, then 0x4100, which swaps to U+0041.
XMLParser::ReadResult XMLParser::ReadUTF16Char(char16_t& c)
{
    auto readUnit = [this](uint16_t& unit) {
        uint8_t b[2];
        if (PakRead(b, 2, 1, mFile) != 1)
            return false;
        unit = uint16_t(b[0] | b[1] << 8);
        if (mByteSwap)
            unit = uint16_t(unit << 8 | unit >> 8);
        return true;
    };
    uint16_t unit;
    if (!readUnit(unit))
        return READ_END;
    if (mFirstChar) {
        mFirstChar = false;
        if (unit == 0xFEFF) {
            if (!readUnit(unit))
                return READ_END;
        } else if (unit == 0xFFFE) {
            mByteSwap = true;
            if (!readUnit(unit))
                return READ_END;
        }
    }
    // The mask catches 0xD800 to 0xDFFF. A lone low surrogate also returns READ_END, so it ends
    // the input without an "Illegal Character" error.
    if ((unit & 0xF800) == 0xD800) {
        // A surrogate pair; an unfit second unit ends the input.
        uint16_t second;
        if (unit > 0xDBFF || !readUnit(second) || second < 0xDC00 || second > 0xDFFF)
            return READ_END;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is stored as 0xF600.
        uint32_t value = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(second) - 0xDC00);
        c = char16_t(value & 0xFFFF);
        return READ_OK;
    }
    c = unit;
    return READ_OK;
}

XMLParser::ReadResult XMLParser::TakeChar(char16_t& c)
{
    if (!mPending.empty()) {
        c = mPending.back();
        mPending.pop_back();
    } else if (mFile != nullptr) {
        ReadResult result;
        switch (mCharReader) {
        case READER_BYTE:
            result = ReadByteChar(c);
            break;
        case READER_UTF16:
            result = ReadUTF16Char(c);
            break;
        default:
            result = ReadUTF8Char(c);
            break;
        }
        if (result != READ_OK)
            return result;
    } else {
        return READ_END;
    }
    // Every '\n' handed out, whether from the stack or the file, advances the line count.
    if (c == '\n')
        ++mLineNum;
    return READ_OK;
}

// The loop repeats only to skip a comment when comments are not allowed; each pass resets every
// field of the record.
bool XMLParser::NextElement(XMLElement* element)
{
    for (;;) {
        element->mType = XMLElement::TYPE_NONE;
        element->mSection = mSection;
        element->mValue.clear();
        element->mInstruction.clear();
        element->mAttributes.clear();
        element->mAttributeOrder.clear();

        bool inQuotes = false;
        bool spaceSeen = false;
        bool inAttributes = false;
        bool inValue = false;
        bool valueClosed = false;
        WideString attributeName;
        WideString attributeValue;

        auto finishAttribute = [&]() {
            AddAttribute(element, WideToString(DecodeXMLEntitiesW(attributeName)),
                         WideToString(DecodeXMLEntitiesW(attributeValue)));
            attributeName.clear();
            attributeValue.clear();
            inValue = false;
        };

        auto store = [&](char16_t c) {
            if (element->mType == XMLElement::TYPE_NONE)
                element->mType = XMLElement::TYPE_TEXT;
            if (element->mType == XMLElement::TYPE_START) {
                // A space ends the pending attribute once its value has text or a closed quote, or
                // when no '=' has come and the next character is not '='. In <a x = "1" y=2>, the
                // spaces around '=' keep x open, the space before y ends x="1", and '>' ends y=2.
                if (spaceSeen) {
                    if (!inAttributes) {
                        inAttributes = true;
                        inValue = false;
                    } else if ((inValue && (!attributeValue.empty() || valueClosed)) || (!inValue && c != '=')) {
                        finishAttribute();
                    }
                    spaceSeen = false;
                }
                if (!inAttributes) {
                    element->mValue += LowByte(c);
                } else if (c == '=') {
                    inValue = true;
                    valueClosed = false;
                } else if (inValue) {
                    attributeValue += c;
                } else {
                    attributeName += c;
                }
            } else {
                // Outside a tag, white space collapses to one space before the next kept
                // character, and leading and trailing runs vanish, so "  a   b  " gives "a b".
                // Spaces inside quotes bypass this and are kept as they are.
                if (spaceSeen) {
                    element->mValue += ' ';
                    spaceSeen = false;
                }
                element->mValue += LowByte(c);
            }
        };

        bool complete = false;
        while (!complete) {
            char16_t c;
            ReadResult result = TakeChar(c);
            // At the end of input with nothing begun, this is a clean end. Once an element has
            // begun, "Unexpected End of File" replaces any "Illegal Character", so trailing text
            // with no '<' after it is an error while trailing white space is not.
            if (result != READ_OK) {
                if (result == READ_INVALID)
                    Fail("Illegal Character");
                if (element->mType != XMLElement::TYPE_NONE)
                    Fail("Unexpected End of File");
                return false;
            }

            XMLElement::XMLElementType type = element->mType;
            // Comment text is taken literally, quotes and '<' included, until "-->"; "<!-- hi -->"
            // gives the text "hi ".
            if (type == XMLElement::TYPE_COMMENT) {
                std::string& text = element->mInstruction;
                text += LowByte(c);
                if (c == '>' && text.size() >= 3 && text[text.size() - 3] == '-' && text[text.size() - 2] == '-') {
                    text.resize(text.size() - 3);
                    complete = true;
                }
                continue;
            }
            // Characters up to the first white space form the target in mValue; that space and
            // everything after it go to mInstruction. Quotes are not special here, so the first
            // "?>" ends the instruction: <?xml version="1.0"?> gives xml and ' version="1.0"'.
            if (type == XMLElement::TYPE_INSTRUCTION) {
                std::string& target = (!element->mInstruction.empty() || IsSpaceWide(c)) ? element->mInstruction
                                                                                          : element->mValue;
                target += LowByte(c);
                if (c == '>' && EndsWith(target, "?>")) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            bool inTag = type == XMLElement::TYPE_START || type == XMLElement::TYPE_END;
            // Inside a tag, quote marks only toggle quoting and are dropped. In text they are
            // kept, and any '<', '>' or white space between them is stored as text.
            if (c == '"') {
                inQuotes = !inQuotes;
                if (!inQuotes)
                    valueClosed = true;
                if (!inTag)
                    store(c);
                continue;
            }
            if (inQuotes) {
                store(c);
                continue;
            }
            if (c == '<') {
                if (type == XMLElement::TYPE_TEXT) {
                    mPending.push_back(c);
                    complete = true;
                } else if (type == XMLElement::TYPE_NONE) {
                    element->mType = XMLElement::TYPE_START;
                } else {
                    Fail("Unexpected '<'");
                    return false;
                }
                continue;
            }
            if (c == '>') {
                if (!inTag) {
                    Fail("Unexpected '>'");
                    return false;
                }
                // A start tag closes itself in three ways: a pending attribute named "/" (<a x="1"
                // />), an attribute value ending in '/' (<a x=1/>, and also <a x="1/">), or a name
                // ending in '/' (<br/>).
                if (type == XMLElement::TYPE_START) {
                    bool selfClosing = false;
                    if (attributeName == u"/") {
                        selfClosing = true;
                    } else if (!attributeName.empty()) {
                        std::string name = WideToString(DecodeXMLEntitiesW(attributeName));
                        finishAttribute();
                        std::string value = element->mAttributes[name];
                        if (!value.empty() && value.back() == '/') {
                            value.pop_back();
                            AddAttribute(element, name, DecodeXMLEntities(value));
                            selfClosing = true;
                        }
                    } else if (!element->mValue.empty() && element->mValue.back() == '/') {
                        element->mValue.pop_back();
                        selfClosing = true;
                    }
                    // Every element copies the names of those around it: deep nesting
                    // costs time quadratic in the depth.
                    if (mDepth >= XmlInput::kMaxNesting) {
                        Fail(XmlInput::NestingRefusal());
                        return false;
                    }
                    // The check comes before the increment, so at most kMaxNesting elements are
                    // open at once; a self-closing element counts until its synthetic end tag is
                    // read.
                    ++mDepth;
                    if (selfClosing) {
                        // The end tag is pushed in reverse so it comes out in order on the next
                        // call. It then passes through the normal end-tag matching, which keeps
                        // mDepth and mSection balanced.
                        std::string endTag = "</" + element->mValue + ">";
                        for (auto it = endTag.rbegin(); it != endTag.rend(); ++it)
                            mPending.push_back(char16_t(static_cast<unsigned char>(*it)));
                    }
                    if (!mSection.empty())
                        mSection += '/';
                    mSection += element->mValue;
                } else {
                    size_t slash = mSection.rfind('/');
                    // Only the last name of the path must match; a stray end tag with nothing open
                    // fails as "Unexpected End".
                    std::string open = slash == std::string::npos ? mSection : mSection.substr(slash + 1);
                    if (mSection.empty()) {
                        Fail("Unexpected End");
                        return false;
                    }
                    if (open != element->mValue) {
                        Fail("End '" + element->mValue + "' Doesn't Match Start '" + open + "'");
                        return false;
                    }
                    mSection.resize(slash == std::string::npos ? 0 : slash);
                    --mDepth;
                }
                complete = true;
                continue;
            }
            if (c == '/' && type == XMLElement::TYPE_START && element->mValue.empty()) {
                element->mType = XMLElement::TYPE_END;
                continue;
            }
            if (c == '?' && type == XMLElement::TYPE_START && element->mValue.empty()) {
                element->mType = XMLElement::TYPE_INSTRUCTION;
                continue;
            }
            if (IsSpaceByte(c)) {
                if (!element->mValue.empty())
                    spaceSeen = true;
                // A comment is recognised only when white space follows "<!--"; "<!--x-->" reads
                // as a start tag named "!--x--".
                if (type == XMLElement::TYPE_START && element->mValue == "!--")
                    element->mType = XMLElement::TYPE_COMMENT;
                continue;
            }
            if (c <= 32) {
                Fail("Illegal Character");
                return false;
            }
            store(c);
        }

        // Entities are decoded in the value only, and mInstruction keeps them as written: "a &amp;
        // b" gives "a & b".
        element->mValue = DecodeXMLEntities(element->mValue);
        if (element->mType == XMLElement::TYPE_COMMENT && !mAllowComments)
            continue;
        return true;
    }
}

} // namespace Zorva
