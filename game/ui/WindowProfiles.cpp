/*
 * Builds and runs the profile list: five rows, each with a side button, filled by Refresh. A row
 * click or a green button goes to EditSlot, which creates, selects or changes a profile, and a red
 * button goes to DeleteFlow. Create and change both ask through AskProfile, which hides the list
 * behind an effect and brings it back afterwards. They then write the answer into the current
 * profile and save it. TryClose keeps the list open until a profile is current, and the destructor
 * deletes the helper windows the list uses.
 */
#include "game/ui/WindowProfiles.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/common/Callbacks.h"
#include "game/effects/FastMath.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/ProfileSmallSlot.h"
#include "game/ui/WidgetEffectBase.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowEffects.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {
// These are the effect kinds passed to CreateWindowEffect when the list is hidden and when it
// comes back.
constexpr int kEffectAppear = 1;
constexpr int kEffectDisappear = 2;

// Deletes the window of a singleton, unless it is already queued for deletion.
template <class T>
void DeleteWindowInstance()
{
    T* window = T::PeekInstance();
    // A null instance means there is nothing to delete.
    if (window == nullptr)
        return;
    // A window already in mSafeDeletes is left to that queue, so it is not deleted twice.
    for (const SafeDelete& queued : gZorvaApp->mSafeDeletes)
        if (queued.widget == window)
            return;
    // The window is taken out of its parent before it is deleted.
    RemoveWidgetIfPresent(window);
    delete window;
}
} // namespace

WindowProfiles::WindowProfiles()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetLocalizedString("window_profiles_caption"), false, kDialogId)
{
    mClips = false;
    mContentInsetLeft = 160;
    mContentInsetTop = 75;
    mContentInsetRight = 150;
    mContentInsetBottom = 75;

    // Rows start at y 135, each 5 pixels below the previous one.
    int y = 135;
    for (int k = 0; k < kSlots; ++k) {
        mRows[k] = new ProfileSmallSlot(kFirstRowId + k, this);
        mRows[k]->Move(180, y);
        AddWidget(mRows[k]);
        mButtons[k] = new ProfileSlotButton(kFirstButtonId + k, this);
        // Each button sits 5 pixels right of its row.
        mButtons[k]->Move(mRows[k]->mX + mRows[k]->mWidth + 5, y);
        AddWidget(mButtons[k]);
        y += mRows[k]->mHeight + 5;
    }

    // The close button is kept only as a child; its id alone routes its release.
    auto* closeButton = new WindowButton(kCloseId, this);
    closeButton->mLabel = GetLocalizedString("window_profiles_button_close");
    closeButton->Move((mWidth - closeButton->mWidth) / 2 + 15, 420);
    AddWidget(closeButton);

    mArrowImage = GetImageById("IMAGE_UI_PROFILE_ARROW");
    mArrowPhase = 0.0f;
    // Refresh fills the rows from the current profile and the slot files.
    Refresh();
}

WindowProfiles::~WindowProfiles()
{
    // Each helper window is deleted only if it still exists and is not already queued.
    DeleteWindowInstance<WindowNewProfile>();
    DeleteWindowInstance<WindowConfirm>();
    DeleteWindowInstance<WindowMessage>();
}

void WindowProfiles::SetRow(int slot, const std::string& name, int playType, bool filled)
{
    mRows[slot]->mLabel = name;
    mRows[slot]->mPlayType = playType;
    // A green button marks an empty slot.
    mButtons[slot]->SetGreen(!filled);
}

void WindowProfiles::Refresh()
{
    // Each slot is read into a scratch profile; no file is written and the current
    // profile stays as it is (its unsaved changes included).
    ProfileManager* manager = ProfileManager::GetInstance();
    for (int slot = 0; slot < kSlots; ++slot) {
        // The current slot is shown from memory rather than from its file.
        if (slot == manager->GetCurrentSlot() && manager->HasCurrentProfile()) {
            const Profile* current = manager->GetCurrentProfile();
            SetRow(slot, current->GetString("user_name"), current->GetInt("progress_type"), true);
            continue;
        }
        // When the file fails to load, the row is blank with type 0 and its button goes green.
        Profile scratch;
        if (scratch.LoadFromFile(GetProfileSlotPath(slot)))
            SetRow(slot, scratch.GetString("user_name"), scratch.GetInt("progress_type"), true);
        else
            SetRow(slot, std::string(), 0, false);
    }
}

void WindowProfiles::TryClose()
{
    // With a current profile the list closes with result 0; otherwise the message is shown modally
    // and the list stays open.
    if (ProfileManager::GetInstance()->HasCurrentProfile()) {
        mResult = 0;
        return;
    }
    WindowMessage* message = Singleton<WindowMessage>::GetInstance();
    message->mMessage = GetLocalizedString("message_you_have_to_create_profile");
    ShowWindow(message, true);
}

void WindowProfiles::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId)
        TryClose();
    else if (id >= kFirstRowId && id < kFirstRowId + kSlots)
        EditSlot(id - kFirstRowId);
    else if (id >= kFirstButtonId && id < kFirstButtonId + kSlots) {
        const int slot = id - kFirstButtonId;
        // Green creates a profile; red asks to delete the slot's profile.
        if (mButtons[slot]->IsGreen())
            EditSlot(slot);
        else
            DeleteFlow(slot);
    }
}

void WindowProfiles::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    // Enter and Escape both try to close.
    if (key == Platform::VK_ESCAPE || key == Platform::VK_RETURN)
        TryClose();
}

void WindowProfiles::EditSlot(int slot)
{
    // Out-of-range slots are ignored.
    if (slot < 0 || slot >= kSlots)
        return;
    ProfileManager* manager = ProfileManager::GetInstance();
    // An empty slot gets a new profile, another filled slot becomes current, and the current slot
    // is changed. The arrow follows the current slot at the next draw.
    if (mButtons[slot]->IsGreen())
        CreateFlow(slot);
    else if (slot != manager->GetCurrentSlot())
        manager->SelectSlot(slot); // a slot that fails to load leaves the current one current
    else
        ChangeFlow(slot);
}

void WindowProfiles::ShowSelf() { SetVisible(true); }

int WindowProfiles::AskProfile(const std::string& captionKey, const std::string& name, int playType, bool setType,
                               std::string& outName, int& outType)
{
    // The disappear effect is added only when CreateWindowEffect returns one.
    SetVisible(false);
    if (WidgetEffectBase* effect = CreateWindowEffect(this, kEffectDisappear))
        gZorvaApp->mWidgetManager->AddWidget(effect);

    WindowNewProfile* window = Singleton<WindowNewProfile>::GetInstance();
    // The caption key is localized here, so callers pass keys, not text.
    window->mDialogHeader = GetLocalizedString(captionKey);
    window->SetName(name);
    // Without setType, the checkboxes keep whatever state the window already has.
    if (setType)
        window->SetProgressType(playType);
    const int result = ShowWindow(window, true);
    // A window deleted inside the loop leaves only its result.
    const bool alive = Singleton<WindowNewProfile>::PeekInstance() == window;
    // Out values are written only when the window accepted and still exists.
    if (result == 1 && alive) {
        outName = window->GetName();
        outType = window->GetProgressType();
    }

    // The list is not brought back while the application shuts down.
    if (!gZorvaApp->mShutdown) {
        WidgetEffectBase* effect = CreateWindowEffect(this, kEffectAppear);
        if (effect != nullptr) {
            // ShowSelf runs when the effect calls back; with no effect the list shows at once.
            effect->SetCallback(new CB_Callback<WindowProfiles>(this, &WindowProfiles::ShowSelf));
            gZorvaApp->mWidgetManager->AddWidget(effect);
        } else {
            ShowSelf();
        }
    }
    // A window deleted in its loop counts as not accepted.
    return result == 1 && alive ? 1 : 0;
}

void WindowProfiles::CreateFlow(int slot)
{
    std::string name;
    int type = 0;
    // The prompt starts with the localized default name, and the type comes from the window.
    if (AskProfile("window_newprofile_caption", GetLocalizedString("window_profiles_default_user_name"), 0, false,
                   name, type)
        != 1)
        return;
    ProfileManager* manager = ProfileManager::GetInstance();
    // Both steps must succeed; otherwise nothing is stored and the row stays unchanged.
    if (!manager->CreateSlot(slot) || !manager->SelectSlot(slot))
        return;
    // These write into the profile SelectSlot just made current.
    SetProfileString("user_name", name);
    SetProfileInt("progress_type", type);
    SetRow(slot, name, type, true);
    manager->SaveCurrent();
}

void WindowProfiles::ChangeFlow(int slot)
{
    std::string name;
    int type = 0;
    // The prompt opens on the current name and play type.
    if (AskProfile("window_changeprofile_caption", GetProfileString("user_name"), GetProfileInt("progress_type"), true,
                   name, type)
        != 1)
        return;
    ProfileManager* manager = ProfileManager::GetInstance();
    // The profile may have gone while the window was open.
    if (manager->GetCurrentSlot() != slot || !manager->HasCurrentProfile())
        return;
    SetProfileString("user_name", name);
    // The old type is read before it is overwritten, so a change can be detected.
    const int old = GetProfileInt("progress_type");
    SetProfileInt("progress_type", type);
    if (old != type)
        PrepareNewLevel(); // the next level starts afresh in the new way of play
    SetRow(slot, name, type, true);
    manager->SaveCurrent();
}

void WindowProfiles::DeleteFlow(int slot)
{
    // The warning voice plays before the question is asked.
    PlayVoiceById("VOICE_WARNING");
    WindowConfirm* confirm = Singleton<WindowConfirm>::GetInstance();
    confirm->mQuestion = GetLocalizedString("delete_profile_question");
    // Only a confirmation with result 1 deletes.
    if (ShowWindow(confirm, true) != 1)
        return;
    ProfileManager* manager = ProfileManager::GetInstance();
    // If the deletion fails, the row and the current profile stay as they were.
    if (!manager->DeleteSlot(slot))
        return;
    SetRow(slot, std::string(), 0, false);
    // When a profile is still current, nothing more is needed.
    if (manager->GetCurrentSlot() >= 0 && manager->HasCurrentProfile())
        return;
    // The current profile went: the first slot that loads becomes current; with none left,
    // the player is asked for a new profile in the freed slot.
    for (int other = 0; other < kSlots; ++other)
        if (manager->SelectSlot(other))
            return;
    // During shutdown no new profile is asked for.
    if (!gZorvaApp->mShutdown)
        CreateFlow(slot);
}

bool WindowProfiles::GetArrowPosition(float& x, float& y) const
{
    // Without a current slot in range, or without the arrow image, no arrow is drawn.
    const int slot = ProfileManager::GetInstance()->GetCurrentSlot();
    if (slot < 0 || slot >= kSlots || mArrowImage == nullptr)
        return false;
    const ProfileSmallSlot* row = mRows[slot];
    // The arrow rests 5 pixels left of the row, swings 5 pixels either way with the sine of the
    // phase, and is centred on the row vertically.
    x = float(row->mX - mArrowImage->mWidth - 5) + 5.0f * FastSinPrecise(mArrowPhase);
    y = float(row->mY + (row->mHeight - mArrowImage->mHeight) / 2);
    return true;
}

void WindowProfiles::UpdateFraction(float frames)
{
    WindowBase::UpdateFraction(frames);
    // The phase grows by 0.1 per frame; in radians, a full swing takes about 63 frames.
    mArrowPhase += frames * 0.1f;
}

void WindowProfiles::Draw(Graphics* g)
{
    DrawModalShade(g, this);
    WindowBase::Draw(g);
    float x = 0.0f;
    float y = 0.0f;
    // The arrow is drawn after the window and its children, so it lies above them.
    if (GetArrowPosition(x, y))
        g->DrawImageF(mArrowImage, x, y);
}
