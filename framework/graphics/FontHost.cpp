/*
 * Keeps the application's font host in a process-wide atomic pointer and gives FontHost its
 * default image copying and fatal-error reporting. CopyImage hands off to the static
 * CopyMemoryImage. ShowFatalError passes the text to the installed application host unless this
 * object is that host, and only then builds a platform error box itself.
 */
#include "framework/graphics/FontHost.h"

#include "framework/graphics/MemoryImage.h"
#include "platform/system/CodePage1252.h"
#include "platform/window/MessageBox.h"

#include <atomic>

namespace Zorva {

namespace {
std::atomic<FontHost*> gAppFontHost{nullptr};
} // namespace

FontHost* GetAppFontHost()
{
    return gAppFontHost.load();
}

void SetAppFontHost(FontHost* host)
{
    gAppFontHost = host;
}

MemoryImage* FontHost::CopyImage(MemoryImage* image)
{
    return CopyMemoryImage(image);
}

void FontHost::ShowFatalError(const std::string& text)
{
    FontHost* app = GetAppFontHost();
    // The check against this keeps the installed host's own call from passing the text back to
    // itself without end.
    if (app != nullptr && app != this) {
        app->ShowFatalError(text);
        return;
    }
    Platform::MessageBoxRequest request;
    request.caption = "FATAL ERROR";
    request.text = Platform::CodePage1252ToUtf8(text);
    request.icon = Platform::MessageBoxIcon::Error;
    Platform::ShowMessageBox(request);
}

MemoryImage* FontHost::CopyMemoryImage(MemoryImage* image)
{
    if (image == nullptr)
        return nullptr;
    // Reading the bits expands a palettized image: note it first, and give both images
    // their palette back afterwards.
    const bool palettized = image->IsPalettized();
    auto* copy = new MemoryImage(image->mApp);
    copy->SetBits(image->GetBits(), image->mWidth, image->mHeight, true);
    copy->CopyAttributes(image);
    // The mode is set again only when the source image had fixed it.
    if (image->mModeFixed)
        copy->SetImageMode(image->mHasTransparency, image->mHasAlpha);
    if (palettized) {
        image->Palettize();
        copy->Palettize();
    }
    return copy;
}

} // namespace Zorva
