#pragma once

#include <string>

namespace TestSupport {

// An XML document whose elements nest depth deep, one start tag a line: the root (its start
// tag as given) on line 1 and "<n>" elements inside it, so that the element at depth d
// begins on line d. innermost goes inside the deepest element.
inline std::string NestedXml(int depth, const std::string& rootTag = "<e>", const std::string& innermost = "")
{
    const std::string rootName = rootTag.substr(1, rootTag.find_first_of(" />") - 1);
    std::string text = rootTag + "\n";
    for (int i = 1; i < depth; ++i)
        text += "<n>\n";
    text += innermost;
    for (int i = 1; i < depth; ++i)
        text += "</n>";
    return text + "</" + rootName + ">";
}

} // namespace TestSupport
