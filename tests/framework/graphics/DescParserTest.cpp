/*
 * Tests the descriptor parser by writing descriptor text to a temporary file and loading it with a
 * subclass that records each handled command and each reported error, tagged with the line number
 * and command text current at that moment. The table-driven test checks the recorded commands, the
 * load result, the errors and that the line state is cleared afterwards, on success and on failure
 * alike. The remaining tests call the parser's pieces directly: argument parsing from a shared
 * position, deep copies of lists, immediate-token detection and case-insensitive define lookup.
 */
#include "framework/graphics/DescParser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorva;

namespace {

// Records every command as "line:(word, arguments...)" and every error with the line and
// text of the command being handled. The command word "FAIL" fails.
class RecordingParser : public DescParser {
public:
    std::vector<std::string> mCommands;
    std::vector<std::string> mErrors;

    bool HandleCommand(const ListDataElement& params) override
    {
        mCommands.push_back(std::to_string(mCurrentLineNum) + ":" + DataElementToString(&params));
        // A command that starts with a list stops at "Missing Command" and records nothing, so in
        // these cases the first element is always a word when this line runs.
        if (static_cast<const SingleDataElement*>(params.mElementVector[0])->mString == "FAIL")
            return Error("Command Failed");
        return true;
    }
    // Returns the base class's result, so a failing command also fails LoadDescriptor, and
    // GetErrorText still holds the message.
    bool Error(const std::string& message) override
    {
        // mCurrentLine is the whole command text and can contain line breaks, as in "Bad
        // (a\nb\nc".
        mErrors.push_back(message + " @" + std::to_string(mCurrentLineNum) + " [" + mCurrentLine + "]");
        return DescParser::Error(message);
    }
};

// One table row: the file text, the recordings expected in order, and the expected LoadDescriptor
// result.
struct ParserCase {
    const char* name;
    std::string file;
    std::vector<std::string> commands;
    bool ok;
    std::vector<std::string> errors;
};

// Builds a command whose argument is nested depth lists deep; Nested(2) gives "Cmd ((x))".
std::string Nested(int depth)
{
    return "Cmd " + std::string(size_t(depth), '(') + "x" + std::string(size_t(depth), ')');
}

// Gives the same nesting as DataElementToString prints it; one-element lists have no commas, so
// depth 2 gives "((x))".
std::string NestedText(int depth)
{
    std::string text = "x";
    for (int i = 0; i < depth; ++i)
        text = "(" + text + ")";
    return text;
}

const std::vector<ParserCase>& Cases()
{
    // Built once because the last case makes a string of about 200000 characters.
    static const std::vector<ParserCase> cases = {
        {"semicolon separates", "A b; C d", {"1:(A, b)", "1:(C, d)"}, true, {}},
        {"line end does not separate", "A b\nC d", {"1:(A, b, C, d)"}, true, {}},
        {"carriage returns dropped", "A b\r\nC d;\r\nE", {"1:(A, b, C, d)", "3:(E)"}, true, {}},
        {"last command needs no semicolon", "A;\n\n  B c", {"1:(A)", "3:(B, c)"}, true, {}},
        {"comment lines", "# first\nA b;\n   # indented\nC", {"2:(A, b)", "4:(C)"}, true, {}},
        {"comment inside a command", "A b\n  # between\n  c", {"1:(A, b, c)"}, true, {}},
        {"comment after a semicolon", "A b; # rest of line\nC", {"1:(A, b)", "2:(C)"}, true, {}},
        {"hash inside a line is ordinary", "A x#y", {"1:(A, x#y)"}, true, {}},
        {"nested lists", "Cmd (a, b (c d)) e", {"1:(Cmd, (a, b, (c, d)), e)"}, true, {}},
        {"commas and blanks interchangeable", "Cmd a,b\t,c", {"1:(Cmd, a, b, c)"}, true, {}},
        {"token after closing parenthesis", "Cmd (a)b", {"1:(Cmd, (a), b)"}, true, {}},
        {"empty list", "Cmd ()", {"1:(Cmd, ())"}, true, {}},
        {"doubled quote stays one token", "Cmd 'it''s'", {"1:(Cmd, 'it''s')"}, true, {}},
        {"backslash joins words", "Cmd a\\ b", {"1:(Cmd, a b)"}, true, {}},
        {"backslash escapes a parenthesis", "Cmd a\\(b", {"1:(Cmd, a(b)"}, true, {}},
        {"escaped quote inside quotes", "Cmd \"a\\\"b\" c", {"1:(Cmd, \"a\"b\", c)"}, true, {}},
        {"escaped backslash inside quotes", "Cmd \"a\\\\\"", {"1:(Cmd, \"a\\\")"}, true, {}},
        {"quotes inside a token", "Cmd ab'c d'e", {"1:(Cmd, ab'c d'e)"}, true, {}},
        {"double quote inside single quotes", "Cmd '\"' x", {"1:(Cmd, '\"', x)"}, true, {}},
        {"semicolon inside quotes", "Cmd \"a;b\"; X", {"1:(Cmd, \"a;b\")", "1:(X)"}, true, {}},
        {"separators only are ignored", ";;  ; ,;X", {"1:(X)"}, true, {}},
        {"blank file", "  \n\n\t\n", {}, true, {}},
        {"missing command", "(a b) c", {}, false, {"Missing Command @1 [(a b) c]"}},
        {"unexpected list start", "Cmd a(b)", {}, false, {"Unexpected List Start @1 [Cmd a(b)]"}},
        {"unexpected list end", "A;\nCmd a)", {"1:(A)"}, false, {"Unexpected List End @2 [Cmd a)]"}},
        {"unterminated single quotes swallow the file", "Cmd 'abc; X y;\nZ",
         {}, false, {"Unterminated Single Quotes @1 [Cmd 'abc; X y;\nZ]"}},
        {"unterminated double quotes", "Cmd \"abc", {}, false, {"Unterminated Double Quotes @1 [Cmd \"abc]"}},
        {"unterminated list", "Cmd (a (b)", {}, false, {"Unterminated List @1 [Cmd (a (b)]"}},
        {"error reports the first line of a long command", "X 1;\n\n\n\n\n\nBad (a\nb\nc",
         {"1:(X, 1)"}, false, {"Unterminated List @7 [Bad (a\nb\nc]"}},
        {"failing command stops the file", "A; FAIL x; B", {"1:(A)", "1:(FAIL, x)"}, false,
         {"Command Failed @1 [FAIL x]"}},
        {"deepest list accepted", Nested(DescParser::kMaxListDepth),
         {"1:(Cmd, " + NestedText(DescParser::kMaxListDepth) + ")"}, true, {}},
        {"deeper list is an error with its line", "A;\n" + Nested(DescParser::kMaxListDepth + 1), {"1:(A)"}, false,
         {"Lists Nested Too Deeply @2 [" + Nested(DescParser::kMaxListDepth + 1) + "]"}},
        {"very deep list is an error, not a deep recursion", "\n" + Nested(100000), {}, false,
         {"Lists Nested Too Deeply @2 [" + Nested(100000) + "]"}},
    };
    return cases;
}

TEST(DescParserTest, CommandsFromFiles)
{
    TestSupport::TempDir folder;
    // One file is rewritten for each case, and every case gets a fresh parser, so no recordings
    // carry over.
    for (const ParserCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("font.txt", c.file);
        RecordingParser parser;
        EXPECT_EQ(parser.LoadDescriptor(folder.File("font.txt")), c.ok);
        EXPECT_EQ(parser.mCommands, c.commands);
        EXPECT_EQ(parser.mErrors, c.errors);
        EXPECT_EQ(parser.mCurrentLineNum, 0);
        EXPECT_EQ(parser.mCurrentLine, "");
        if (!c.errors.empty()) {
            // The error text is the bare message, so appending " @" must match the start of the
            // last recorded error; "Command Failed" matches "Command Failed @1 [FAIL x]".
            EXPECT_EQ(parser.GetErrorText() + " @", c.errors.back().substr(0, parser.GetErrorText().size() + 2));
        }
    }
}

TEST(DescParserTest, MissingFileFailsSilently)
{
    TestSupport::TempDir folder;
    RecordingParser parser;
    // A file that cannot be opened returns false without calling Error, so nothing is recorded and
    // the error text stays empty.
    EXPECT_FALSE(parser.LoadDescriptor(folder.File("absent.txt")));
    EXPECT_TRUE(parser.mErrors.empty());
    EXPECT_EQ(parser.GetErrorText(), "");
}

TEST(DescParserTest, NestedListsShareThePosition)
{
    RecordingParser parser;
    ListDataElement list;
    // Index 4 is the blank after "skip", so that word is never read.
    int position = 4;
    std::string text = "skip a (b c) d";
    ASSERT_TRUE(parser.ParseArguments(text, &list, false, &position));
    // At the top level, parsing runs to the end of the text, 14 characters here.
    EXPECT_EQ(position, int(text.size()));
    EXPECT_EQ(DescParser::DataElementToString(&list), "(a, (b, c), d)");

    ListDataElement inner;
    // Inside a list, parsing starts just after the opening parenthesis and stops on the closing
    // one, leaving the following "z" unread.
    position = 1;
    ASSERT_TRUE(parser.ParseArguments("(x y) z", &inner, true, &position));
    EXPECT_EQ(position, 4); // on the closing parenthesis
    EXPECT_EQ(DescParser::DataElementToString(&inner), "(x, y)");
}

TEST(DescParserTest, ListsCopyDeeply)
{
    RecordingParser parser;
    ListDataElement list;
    ASSERT_TRUE(parser.ParseArguments("a (b (c))", &list, false, nullptr));
    ListDataElement copy(list);
    ListDataElement assigned;
    assigned = list;
    // Clearing the source after copying shows that both the copy constructor and assignment copied
    // the nested elements, not shared them.
    list.Clear();
    EXPECT_EQ(DescParser::DataElementToString(&copy), "(a, (b, (c)))");
    EXPECT_EQ(DescParser::DataElementToString(&assigned), "(a, (b, (c)))");
    std::unique_ptr<DataElement> duplicate(copy.Duplicate());
    EXPECT_TRUE(duplicate->mIsList);
    // Distinct pointers for the nested list show that Duplicate copies deeply as well.
    EXPECT_NE(static_cast<ListDataElement*>(duplicate.get())->mElementVector[1], copy.mElementVector[1]);
}

TEST(DescParserTest, ImmediateTokens)
{
    // Tokens starting with a digit, a sign or a quote count, even when more letters follow, as
    // "9x" shows.
    for (const char* text : {"0", "9x", "-1", "+2", "'a'", "\"b\""})
        EXPECT_TRUE(IsImmediate(text)) << text;
    for (const char* text : {"", "a", "_1", "(", "#"})
        EXPECT_FALSE(IsImmediate(text)) << text;
}

TEST(DescParserTest, FindDataElementUpperCasesTheName)
{
    RecordingParser parser;
    // Keys are stored in upper case; the lookups below use other cases of the same name.
    parser.mDefineMap["WIDTH"] = std::make_unique<SingleDataElement>("12");
    ASSERT_NE(parser.FindDataElement("width"), nullptr);
    EXPECT_EQ(DescParser::DataElementToString(parser.FindDataElement("Width")), "12");
    EXPECT_EQ(parser.FindDataElement("height"), nullptr);
}

} // namespace
