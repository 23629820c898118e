/*
 * Opens hint number n in one of two singleton windows: the picture window when the hint has an
 * image, the text window otherwise. Either one is pointed at x, y with the given gap and then
 * shown. IsOpen is true when either window is in the widget list, or the app's widget manager has
 * a modal widget or a held button. The other two methods take windows out of the list, and
 * DeleteWindows then frees both singletons.
 */
#include "game/ui/ArrowHintWindows.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/board/HintsManager.h"
#include "game/ui/WindowArrowHint.h"
#include "game/ui/WindowArrowHint2.h"

void ArrowHintWindows::Open(int number, int x, int y, int gap)
{
    HintsManager::Hint hint;
    // A number HintsManager does not know opens nothing.
    if (!HintsManager::GetInstance()->GetHint(number, &hint))
        return;
    if (hint.mImage != nullptr) {
        WindowArrowHint* window = GetWindowArrowHint();
        window->PointAt(x, y, gap);
        window->mText = hint.mText;
        window->mPicture = hint.mImage;
        ShowWindow(window, true);
    } else {
        WindowArrowHint2* window = GetWindowArrowHint2();
        window->PointAt(x, y, gap);
        window->mText = hint.mText;
        ShowWindow(window, true);
    }
}

bool ArrowHintWindows::IsOpen() const
{
    WindowArrowHint* picture = WindowArrowHint::PeekInstance();
    WindowArrowHint2* text = WindowArrowHint2::PeekInstance();
    // A window that exists but is not in the list does not count as open.
    if ((picture != nullptr && HasWidget(picture)) || (text != nullptr && HasWidget(text)))
        return true;
    const Zorva::WidgetManager* manager = Zorva::gZorvaApp != nullptr ? Zorva::gZorvaApp->mWidgetManager : nullptr;
    return manager != nullptr && (manager->mModalWidget != nullptr || manager->mAllButtons != 0);
}

void ArrowHintWindows::TakeDownPictureWindow()
{
    if (WindowArrowHint* window = WindowArrowHint::PeekInstance())
        RemoveWidgetIfPresent(window);
}

void ArrowHintWindows::DeleteWindows()
{
    if (WindowArrowHint* picture = WindowArrowHint::PeekInstance())
        RemoveWidgetIfPresent(picture);
    if (WindowArrowHint2* text = WindowArrowHint2::PeekInstance())
        RemoveWidgetIfPresent(text);
    // Both windows leave the widget list before they are freed, so no freed window stays in it.
    WindowArrowHint::DeleteInstance();
    WindowArrowHint2::DeleteInstance();
}

ArrowHintWindows* GetArrowHintWindows()
{
    // A function-local static, created on the first call and shared by every caller.
    static ArrowHintWindows windows;
    return &windows;
}
