#pragma once

#include <string>

namespace Zorva {
class Font;
class Image;
class Widget;
} // namespace Zorva

// The game's ways to its resources, texts and widget tree, all through the one
// application object. They never throw: a missing resource gives null, -1 or "".

// The image of the id; the resource manager keeps it loaded.
Zorva::Image* GetImageById(const std::string& id);
Zorva::Font* GetFontById(const std::string& id);
// -1 when no sound has the id; answers also while sound is switched off.
int GetSoundNumberById(const std::string& id);
// Nothing while sound is switched off or when the id names no sound.
void PlaySoundById(const std::string& id);
void PlaySoundByNumber(int number);
// The text of the key in the loaded translation and property files; "" when missing.
std::string GetLocalizedString(const std::string& key);
// Whether the widget is a direct child of the widget manager.
bool HasWidget(Zorva::Widget* widget);
// Removes the widget from the widget manager when it is a direct child; true when it was.
bool RemoveWidgetIfPresent(Zorva::Widget* widget);
