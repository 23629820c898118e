/*
 * Holds the one widget host pointer in an atomic, which the two functions read and replace whole.
 */
#include "framework/widgets/WidgetHost.h"

#include <atomic>

namespace Zorva {

namespace {
std::atomic<WidgetHost*> gWidgetHost{nullptr};
} // namespace

WidgetHost* GetWidgetHost()
{
    return gWidgetHost.load();
}

void SetWidgetHost(WidgetHost* host)
{
    gWidgetHost = host;
}

} // namespace Zorva
