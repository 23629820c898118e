#pragma once

#include <map>
#include <stack>
#include <string>
#include <string_view>

#include "game/effects/ParserError.h"

// Named values a formula may read, and "=" may write. Names are case-sensitive.
using FormulaVariableMap = std::map<std::string, double>;

void SetFormulaVariable(FormulaVariableMap& variables, const std::string& name, double value);

// Evaluates a formula against the variables (which may be null: then any name is an
// error). Never fails on bad input: any formula error gives 0. An "=" in the text
// stores into the variables.
double EvaluateFormula(FormulaVariableMap* variables, const std::string& text);

// One token of a formula.
class Token {
public:
    enum Type {
        Plus = 0,
        Minus = 1,
        Multiply = 2,
        Divide = 3,
        Power = 4,
        OpenParenthesis = 5,
        CloseParenthesis = 6,
        Assign = 7,
        Identifier = 8,
        Number = 9,
        End = 10,
        Undefined = 11,
    };

    int mType = Undefined;
    // The characters read; empty for the end token and for the implied 0 of a unary operator.
    std::string mText;
    double mValue = 0;

    Token() = default;
    Token(int type, const std::string& text) { Set(type, text); }
    virtual ~Token() = default;

    // Sets type and text; a number token also takes its value from the text.
    void Set(int type, const std::string& text);
    int Precedence() const;
    // The token as error messages show it: a number as a stream writes a double.
    std::string DisplayText() const;
    bool IsArithmetic() const { return mType >= Plus && mType <= Power; }
};

class FormulaParser;

// Reads the tokens of its parser's text from the parser's reading position.
class TokenReader {
public:
    explicit TokenReader(FormulaParser& parser) : mParser(parser) {}
    virtual ~TokenReader() = default;

    // The next token; the position stays on an end or undefined token.
    Token Next();

private:
    bool ReadEnd(Token& token);
    bool ReadOperator(Token& token);
    bool ReadNumber(Token& token);
    bool ReadIdentifier(Token& token);
    // The longest run of the given characters as one token of the type.
    bool ReadRun(Token& token, std::string_view chars, int type);

    FormulaParser& mParser;
};

// Turns a formula into postfix order by operator precedence and evaluates it.
// All operators are left-associative, "^" too; a leading operator (at the start,
// after "(" or after "=") gets an implied 0 on its left.
class FormulaParser {
public:
    // Deeper evaluation than this many nested nodes is an error, not a stack overflow.
    static constexpr int kMaxDepth = 10000;

    explicit FormulaParser(const std::string& formula = std::string());
    virtual ~FormulaParser() = default;

    void SetFormula(const std::string& formula);
    // Not owned; null means no variables.
    void SetVariables(FormulaVariableMap* variables) { mVariables = variables; }

    // Reads the whole formula; true, or throws ParserError.
    bool Parse();
    // Consumes the parsed formula: a second call without a new Parse throws.
    double Evaluate();

private:
    friend class TokenReader;

    void PushToken(const Token& token);
    void MoveOperatorToOutput();
    double EvaluateNode(int depth);
    Token PopOutput();

    std::string mFormula;
    size_t mPosition = 0;
    std::stack<Token> mOperators;
    std::stack<Token> mOutput;
    FormulaVariableMap* mVariables = nullptr;
};
