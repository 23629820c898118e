#include "game/app/GlobalLookups.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"

using namespace Zorva;

// Each lookup goes through the one global application object and answers null, -1 or an empty
// string when that object or its resource manager is absent.
Image* GetImageById(const std::string& id)
{
    if (gZorvaApp == nullptr || gZorvaApp->mResourceManager == nullptr)
        return nullptr;
    SharedImageRef ref = gZorvaApp->mResourceManager->FindImage(id);
    // The pointer is taken before the reference is released.
    Image* image = ref.GetImage();
    ref.Release(); // the resource manager keeps its own reference
    return image;
}

Font* GetFontById(const std::string& id)
{
    if (gZorvaApp == nullptr || gZorvaApp->mResourceManager == nullptr)
        return nullptr;
    return gZorvaApp->mResourceManager->FindFont(id);
}

int GetSoundNumberById(const std::string& id)
{
    if (gZorvaApp == nullptr || gZorvaApp->mResourceManager == nullptr)
        return -1;
    return gZorvaApp->mResourceManager->FindSoundId(id);
}

void PlaySoundById(const std::string& id)
{
    if (gZorvaApp == nullptr || gZorvaApp->mNoSound)
        return;
    // An unknown id gives -1, which PlaySoundByNumber ignores.
    PlaySoundByNumber(GetSoundNumberById(id));
}

void PlaySoundByNumber(int number)
{
    if (gZorvaApp == nullptr || gZorvaApp->mNoSound || number < 0)
        return;
    gZorvaApp->PlaySample(number);
}

std::string GetLocalizedString(const std::string& key)
{
    return gZorvaApp != nullptr ? gZorvaApp->GetStringById(key) : std::string();
}

bool HasWidget(Widget* widget)
{
    return gZorvaApp != nullptr && gZorvaApp->mWidgetManager->HasWidget(widget);
}

bool RemoveWidgetIfPresent(Widget* widget)
{
    // Going through HasWidget makes a missing application return false before the widget manager
    // is touched.
    if (!HasWidget(widget))
        return false;
    gZorvaApp->mWidgetManager->RemoveWidget(widget);
    return true;
}
