/*
 * Reads descriptor files as a character stream that CommandReader cuts into semicolon-terminated
 * commands, dropping comment lines and leading blanks while tracking quotes and escapes. Each
 * command text goes to ParseLine, which tokenises it through ParseArgumentsAt into a
 * ListDataElement tree and passes that to HandleCommand. While a command runs, mCurrentLine and
 * mCurrentLineNum describe it, and LoadDescriptor clears both afterwards. List elements own their
 * children and free them on Clear, destruction or assignment.
 */
#include "framework/graphics/DescParser.h"

#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"

namespace Zorva {

// Deep copy: each child is duplicated, so the two lists never share elements, and the base copy
// keeps mIsList true.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other)
{
    mElementVector.reserve(other.mElementVector.size());
    for (const DataElement* element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    // Without this guard Clear would delete the very elements that are about to be duplicated.
    if (&other == this)
        return *this;
    Clear();
    for (const DataElement* element : other.mElementVector)
        mElementVector.push_back(element->Duplicate());
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

void ListDataElement::Clear()
{
    for (DataElement* element : mElementVector)
        delete element;
    mElementVector.clear();
}

bool IsImmediate(const std::string& text)
{
    if (text.empty())
        return false;
    char c = text[0];
    // Only the first character decides: "-5" and "'a'" are immediate, while "Width" and an empty
    // string are not.
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

DescParser::~DescParser() = default;

bool DescParser::Error(const std::string& message)
{
    mError = message;
    return false;
}

DataElement* DescParser::FindDataElement(const std::string& name)
{
    auto it = mDefineMap.find(StringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

std::string DescParser::DataElementToString(const DataElement* element)
{
    // Recurses into nested lists, so a list holding a and a list of b and c prints "(a, (b, c))",
    // and an empty list prints "()".
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mString;
    const auto* list = static_cast<const ListDataElement*>(element);
    std::string text = "(";
    for (size_t i = 0; i < list->mElementVector.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += DataElementToString(list->mElementVector[i]);
    }
    return text + ")";
}

namespace {

// Cuts the file into commands. The state carries over between chunks of the file.
class CommandReader {
public:
    explicit CommandReader(DescParser* parser) : mParser(parser) {}

    // False when a command failed; reading stops there.
    bool Feed(char c)
    {
        if (c == '\r')
            return true;
        if (c == '\n')
            ++mLineCounter;
        // A '#' starts a comment only as the first non-blank character of a line or after a ';'.
        // Anywhere else it is ordinary text.
        if (mAtLineStart) {
            if (c == ' ' || c == '\t' || c == '\n')
                return true;
            mAtLineStart = false;
            if (c == '#')
                mInComment = true;
        }
        if (mInComment) {
            if (c == '\n') {
                mInComment = false;
                mAtLineStart = true;
            }
            return true;
        }
        if (mEscapePending) {
            // The escaped character follows its backslash into the text and never changes
            // the quote state.
            mEscapePending = false;
            Append('\\');
            Append(c);
            if (c == '\n')
                mAtLineStart = true;
            return true;
        }
        // Line ends stay in the command because commands end only at ';'. ParseArgumentsAt later
        // treats them as separators.
        if (c == '\n') {
            mAtLineStart = true;
            Append(c);
            return true;
        }
        bool inQuotes = mInSingleQuotes || mInDoubleQuotes;
        if (inQuotes && c == '\\') {
            mEscapePending = true;
            return true;
        }
        // A ';' inside quotes stays text, so "Define A 'x;y';" forms one command.
        if (c == '\'' && !mInDoubleQuotes)
            mInSingleQuotes = !mInSingleQuotes;
        else if (c == '"' && !mInSingleQuotes)
            mInDoubleQuotes = !mInDoubleQuotes;
        else if (c == ';' && !inQuotes)
            return EndCommand();
        Append(c);
        return true;
    }

    bool EndCommand()
    {
        if (mEscapePending)
            Append('\\');
        bool ok = true;
        // Empty text, as from ";;" or a file ending in ';', calls nothing and counts as success.
        if (!mCommand.empty()) {
            mParser->mCurrentLine = mCommand;
            ok = mParser->ParseLine(mCommand);
        }
        mCommand.clear();
        mParser->mCurrentLine.clear();
        mAtLineStart = true;
        mInSingleQuotes = false;
        mInDoubleQuotes = false;
        mEscapePending = false;
        mInComment = false;
        return ok;
    }

private:
    void Append(char c)
    {
        // The line number is taken from the first kept character, so skipped blanks and comment
        // lines before a command do not move its start.
        if (mCommand.empty())
            mParser->mCurrentLineNum = mLineCounter + 1;
        mCommand += c;
    }

    DescParser* mParser;
    std::string mCommand;
    int mLineCounter = 0;
    bool mAtLineStart = true;
    bool mInSingleQuotes = false;
    bool mInDoubleQuotes = false;
    bool mEscapePending = false;
    bool mInComment = false;
};

} // namespace

bool DescParser::LoadDescriptor(const std::string& fileName)
{
    // When the file cannot be opened the result is false with mError empty, which tells it apart
    // from a failed command.
    mError.clear();
    PakFileHandle* file = PakOpen(fileName, "r");
    if (file == nullptr)
        return false;

    CommandReader reader(this);
    bool ok = true;
    char chunk[4096];
    size_t count;
    // The 4096-byte chunks split the file at arbitrary points, which is why the reader keeps its
    // state between Feed calls. A failed command stops both loops at once.
    while (ok && (count = PakRead(chunk, 1, sizeof(chunk), file)) > 0) {
        for (size_t i = 0; i < count && ok; ++i)
            ok = reader.Feed(chunk[i]);
    }
    if (ok)
        ok = reader.EndCommand();

    mCurrentLine.clear();
    mCurrentLineNum = 0;
    PakClose(file);
    return ok;
}

bool DescParser::ParseArguments(const std::string& text, ListDataElement* list, bool expectListEnd, int* position)
{
    // A zero or negative position reads from 0. The depth starts at 1 for a list already opened,
    // so the nesting limit counts it.
    size_t at = position != nullptr && *position > 0 ? size_t(*position) : 0;
    bool ok = ParseArgumentsAt(text, list, expectListEnd, at, expectListEnd ? 1 : 0);
    if (position != nullptr)
        *position = int(at);
    return ok;
}

bool DescParser::ParseArgumentsAt(const std::string& text, ListDataElement* list, bool expectListEnd,
                                  size_t& position, int depth)
{
    bool inSingleQuotes = false;
    bool inDoubleQuotes = false;
    bool escapePending = false;
    SingleDataElement* current = nullptr;
    auto add = [&](char c) {
        if (current == nullptr) {
            current = new SingleDataElement();
            list->mElementVector.push_back(current);
        }
        current->mString += c;
    };

    for (; position < text.size(); ++position) {
        char c = text[position];
        // Inside and outside quotes alike, a backslash is dropped and the next character is kept,
        // so "a\,b" becomes the single token "a,b".
        if (escapePending) {
            escapePending = false;
            add(c);
            continue;
        }
        if (c == '\\') {
            escapePending = true;
            continue;
        }
        // Quote characters stay in the token and join it to its neighbours, so ab'c d'e is one
        // token.
        if (c == '\'' && !inDoubleQuotes) {
            inSingleQuotes = !inSingleQuotes;
            add(c);
            continue;
        }
        if (c == '"' && !inSingleQuotes) {
            inDoubleQuotes = !inDoubleQuotes;
            add(c);
            continue;
        }
        if (inSingleQuotes || inDoubleQuotes) {
            add(c);
            continue;
        }
        switch (c) {
        case ')':
            if (expectListEnd)
                return true;
            return Error("Unexpected List End");
        // A '(' glued to a token, as in "a(b)", is an error. After the nested call, position sits
        // on its ')', which the loop's increment steps past.
        case '(': {
            if (current != nullptr)
                return Error("Unexpected List Start");
            // Depth grows by one per '('. Starting from the top call at 0, 64 nested levels pass
            // and the 65th fails.
            if (depth >= kMaxListDepth)
                return Error("Lists Nested Too Deeply");
            auto* nested = new ListDataElement();
            ++position;
            // On failure the partial nested list is freed here, while elements already appended to
            // the caller's list stay owned by that list.
            if (!ParseArgumentsAt(text, nested, true, position, depth + 1)) {
                delete nested;
                return false;
            }
            list->mElementVector.push_back(nested);
            break;
        }
        case ' ':
        case '\t':
        case '\n':
        case ',':
            current = nullptr;
            break;
        default:
            add(c);
            break;
        }
    }

    if (inSingleQuotes)
        return Error("Unterminated Single Quotes");
    if (inDoubleQuotes)
        return Error("Unterminated Double Quotes");
    if (expectListEnd)
        return Error("Unterminated List");
    return true;
}

bool DescParser::ParseLine(const std::string& line)
{
    // params is destroyed on return, so HandleCommand must duplicate any element it wants to keep.
    ListDataElement params;
    if (!ParseArguments(line, &params, false, nullptr))
        return false;
    if (params.mElementVector.empty())
        return true;
    // A command that starts with a list, such as "(a) b", has no command word.
    if (params.mElementVector[0]->mIsList)
        return Error("Missing Command");
    return HandleCommand(params);
}

} // namespace Zorva
