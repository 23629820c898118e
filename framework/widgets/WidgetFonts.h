#pragma once

#include <functional>
#include <string>

namespace Zorva {

class Font;

// Makes a system font (face by name, size in points, character set and style); null when
// none can be made.
using WidgetFontFactory =
    std::function<Font*(const std::string& face, int pointSize, int charSet, bool bold, bool italic, bool underline)>;

// The font a control makes for itself when it was given none, owned by the caller: a
// SysFont of the application unless a test installed another factory. A control given
// no font draws no text.
Font* CreateWidgetFont(const std::string& face, int pointSize, int charSet, bool bold = false, bool italic = false,
                       bool underline = false);

// Installs the factory behind CreateWidgetFont and returns the previous one; an empty
// factory restores the SysFont one. Main thread only.
WidgetFontFactory SetWidgetFontFactory(WidgetFontFactory factory);

} // namespace Zorva
