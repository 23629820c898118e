#include "framework/widgets/WidgetFonts.h"

#include "framework/graphics/Font.h"

namespace Zorva {

namespace {

Font* NoSystemFont(const std::string&, int, int, bool, bool, bool)
{
    return nullptr;
}

WidgetFontFactory& Factory()
{
    static WidgetFontFactory factory = NoSystemFont;
    return factory;
}

} // namespace

Font* CreateWidgetFont(const std::string& face, int pointSize, int charSet, bool bold, bool italic, bool underline)
{
    return Factory()(face, pointSize, charSet, bold, italic, underline);
}

WidgetFontFactory SetWidgetFontFactory(WidgetFontFactory factory)
{
    WidgetFontFactory previous = Factory();
    Factory() = factory ? std::move(factory) : WidgetFontFactory(NoSystemFont);
    return previous;
}

} // namespace Zorva
