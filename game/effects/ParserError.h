#pragma once

#include <exception>
#include <string>

// A formula that cannot be read or evaluated. The message is the template of its
// code with "$TOK$" replaced by the token text and "$POS$" by the position
// (-1 for errors found while evaluating).
class ParserError : public std::exception {
public:
    enum Code {
        UnexpectedOperator = 0,
        UndefinedToken = 1,
        UnexpectedEnd = 2,
        UnexpectedValue = 3,
        UnexpectedVariable = 4,
        UnexpectedParenthesis = 5,
        MissingParenthesis = 6,
        UnknownName = 7,
        EmptyExpression = 8,
        DivideByZero = 9,
        GeneralError = 10,
        InternalError = 11,
    };
    static constexpr int kCodeCount = 12;

    explicit ParserError(int code);
    ParserError(int code, const std::string& token, const std::string& formula, int position);
    ~ParserError() override = default;

    // The template of a code; empty for a code outside 0..11.
    static std::string GetMessage(int code);
    static std::string FormatMessage(int code, const std::string& token, int position);

    const char* what() const noexcept override { return mMessage.c_str(); }
    const std::string& GetMessageText() const { return mMessage; }
    const std::string& GetFormula() const { return mFormula; }
    const std::string& GetToken() const { return mToken; }
    int GetPosition() const { return mPosition; }
    int GetCode() const { return mCode; }

private:
    std::string mMessage;
    std::string mFormula;
    std::string mToken;
    int mPosition = -1;
    int mCode = 0;
};
