/*
 * Parses and evaluates arithmetic formulas with + - * / ^, parentheses, numbers, variable names
 * and one "=". TokenReader reads from the parser's formula at the parser's own position. Parse
 * checks the token order and feeds each token to PushToken, a shunting-yard conversion into a
 * postfix output stack. Evaluate pops that stack from the top and evaluates each operator's right
 * and then left operand recursively. Evaluate consumes the output, so every evaluation needs a
 * Parse before it.
 */
#include "game/effects/FormulaParser.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

namespace {

// A token's type is its operator's index in this string, so this order has to match Token's
// operator types.
constexpr std::string_view kOperators = "+-*/^()=";
constexpr std::string_view kNumberChars = "0123456789.";
constexpr std::string_view kIdentifierChars =
    "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Divisors closer to 0 than this are refused.
constexpr double kSmallestDivisor = 1e-7;

// The leading decimal number of a run of digits and points, read as the standard
// string-to-double conversion reads it: "1.2.3" is 1.2 and a lone point is 0.
double LeadingNumber(std::string_view run)
{
    double value = 0;
    // The fixed format reads no sign or exponent, and only the longest valid prefix, so "1.2.3"
    // stops after 1.2; a lone "." fails and gives 0.
    auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits: huge when a nonzero digit stands before the point, else tiny.
        std::string_view whole = run.substr(0, run.find('.'));
        bool huge = whole.find_first_not_of('0') != std::string_view::npos;
        return huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (error != std::errc())
        return 0;
    return value;
}

size_t RunLength(const std::string& text, size_t from, std::string_view chars)
{
    size_t end = text.find_first_not_of(chars, from);
    return (end == std::string::npos ? text.size() : end) - from;
}

int PositionForError(size_t position) { return position > size_t(INT_MAX) ? INT_MAX : int(position); }

} // namespace

void SetFormulaVariable(FormulaVariableMap& variables, const std::string& name, double value)
{
    variables[name] = value;
}

double EvaluateFormula(FormulaVariableMap* variables, const std::string& text)
{
    FormulaParser parser;
    parser.SetVariables(variables);
    parser.SetFormula(text);
    // Every ParserError from either step gives 0, so a failed formula cannot be told apart from
    // one whose value is 0.
    try {
        parser.Parse();
        return parser.Evaluate();
    } catch (const ParserError&) {
        return 0;
    }
}

void Token::Set(int type, const std::string& text)
{
    mType = type;
    mText = text;
    if (type == Number)
        mValue = LeadingNumber(text);
}

// Higher binds tighter, and the pop test in PushToken is >=, so a "^" pops an earlier "^": 2^3^2
// reads as (2^3)^2 = 64.
int Token::Precedence() const
{
    switch (mType) {
    case Plus:
    case Minus:
        return 3;
    case Multiply:
    case Divide:
        return 4;
    case Power:
        return 5;
    case OpenParenthesis:
        return 1;
    case CloseParenthesis:
        return 2;
    case Assign:
        return -1;
    default:
        return 0;
    }
}

std::string Token::DisplayText() const
{
    if (mType != Number)
        return mText;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << mValue;
    return out.str();
}

Token TokenReader::Next()
{
    const std::string& text = mParser.mFormula;
    // Only spaces are skipped; a tab reaches the readers, matches none and becomes Undefined,
    // which Parse rejects.
    while (mParser.mPosition < text.size() && text[mParser.mPosition] == ' ')
        ++mParser.mPosition;
    Token token;
    // ReadEnd goes first, so the others only index inside the text; numbers before identifiers
    // make "2x" a number 2 followed by the identifier x.
    if (ReadEnd(token) || ReadOperator(token) || ReadNumber(token) || ReadIdentifier(token))
        return token;
    token.Set(Token::Undefined, std::string());
    return token;
}

bool TokenReader::ReadEnd(Token& token)
{
    const std::string& text = mParser.mFormula;
    size_t at = mParser.mPosition;
    // Nothing after a line feed is read.
    if (at < text.size() && text[at] != '\0' && text[at] != '\n')
        return false;
    token.Set(Token::End, std::string());
    return true;
}

bool TokenReader::ReadOperator(Token& token)
{
    size_t index = kOperators.find(mParser.mFormula[mParser.mPosition]);
    if (index == std::string_view::npos)
        return false;
    token.Set(int(index), std::string(1, kOperators[index]));
    ++mParser.mPosition;
    return true;
}

bool TokenReader::ReadNumber(Token& token) { return ReadRun(token, kNumberChars, Token::Number); }

// Numbers are tried first, so an identifier begins with a letter or "_".
bool TokenReader::ReadIdentifier(Token& token) { return ReadRun(token, kIdentifierChars, Token::Identifier); }

bool TokenReader::ReadRun(Token& token, std::string_view chars, int type)
{
    size_t length = RunLength(mParser.mFormula, mParser.mPosition, chars);
    if (length == 0)
        return false;
    token.Set(type, mParser.mFormula.substr(mParser.mPosition, length));
    mParser.mPosition += length;
    return true;
}

FormulaParser::FormulaParser(const std::string& formula) : mFormula(formula) {}

void FormulaParser::SetFormula(const std::string& formula)
{
    mFormula = formula;
    mPosition = 0;
}

bool FormulaParser::Parse()
{
    mOperators = {};
    mOutput = {};
    TokenReader reader(*this);
    // afterOperator catches two binary operators in a row, haveOperand tells whether the current
    // group (whole formula, parentheses or right of "=") has an operand yet, and assigned allows
    // one "=".
    bool afterOperator = false;
    bool assigned = false;
    bool haveOperand = false;
    for (;;) {
        Token token = reader.Next();
        auto fail = [&](int code) {
            return ParserError(code, token.DisplayText(), mFormula, PositionForError(mPosition));
        };
        switch (token.mType) {
        case Token::Plus:
        case Token::Minus:
        case Token::Multiply:
        case Token::Divide:
        case Token::Power:
            if (!haveOperand) {
                // A leading operator works on an implied 0: -x is 0 - x.
                Token zero;
                zero.mType = Token::Number;
                mOutput.push(zero);
                haveOperand = true;
            }
            // "-x" passes thanks to the implied zero, but "2*-3" fails here, since afterOperator
            // is still set by "*".
            if (afterOperator)
                throw fail(ParserError::UnexpectedOperator);
            afterOperator = true;
            break;
        case Token::OpenParenthesis:
            afterOperator = false;
            haveOperand = false;
            break;
        case Token::CloseParenthesis:
            if (afterOperator)
                throw fail(ParserError::MissingParenthesis);
            haveOperand = true;
            afterOperator = false;
            break;
        case Token::Assign:
            if (assigned)
                throw fail(ParserError::UnexpectedOperator);
            assigned = true;
            afterOperator = false;
            haveOperand = false;
            break;
        case Token::Identifier:
        case Token::Number:
            haveOperand = true;
            afterOperator = false;
            break;
        case Token::End:
            break;
        default:
            throw fail(ParserError::UndefinedToken);
        }
        PushToken(token);
        if (token.mType == Token::End)
            return true;
    }
}

void FormulaParser::MoveOperatorToOutput()
{
    mOutput.push(mOperators.top());
    mOperators.pop();
}

void FormulaParser::PushToken(const Token& token)
{
    switch (token.mType) {
    case Token::End:
        // An unmatched "(" moves along and fails evaluation later.
        while (!mOperators.empty())
            MoveOperatorToOutput();
        break;
    case Token::Number:
    case Token::Identifier:
        mOutput.push(token);
        break;
    case Token::OpenParenthesis:
        mOperators.push(token);
        break;
    case Token::CloseParenthesis:
        // A ")" with no "(" waiting, as in "2)", throws; the matching "(" is discarded, not
        // output.
        while (!mOperators.empty() && mOperators.top().mType != Token::OpenParenthesis)
            MoveOperatorToOutput();
        if (mOperators.empty())
            throw ParserError(ParserError::MissingParenthesis, token.DisplayText(), mFormula,
                              PositionForError(mPosition));
        mOperators.pop();
        break;
    default:
        // "=" has the lowest precedence and so also moves a waiting "(" to the output.
        while (!mOperators.empty() && mOperators.top().Precedence() >= token.Precedence())
            MoveOperatorToOutput();
        mOperators.push(token);
        break;
    }
}

double FormulaParser::Evaluate()
{
    if (mOutput.empty())
        throw ParserError(ParserError::EmptyExpression);
    // Whatever the top node does not consume is ignored: "2 3" is 3.
    return EvaluateNode(1);
}

Token FormulaParser::PopOutput()
{
    // An operator short of operands ends here: "2+" gives output 2 +, so "+" pops 2 as its right
    // operand and then finds nothing.
    if (mOutput.empty())
        throw ParserError(ParserError::UnexpectedEnd, std::string(), mFormula, -1);
    Token token = std::move(mOutput.top());
    mOutput.pop();
    return token;
}

double FormulaParser::EvaluateNode(int depth)
{
    // Each operator or "=" nests one level deeper, so a long enough chain fails as GeneralError
    // instead of recursing further.
    if (depth > kMaxDepth)
        throw ParserError(ParserError::GeneralError, std::string(), mFormula, -1);
    Token token = PopOutput();
    auto fail = [&](int code, const Token& culprit) {
        return ParserError(code, culprit.DisplayText(), mFormula, -1);
    };
    switch (token.mType) {
    case Token::Plus:
    case Token::Minus:
    case Token::Multiply:
    case Token::Divide:
    case Token::Power: {
        // The right operand is on top.
        double right = EvaluateNode(depth + 1);
        // For "8-2" the output is 8 2 - with "-" on top: right pops 2, left pops 8, result 6.
        double left = EvaluateNode(depth + 1);
        switch (token.mType) {
        case Token::Plus:
            return left + right;
        case Token::Minus:
            return left - right;
        case Token::Multiply:
            return left * right;
        case Token::Divide:
            // Any divisor of magnitude below 1e-7 is refused, so 1/0.00000001 fails like 1/0.
            if (std::fabs(right) < kSmallestDivisor)
                throw fail(ParserError::DivideByZero, token);
            return left / right;
        default:
            return std::pow(left, right);
        }
    }
    case Token::Assign: {
        // For "x = 2 + 3" the output is x 2 3 + =, so the value is 5 and x is left on top as the
        // target, read but never popped.
        double value = EvaluateNode(depth + 1);
        if (mOutput.empty())
            throw ParserError(ParserError::UnexpectedEnd, std::string(), mFormula, -1);
        const Token& target = mOutput.top();
        if (target.mType != Token::Identifier)
            throw fail(ParserError::UnexpectedVariable, target);
        if (mVariables != nullptr)
            SetFormulaVariable(*mVariables, target.mText, value);
        return value;
    }
    case Token::Identifier: {
        if (mVariables == nullptr)
            throw fail(ParserError::UnknownName, token);
        auto found = mVariables->find(token.mText);
        if (found == mVariables->end())
            throw fail(ParserError::UnknownName, token);
        return found->second;
    }
    case Token::Number:
        return token.mValue;
    default:
        // Any other type fails here; for "(2" the output ends with "(", which is popped first.
        throw fail(ParserError::InternalError, token);
    }
}
