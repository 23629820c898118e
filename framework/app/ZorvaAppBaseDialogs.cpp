// The application's registry of open dialogs.
#include "framework/app/ZorvaAppBase.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Zorva {

Dialog* ZorvaAppBase::NewDialog(int id, bool modal, const std::string& header, const std::string& body,
                                const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, header, body, footer, buttonMode);
}

Dialog* ZorvaAppBase::ShowDialog(int id, bool modal, const std::string& header, const std::string& body,
                                 const std::string& footer, int buttonMode)
{
    // Any dialog already under this id is killed and deleted first, so each id maps to at most one
    // dialog.
    KillDialogById(id);
    Dialog* dialog = NewDialog(id, modal, header, body, footer, buttonMode);
    AddDialogWithId(id, dialog);
    return dialog;
}

Dialog* ZorvaAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it != mDialogMap.end() ? it->second : nullptr;
}

void ZorvaAppBase::AddDialog(Dialog* dialog)
{
    AddDialogWithId(dialog->mId, dialog);
}

void ZorvaAppBase::AddDialogWithId(int id, Dialog* dialog)
{
    // Adding the dialog that is registered already changes nothing: killing it first
    // would delete the dialog being added.
    if (GetDialog(id) == dialog)
        return;
    KillDialogById(id);
    // A width of zero means the dialog was never sized: it gets half the app's width, is centred
    // horizontally, sits a fifth of the way down, and takes its preferred height for that width.
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    // Only modal dialogs are pushed as the modal default and reported to OnDialogAdded;
    // KillDialogEx undoes both for modal dialogs alone.
    if (dialog->IsModal()) {
        mWidgetManager->PushModalDefault(dialog);
        OnDialogAdded(dialog);
    }
}

bool ZorvaAppBase::KillDialog(Dialog* dialog)
{
    return KillDialogById(dialog->mId);
}

bool ZorvaAppBase::KillDialogById(int id)
{
    return KillDialogEx(id, true, true);
}

bool ZorvaAppBase::KillDialogEx(int id, bool removeWidget, bool deleteIt)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // A dialog killed while its result is still -1 is given 0.
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    mDialogList.erase(std::find(mDialogList.begin(), mDialogList.end(), dialog));
    mDialogMap.erase(it);
    // Deleting implies removal, so deleteIt alone also takes the dialog out of the widget manager.
    if (removeWidget || deleteIt)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        // OnDialogKilled sees the dialog before it is popped from the modal stack.
        OnDialogKilled(dialog);
        mWidgetManager->PopModal(dialog);
    }
    if (deleteIt)
        SafeDeleteWidget(dialog);
    return true;
}

int ZorvaAppBase::GetDialogCount()
{
    return int(mDialogMap.size());
}

} // namespace Zorva
