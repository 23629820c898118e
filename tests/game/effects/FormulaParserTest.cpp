/*
 * Checks a formula parser and evaluator using a table of formula cases and several focused tests.
 * Each table row runs twice. The first run uses a FormulaParser through RunFormula, which catches
 * ParserError and copies its code, message, token and position into an Outcome. The second run
 * uses EvaluateFormula, which the table expects to give the row's result, with 0 when an error
 * occurs. Variables live in a FormulaVariableMap passed by pointer; assignments write into it, and
 * a null map leaves every name undefined. The other tests cover case-sensitive names, single-use
 * parses, error formatting, overflowing numbers, nesting depth and random input.
 */
#include "game/effects/FormulaParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

namespace {

// Marks that no ParserError was thrown; every error code in the table is zero or above.
constexpr int kNoError = -1;

// One table row. The result is compared with the parser's value only when errorCode is kNoError,
// but it is always compared with EvaluateFormula, so every error row keeps result at 0.
struct FormulaCase {
    std::string formula;
    // A variable x set to this value before the run, when present.
    std::optional<double> x;
    double result;
    // Expected ParserError code, or kNoError.
    int errorCode;
    // Expected full message text, already formatted with token and position; empty when no error
    // is expected.
    std::string message;
};

// The error a parse and evaluation raise, or kNoError with the value.
struct Outcome {
    // Stays 0 when Parse or Evaluate throws, because the assignment from Evaluate never happens.
    double value = 0;
    int code = kNoError;
    std::string message;
    std::string token;
    // Only meaningful when code is not kNoError.
    int position = 0;
};

// Parses and then evaluates with one parser, so a parse error skips Evaluate. A ParserError from
// either step fills the error fields. Exceptions of other types are not caught here.
Outcome RunFormula(const std::string& formula, FormulaVariableMap* variables)
{
    Outcome outcome;
    FormulaParser parser(formula);
    parser.SetVariables(variables);
    try {
        parser.Parse();
        outcome.value = parser.Evaluate();
    } catch (const ParserError& error) {
        outcome.code = error.GetCode();
        outcome.message = error.GetMessageText();
        outcome.token = error.GetToken();
        outcome.position = error.GetPosition();
    }
    return outcome;
}

class FormulaTable : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTable, ResultAndError)
{
    const FormulaCase& c = GetParam();
    FormulaVariableMap variables;
    if (c.x)
        SetFormulaVariable(variables, "x", *c.x);
    Outcome outcome = RunFormula(c.formula, &variables);
    EXPECT_EQ(outcome.code, c.errorCode);
    EXPECT_EQ(outcome.message, c.message);
    if (c.errorCode == kNoError) {
        // Exact double equality; the expected values in the table are written so that this holds.
        EXPECT_EQ(outcome.value, c.result);
    }

    // A fresh map keeps an assignment from the first run, such as "x = 4 + 1", from leaking into
    // the second run.
    FormulaVariableMap fresh;
    if (c.x)
        SetFormulaVariable(fresh, "x", *c.x);
    EXPECT_EQ(EvaluateFormula(&fresh, c.formula), c.result);
}

// The rows pin the current behaviour. Unary minus binds looser than ^, so "-2^2" is -4, and ^
// groups from the left, so "2^3^2" is 64. A divisor of 0.00000001 counts as zero but 0.000001 does
// not. A second decimal point ends the number, so "1.5.2" is 1.5. With x = 3, "2x" gives 3; "2 3"
// gives 3 and "1 + 2 3" gives 5. A newline is whitespace but a tab is an undefined token. Some
// messages report position -1.
const FormulaCase kFormulas[] = {
    {"", {}, 0, 8, "Expression is empty."},
    {"   ", {}, 0, 8, "Expression is empty."},
    {"-3", {}, -3, kNoError, ""},
    {"-2^2", {}, -4, kNoError, ""},
    {"(-2)^2", {}, 4, kNoError, ""},
    {"--2", {}, 0, 0, "Unexpected operator \"-\" found at position 2"},
    {"2^3^2", {}, 64, kNoError, ""},
    {"2+3*4", {}, 14, kNoError, ""},
    {"(2+3)*4", {}, 20, kNoError, ""},
    {"7/2", {}, 3.5, kNoError, ""},
    {"1/0", {}, 0, 9, "Divide by zero"},
    {"1/0.00000001", {}, 0, 9, "Divide by zero"},
    {"1/0.000001", {}, 1000000, kNoError, ""},
    {"1.5.2", {}, 1.5, kNoError, ""},
    {".5*4", {}, 2, kNoError, ""},
    {".", {}, 0, kNoError, ""},
    {"2x", 3.0, 3, kNoError, ""},
    {"x = 4 + 1", {}, 5, kNoError, ""},
    {"2 = 3", {}, 0, 4, "Unexpected variable \"2\" found at position -1"},
    {"(x = 1)", {}, 0, 6, "Missing parenthesis"},
    {"a = b = 1", {}, 0, 0, "Unexpected operator \"=\" found at position 7"},
    {"= 3", {}, 0, 2, "Unexpected end of formula at position -1"},
    {"(2+3", {}, 0, 11, "Internal error"},
    {"2+3)", {}, 0, 6, "Missing parenthesis"},
    {"2+)", {}, 0, 6, "Missing parenthesis"},
    {"2+", {}, 0, 2, "Unexpected end of formula at position -1"},
    {"()", {}, 0, 8, "Expression is empty."},
    {"t", {}, 0, 7, "Invalid function, variable or constant name."},
    {"2 $ 3", {}, 0, 1, "Undefined token \"\" found at position 2."},
    {"4\n+5", {}, 4, kNoError, ""},
    {"4\t+5", {}, 0, 1, "Undefined token \"\" found at position 1."},
    {"2*-3", {}, 0, 0, "Unexpected operator \"-\" found at position 3"},
    {"x*2.50", 1.5, 3.75, kNoError, ""},
    {"2.50*/3", {}, 0, 0, "Unexpected operator \"/\" found at position 6"},
    {"1 + 2 3", {}, 5, kNoError, ""},
    {"2 3", {}, 3, kNoError, ""},
    {"x_1 + 1", {}, 0, 7, "Invalid function, variable or constant name."},
};

// Each row becomes its own ResultAndError instance.
INSTANTIATE_TEST_SUITE_P(Formulas, FormulaTable, testing::ValuesIn(kFormulas));

TEST(FormulaParser, AssignmentStoresIntoTheVariables)
{
    FormulaVariableMap variables;
    EXPECT_EQ(EvaluateFormula(&variables, "x = 4 + 1"), 5);
    EXPECT_EQ(variables.at("x"), 5);
    EXPECT_EQ(EvaluateFormula(&variables, "y = x * 2"), 10);
    EXPECT_EQ(variables.at("y"), 10);
    // Nothing is stored when the assignment fails.
    EXPECT_EQ(EvaluateFormula(&variables, "(z = 1)"), 0);
    // count is used because at() would throw for the missing key.
    EXPECT_EQ(variables.count("z"), 0u);
    // Without a table, names are errors and assignments store nothing.
    EXPECT_EQ(EvaluateFormula(nullptr, "x"), 0);
    // Without a map, the assignment still evaluates to its right-hand side, 7.
    EXPECT_EQ(EvaluateFormula(nullptr, "w = 7"), 7);
}

TEST(FormulaParser, NamesAreCaseSensitive)
{
    FormulaVariableMap variables;
    SetFormulaVariable(variables, "Speed", 2);
    EXPECT_EQ(EvaluateFormula(&variables, "Speed*3"), 6);
    // The lowercase name is undefined, and EvaluateFormula turns that error into 0.
    EXPECT_EQ(EvaluateFormula(&variables, "speed*3"), 0);
}

// One Parse supports one Evaluate. A second Evaluate without a new Parse throws, and SetFormula
// followed by Parse makes the parser usable again.
TEST(FormulaParser, EvaluateConsumesTheParse)
{
    FormulaParser parser("1+2");
    parser.Parse();
    EXPECT_EQ(parser.Evaluate(), 3);
    EXPECT_THROW(parser.Evaluate(), ParserError);
    parser.SetFormula("2*5");
    parser.Parse();
    EXPECT_EQ(parser.Evaluate(), 10);
}

TEST(FormulaParser, ErrorDetails)
{
    Outcome outcome = RunFormula("2+3)", nullptr);
    EXPECT_EQ(outcome.token, ")");
    // The ')' sits at index 3 of "2+3)" but is reported at position 4, one past its index.
    EXPECT_EQ(outcome.position, 4);
    // An error built from a code alone has an empty formula and position -1.
    ParserError error(ParserError::DivideByZero);
    EXPECT_EQ(error.GetFormula(), "");
    EXPECT_EQ(error.GetPosition(), -1);
    // Codes 12 and -1 have no message text.
    EXPECT_EQ(ParserError::GetMessage(12), "");
    EXPECT_EQ(ParserError::GetMessage(-1), "");
    // FormatMessage puts the token into code 0's template as it is, even when the token looks like
    // a placeholder.
    EXPECT_EQ(ParserError::FormatMessage(0, "$TOK$", 3), "Unexpected operator \"$TOK$\" found at position 3");
    // A number token shows as a stream writes a double.
    EXPECT_EQ(RunFormula("2.50 = 1", nullptr).message, "Unexpected variable \"2.5\" found at position -1");
    // Default stream formatting keeps six significant digits, so 1234567.8 shows in exponent form.
    EXPECT_EQ(RunFormula("1234567.8 = 1", nullptr).message, "Unexpected variable \"1.23457e+06\" found at position -1");
}

TEST(FormulaParser, HugeNumbers)
{
    // 400 nines overflow a double to infinity rather than raising an error; 400 zeros after the
    // point underflow to 0.
    EXPECT_EQ(EvaluateFormula(nullptr, std::string(400, '9')), INFINITY);
    EXPECT_EQ(EvaluateFormula(nullptr, "0." + std::string(400, '0') + "1"), 0);
}

// Builds "1" followed by n copies of "+1", whose value is n + 1; for example, Chain(2) is "1+1+1",
// which is 3.
std::string Chain(int operators)
{
    std::string text = "1";
    for (int i = 0; i < operators; ++i)
        text += "+1";
    return text;
}

TEST(FormulaParser, DeepFormulasFailInsteadOfOverflowing)
{
    EXPECT_EQ(EvaluateFormula(nullptr, Chain(9000)), 9001);
    // n operators nest n + 1 nodes deep.
    EXPECT_EQ(RunFormula(Chain(9999), nullptr).value, 10000);
    // 10000 operators pass the depth limit and raise GeneralError, while 9999 still evaluate.
    Outcome deep = RunFormula(Chain(10000), nullptr);
    EXPECT_EQ(deep.code, ParserError::GeneralError);
    EXPECT_EQ(deep.message, "Parser error.");
    // Far deeper chains, and 200000 unclosed brackets, also end in an error that EvaluateFormula
    // turns into 0.
    EXPECT_EQ(EvaluateFormula(nullptr, Chain(200000)), 0);
    EXPECT_EQ(EvaluateFormula(nullptr, std::string(200000, '(') + "1"), 0);
}

// Random strings that mix the formula alphabet with arbitrary bytes must not crash or let an
// exception escape EvaluateFormula, with or without a map. The results are ignored.
TEST(FormulaParser, AnyBytesGiveANumber)
{
    // A fixed seed makes every run try the same strings.
    std::mt19937 generator(20240611);
    const std::string alphabet = "0123456789.+-*/^()= xyz_\t\n$";
    FormulaVariableMap variables;
    for (int round = 0; round < 4000; ++round) {
        std::uniform_int_distribution<int> lengths(0, 24);
        int length = lengths(generator);
        std::string text;
        for (int i = 0; i < length; ++i) {
            // About one character in four is an arbitrary byte from 0 to 255.
            if (generator() % 4 == 0)
                text += char(generator() & 0xFF);
            else
                text += alphabet[generator() % alphabet.size()];
        }
        // x is reset each round because an assignment in an earlier string may have changed it.
        SetFormulaVariable(variables, "x", 2);
        (void)EvaluateFormula(&variables, text);
        (void)EvaluateFormula(nullptr, text);
    }
    SUCCEED();
}

} // namespace
