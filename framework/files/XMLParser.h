#pragma once

#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zorva {

// One element read by XMLParser. The caller owns it and passes the same record to
// every call.
class XMLElement {
public:
    enum XMLElementType : int32_t {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    XMLElementType mType = TYPE_NONE;
    // The names of the open start tags joined by "/" when the element began.
    std::string mSection;
    // Tag name, text, instruction target, or "!--" for a comment.
    std::string mValue;
    // What follows an instruction's target (its leading white space kept), or the text
    // of a comment; without the closing "?>" or "-->".
    std::string mInstruction;
    // A repeated attribute keeps the value given last.
    std::map<std::string, std::string> mAttributes;
    // Attribute names in the order they were given.
    std::vector<std::string> mAttributeOrder;
};

// The framework's pull reader of XML-like files: one element per NextElement call.
// Lenient: no validation, no DTD, no CDATA; white space in text is collapsed; attribute
// values may be quoted or not; "/>" yields a start tag and then its end tag. End tags
// must match the open start tag. An element nested deeper than XmlInput::kMaxNesting is an
// error ("elements nested deeper than 256"). Files are read through the archive layer; the
// character reader (bytes, UTF-8 or UTF-16) is chosen by the byte-order mark.
class XMLParser {
public:
    enum CharReader { READER_BYTE, READER_UTF8, READER_UTF16 };

    XMLParser() = default;
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // False, with the error "Unable to open file <name>" and line 0, when it cannot be opened.
    bool OpenFile(const std::string& fileName);
    // Reads a byte string instead of a file; each byte is one character.
    void SetStringSource(const std::string& source);
    void SetStringSourceW(const WideString& source);

    // True when an element was read; false at the end of the input (no error) or on an
    // error (HasFailed, GetErrorText and GetCurrentLineNum tell what and where).
    bool NextElement(XMLElement* element);

    std::string GetErrorText() const { return mErrorText; }
    std::string GetFileName() const { return mFileName; }
    int GetCurrentLineNum() const { return mLineNum; }
    bool HasFailed() const { return mHasFailed; }

    // Comments are skipped unless this is switched on.
    void AllowComments(bool allow) { mAllowComments = allow; }
    // Keeps this character reader for files opened later instead of looking at the mark.
    void ForceCharReader(CharReader reader)
    {
        mCharReader = reader;
        mNoDetection = true;
    }
    CharReader GetCharReader() const { return mCharReader; }

private:
    enum ReadResult { READ_OK, READ_END, READ_INVALID };

    ReadResult TakeChar(char16_t& c);
    ReadResult ReadByteChar(char16_t& c);
    ReadResult ReadUTF8Char(char16_t& c);
    ReadResult ReadUTF16Char(char16_t& c);
    bool ReadByte(uint8_t& b);
    void ChooseCharReader();
    void Fail(const std::string& text);

    std::string mFileName;
    std::string mErrorText;
    int32_t mLineNum = 0;
    PakFileHandle* mFile = nullptr;
    bool mHasFailed = false;
    bool mAllowComments = false;
    std::vector<char16_t> mPending; // a stack: the last character comes out first
    std::string mSection;
    int32_t mDepth = 0; // open elements; more than XmlInput::kMaxNesting are refused
    CharReader mCharReader = READER_UTF8;
    bool mNoDetection = false;
    bool mFirstChar = false;
    bool mByteSwap = false;
};

// Replaces the entities lt, amp, gt, quot, apos, nbsp (a space) and cr (a line feed);
// an unknown "&name;" becomes "&", and an '&' with no ';' after it stays as it is.
std::string DecodeXMLEntities(const std::string& text);
WideString DecodeXMLEntitiesW(const WideString& text);

} // namespace Zorva
