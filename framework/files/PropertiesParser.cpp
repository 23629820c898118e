/*
 * Reads a buffer with an XMLParser and walks its elements by descent. ParseBuffer accepts
 * top-level Properties elements. ParseProperties reads the typed value elements and passes the
 * converted values to the sink. ReadText and ReadStringArray each consume one element through its
 * end tag. Every error goes through Fail, which keeps only the first message, and false returns
 * unwind the callers. mXMLParser points at ParseBuffer's local reader only while that call runs.
 */
#include "framework/files/PropertiesParser.h"

#include "framework/files/XMLParser.h"

namespace Zorva {

namespace {
// A missing id attribute gives an empty id, and the value is still stored under it.
std::string IdOf(const XMLElement& element)
{
    auto id = element.mAttributes.find("id");
    return id == element.mAttributes.end() ? std::string() : id->second;
}
} // namespace

bool PropertiesParser::Fail(const std::string& message)
{
    // Only the first error is kept; later calls just return false.
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mErrorText = message;
    if (mXMLParser != nullptr) {
        // The line is appended only when it is positive, and the file name only when it is known.
        if (mXMLParser->GetCurrentLineNum() > 0)
            mErrorText += FormatString(" on Line %d", mXMLParser->GetCurrentLineNum());
        if (!mXMLParser->GetFileName().empty())
            mErrorText += FormatString(" in File '%s'", mXMLParser->GetFileName().c_str());
    }
    return false;
}

bool PropertiesParser::InputEnded()
{
    // The reader's own error, or an end of the file inside an open element.
    return Fail(mXMLParser->HasFailed() ? mXMLParser->GetErrorText() : std::string("Unexpected End of File"));
}

bool PropertiesParser::ParseBuffer(const Buffer& buffer)
{
    XMLParser reader;
    // The pointer is cleared before returning, so it never outlives the local reader.
    mXMLParser = &reader;
    const uint8_t* data = buffer.GetData();
    reader.SetStringSource(data == nullptr ? std::string()
                                           : std::string(reinterpret_cast<const char*>(data), size_t(buffer.GetSize())));

    XMLElement element;
    // Stops at the first failure. Top-level end tags and elements of other types are passed over.
    while (!mHasFailed && reader.NextElement(&element)) {
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue == "Properties")
                ParseProperties();
            else
                Fail("Invalid Section '" + element.mValue + "'");
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            Fail("Element Not Expected '" + element.mValue + "'");
        }
    }
    // Catches a reader error that ended the loop by making NextElement return false. Fail keeps
    // any earlier error instead.
    if (reader.HasFailed())
        Fail(reader.GetErrorText());
    mXMLParser = nullptr;
    return !mHasFailed;
}

PropertiesParser::ChildResult PropertiesParser::NextChild(XMLElement& element)
{
    // Instructions and comments are skipped; text is not expected between child elements.
    for (;;) {
        // Inside an open element, running out of elements is always an error: either the reader's
        // own or an early end of file.
        if (!mXMLParser->NextElement(&element)) {
            InputEnded();
            return CHILD_FAILED;
        }
        // An end tag here closes the parent element.
        if (element.mType == XMLElement::TYPE_END)
            return CHILD_END;
        if (element.mType == XMLElement::TYPE_START)
            return CHILD_START;
        if (element.mType == XMLElement::TYPE_TEXT) {
            Fail("Element Not Expected '" + element.mValue + "'");
            return CHILD_FAILED;
        }
    }
}

bool PropertiesParser::ParseProperties()
{
    XMLElement element;
    for (;;) {
        ChildResult child = NextChild(element);
        // True only when the Properties end tag is reached.
        if (child != CHILD_START)
            return child == CHILD_END;

        // Stays valid across ReadText and ReadStringArray, which read into their own locals and
        // leave element untouched.
        const std::string& name = element.mValue;
        std::string id = IdOf(element);
        if (name == "StringArray") {
            std::vector<std::string> list;
            if (!ReadStringArray(list))
                return false;
            mSink->AddStringList(id, list);
            continue;
        }
        // Checked before the content is read, so an unknown element fails at its start tag.
        if (name != "String" && name != "Boolean" && name != "Integer" && name != "Double")
            return Fail("Invalid Section '" + name + "'");

        std::string text;
        if (!ReadText(text))
            return false;
        if (name == "String") {
            mSink->SetString(id, StringToWide(text));
        } else if (name == "Boolean") {
            // Upper-casing makes "Yes" and "true" match, and the error message shows the
            // upper-cased text.
            std::string upper = StringToUpper(text);
            if (upper == "1" || upper == "YES" || upper == "ON" || upper == "TRUE")
                mSink->SetBoolean(id, true);
            else if (upper == "0" || upper == "NO" || upper == "OFF" || upper == "FALSE")
                mSink->SetBoolean(id, false);
            else
                return Fail("Invalid Boolean Value: '" + upper + "'");
        } else if (name == "Integer") {
            int value;
            // Accepts decimal or "0x" hex only, with no spaces or '+'.
            if (!StringToInt(text, value))
                return Fail("Invalid Integer Value: '" + text + "'");
            mSink->SetInteger(id, value);
        } else {
            double value;
            if (!StringToDouble(text, value))
                return Fail("Invalid Double Value: '" + text + "'");
            mSink->SetDouble(id, value);
        }
    }
}

bool PropertiesParser::ReadText(std::string& text)
{
    // Of several text runs (around a comment, say) the last one counts.
    text.clear();
    XMLElement element;
    // An element with no text gives an empty string, and a nested start tag is an error.
    for (;;) {
        if (!mXMLParser->NextElement(&element))
            return InputEnded();
        if (element.mType == XMLElement::TYPE_END)
            return true;
        if (element.mType == XMLElement::TYPE_TEXT)
            text = element.mValue;
        else if (element.mType == XMLElement::TYPE_START)
            return Fail("Unexpected Section: '" + element.mValue + "'");
    }
}

bool PropertiesParser::ReadStringArray(std::vector<std::string>& list)
{
    list.clear();
    XMLElement element;
    for (;;) {
        ChildResult child = NextChild(element);
        if (child != CHILD_START)
            return child == CHILD_END;
        // An array may hold only String children, kept in their order.
        if (element.mValue != "String")
            return Fail("Invalid Section '" + element.mValue + "'");
        std::string text;
        if (!ReadText(text))
            return false;
        list.push_back(text);
    }
}

} // namespace Zorva
