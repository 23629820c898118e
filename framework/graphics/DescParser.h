#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zorva {

// A value of a descriptor command: one token or a list of further values.
class DataElement {
public:
    bool mIsList = false;

    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
    virtual ~DataElement() = default;

    // A new deep copy owned by the caller.
    virtual DataElement* Duplicate() const = 0;
};

// One token exactly as written: quotes kept, backslash escapes already resolved.
class SingleDataElement : public DataElement {
public:
    std::string mString;

    SingleDataElement() = default;
    explicit SingleDataElement(const std::string& text) : mString(text) {}
    SingleDataElement(const SingleDataElement&) = default;
    SingleDataElement& operator=(const SingleDataElement&) = default;

    DataElement* Duplicate() const override { return new SingleDataElement(*this); }
};

// An ordered list of owned values; copies are deep.
class ListDataElement : public DataElement {
public:
    std::vector<DataElement*> mElementVector;

    ListDataElement() { mIsList = true; }
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;

    DataElement* Duplicate() const override { return new ListDataElement(*this); }
    // Deletes every element.
    void Clear();
};

// True for a literal token: a digit, '-', '+' or a quote first. Any other token names
// a definition.
bool IsImmediate(const std::string& text);

// The reader of the font descriptor language: commands separated by semicolons (not by
// line ends), '#' comment lines, tokens with single and double quotes and backslash
// escapes, and parenthesised lists. Every command is handed to HandleCommand of the
// derived class; the first failing command stops the file.
class DescParser {
public:
    // Lists may nest this deep; deeper input is an error, not a deep recursion.
    static constexpr int kMaxListDepth = 64;

    std::string mError;
    int mCurrentLineNum = 0;   // line on which the command being handled began; 0 outside a load
    std::string mCurrentLine;  // text of the command being handled; empty outside a load
    std::map<std::string, std::unique_ptr<DataElement>> mDefineMap; // keys upper case

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;
    virtual ~DescParser();

    // Stores the message and returns false; every failure is reported through here.
    virtual bool Error(const std::string& message);
    // The definition of the upper-cased name, or null; it stays owned by the parser.
    virtual DataElement* FindDataElement(const std::string& name);
    // Element 0 is the command word, the rest its arguments.
    virtual bool HandleCommand(const ListDataElement& params) = 0;

    // Reads a descriptor through the archive layer and runs its commands. False, without
    // a report, when the file cannot be opened; false when a command failed.
    bool LoadDescriptor(const std::string& fileName);
    // Tokenises one command and dispatches it; a command of separators only does nothing.
    bool ParseLine(const std::string& line);
    // Appends the values of the text to the list. A null position reads from 0; nested
    // lists share the caller's position, which is left on the closing parenthesis.
    bool ParseArguments(const std::string& text, ListDataElement* list, bool expectListEnd, int* position);
    // A token as stored (quotes included); a list as "(a, b, (c, d))".
    static std::string DataElementToString(const DataElement* element);

    const std::string& GetErrorText() const { return mError; }

private:
    bool ParseArgumentsAt(const std::string& text, ListDataElement* list, bool expectListEnd, size_t& position,
                          int depth);
};

} // namespace Zorva
