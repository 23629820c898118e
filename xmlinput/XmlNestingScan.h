#pragma once

#include <cstddef>

namespace XmlInput {

// How deeply the elements of a text nest as TinyXML reads them.
struct Nesting {
    // The deepest element reached (a root element is at depth 1); at most the limit + 1,
    // since the scan ends at the first element below the limit.
    int deepest = 0;
    // The line (from 1) where the first element deeper than the limit begins; 0 when none is.
    int tooDeepLine = 0;
};

// Scans a text as TinyXML is given it (size bytes, padding included) for the nesting of its
// elements without building anything. It reads the text the way TinyXML 2.6 does, so that
// the depth found is the one TinyXML would recurse to: comments, CDATA sections,
// declarations and every other "<!" or "<?" markup, quoted and unquoted attribute values,
// self-closing tags, character references (TinyXML takes everything from "&#" to the next
// ';' as one when the last characters before it are digits), UTF-8 characters that take
// the bytes after their lead byte, a NUL among them, once a byte-order mark or a
// declaration has chosen UTF-8, and the places where TinyXML stops at an error, at a NUL
// or at text outside the elements. Linear in the length of the text.
Nesting ScanNesting(const char* text, size_t size, int limit);

} // namespace XmlInput
