#pragma once

// Deeply nested XML for the tests and the fuzz seeds, and the depth of a TinyXML tree.

#include <algorithm>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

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

// The deepest element of a TinyXML tree (a root element is at depth 1).
inline int TreeDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending = {{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            const int childDepth = depth + (child->ToElement() != nullptr ? 1 : 0);
            deepest = std::max(deepest, childDepth);
            pending.push_back({child, childDepth});
        }
    }
    return deepest;
}

} // namespace TestSupport
