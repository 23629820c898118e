/*
 * Keeps one replaceable font factory in a function-local static, which is made on first use and
 * starts as a maker of SysFont objects on the application's font host. CreateWidgetFont calls
 * whatever factory is installed, and SetWidgetFontFactory swaps it and hands back the one it
 * replaced.
 */
#include "framework/widgets/WidgetFonts.h"

#include "framework/graphics/FontHost.h"
#include "framework/graphics/SysFont.h"

namespace Zorva {

namespace {

Font* MakeSysFont(const std::string& face, int pointSize, int charSet, bool bold, bool italic, bool underline)
{
    return new SysFont(GetAppFontHost(), face, pointSize, charSet, bold, italic, underline);
}

WidgetFontFactory& Factory()
{
    static WidgetFontFactory factory = MakeSysFont;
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
    // An empty std::function falls back to the SysFont maker, so Factory() always holds a callable
    // factory.
    Factory() = factory ? std::move(factory) : WidgetFontFactory(MakeSysFont);
    return previous;
}

} // namespace Zorva
