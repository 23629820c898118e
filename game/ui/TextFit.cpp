/*
 * Shortens text to a pixel width by dropping trailing characters and spaces until it fits with
 * three dots added.
 */
#include "game/ui/TextFit.h"

#include "framework/graphics/Font.h"

std::string CutToWidth(Zorva::Font* font, const std::string& text, int width)
{
    if (font == nullptr || font->StringWidth(text) <= width)
        return text;
    static const std::string kEllipsis = "...";
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        // A cut never ends in spaces before the dots.
        while (!cut.empty() && cut.back() == ' ')
            cut.pop_back();
        if (font->StringWidth(cut + kEllipsis) <= width)
            return cut + kEllipsis;
    }
    return kEllipsis;
}
