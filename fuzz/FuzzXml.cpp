// XML: the framework's pull reader on a file (its character reader chosen by the byte-order
// mark) with the entity decoder, and the loading of TinyXML documents through the file layer,
// whose nesting guard must count as deep as TinyXML builds.

#include "framework/files/TinyXmlFunctions.h"
#include "framework/files/XMLParser.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/XmlNesting.h"
#include "xmlinput/TinyXmlInput.h"
#include "xmlinput/XmlNestingScan.h"

#include <cstdlib>
#include <tinyxml.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("input.xml", data, size);
    FuzzSupport::ScopedFileLayer files;

    {
        Zorva::XMLParser parser;
        parser.AllowComments(size > 0 && (data[0] & 1) != 0);
        if (parser.OpenFile(path)) {
            Zorva::XMLElement element;
            // Every element takes input, so the count is bounded by the size; the cap only
            // keeps a slow case from dominating.
            for (int i = 0; i < 100000 && parser.NextElement(&element); ++i) {
                Zorva::DecodeXMLEntities(element.mValue);
                for (const auto& [name, value] : element.mAttributes)
                    Zorva::DecodeXMLEntities(value);
            }
        }
    }
    {
        TiXmlDocument document;
        if (Zorva::LoadXmlDocument(document, path)) {
            TiXmlPrinter printer;
            document.Accept(&printer);
        }
        // The nesting guard reads a text as TinyXML does: the tree TinyXML built (kept in
        // part after an error) never goes deeper than the guard counted.
        const std::vector<char> text = XmlInput::TextForParsing(reinterpret_cast<const char*>(data), size);
        if (TestSupport::TreeDepth(document) > XmlInput::ScanNesting(text.data(), text.size(), XmlInput::kMaxNesting).deepest)
            std::abort();
    }
    return 0;
}
