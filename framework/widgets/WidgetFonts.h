#pragma once

#include <functional>
#include <string>

namespace Zorva {

class Font;

// Makes a system font (face by name, size in points, character set and style); null when
// none can be made.
using WidgetFontFactory =
    std::function<Font*(const std::string& face, int pointSize, int charSet, bool bold, bool italic, bool underline)>;

// The font a control makes for itself when it was given none, owned by the caller; null
// when no system font can be made, and the control then draws no text.
Font* CreateWidgetFont(const std::string& face, int pointSize, int charSet, bool bold = false, bool italic = false,
                       bool underline = false);

// Installs the factory behind CreateWidgetFont and returns the previous one; an empty
// factory restores the built-in one. Main thread only.
WidgetFontFactory SetWidgetFontFactory(WidgetFontFactory factory);

} // namespace Zorva
