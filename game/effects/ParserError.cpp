/*
 * Builds parser error messages from a fixed table of templates indexed by code, putting the token
 * text and position into the placeholders.
 */
#include "game/effects/ParserError.h"

#include <array>
#include <string_view>

namespace {

// Entry n is the template of code n, so the order must follow the Code enum.
constexpr std::array<std::string_view, ParserError::kCodeCount> kMessages = {
    "Unexpected operator \"$TOK$\" found at position $POS$",
    "Undefined token \"$TOK$\" found at position $POS$.",
    "Unexpected end of formula at position $POS$",
    "Unexpected value \"$TOK$\" found at position $POS$",
    "Unexpected variable \"$TOK$\" found at position $POS$",
    "Unexpected parenthesis \"$TOK$\" at position $POS$",
    "Missing parenthesis",
    "Invalid function, variable or constant name.",
    "Expression is empty.",
    "Divide by zero",
    "Parser error.",
    "Internal error",
};

void ReplaceAll(std::string& text, std::string_view what, const std::string& with)
{
    // The search resumes after the inserted text, so a token that itself contains "$TOK$" is
    // inserted once and not expanded again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

// With no token, "$TOK$" becomes empty text and "$POS$" becomes -1.
ParserError::ParserError(int code) : ParserError(code, std::string(), std::string(), -1) {}

ParserError::ParserError(int code, const std::string& token, const std::string& formula, int position)
    : mMessage(FormatMessage(code, token, position)), mFormula(formula), mToken(token), mPosition(position),
      mCode(code)
{
}

std::string ParserError::GetMessage(int code)
{
    // An out-of-range code gives an empty template, so FormatMessage and what() also yield empty
    // text.
    if (code < 0 || code >= kCodeCount)
        return std::string();
    return std::string(kMessages[size_t(code)]);
}

std::string ParserError::FormatMessage(int code, const std::string& token, int position)
{
    std::string message = GetMessage(code);
    ReplaceAll(message, "$TOK$", token);
    ReplaceAll(message, "$POS$", std::to_string(position));
    return message;
}
