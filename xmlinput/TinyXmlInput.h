#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TiXmlDocument;

// How the program hands a document to TinyXML. Every XML text the program parses with
// TinyXML (the framework's documents and the particle library's ".pyro" files) goes through
// ParseDocument; this folder sees TinyXML and the standard library only, so the particle
// library, which sees nothing of the program, can use it as well.
namespace XmlInput {

// The deepest nesting of elements a document may have (a root element is at depth 1).
// TinyXML reads elements recursively and walks up to the document for each one, so deeper
// nesting costs time quadratic in the depth and, at some tens of thousands of levels, the
// whole stack. No file of the game nests deeper than a few levels.
constexpr int kMaxNesting = 256;

// NUL bytes after the text TinyXML is given. TinyXML steps up to 4 bytes past a UTF-8 lead
// byte without looking at the bytes between, so a text that ends inside a character would
// otherwise lead it past the end of its buffer.
constexpr size_t kPadding = 8;

// The bytes of a document as TinyXML is given them: CR LF pairs and lone CRs become LF, and
// kPadding NUL bytes follow.
std::vector<char> TextForParsing(const char* bytes, size_t size);

// What a reader reports of a document nested deeper than kMaxNesting.
std::string NestingRefusal();

enum class ParseResult { Parsed, ParseError, TooDeep };

// Replaces the document's content with the bytes parsed (as TextForParsing gives them).
// Elements nested deeper than kMaxNesting are refused before TinyXML sees the text: the
// document stays empty with TinyXML's "Error parsing Element." and no row (TooDeep). On
// either failure reason, when given, tells what went wrong: "elements nested deeper than
// 256 (row 300)", or TinyXML's error text (its row is the document's ErrorRow).
ParseResult ParseDocument(TiXmlDocument& document, const char* bytes, size_t size, std::string* reason = nullptr);

} // namespace XmlInput
