/*
 * Runs the town map screen over the Town singleton. It passes updates and draws to the map,
 * scrolls it by mouse position and edge arrows, and turns buttons, keys and road-arrow clicks into
 * play, trophy-room and menu moves. Progress lives in profile integers such as game_current_level
 * and game_need_next_level, while one-off flags such as game_completed and the trophy-room
 * transition markers are app integers. OnEnter places the road and may schedule AdvanceRoad, which
 * raises the level and lets the road call back through the TownRoadListener methods with banners
 * and sounds. OnLeave detaches the screen and snaps the road to the stored level.
 */
#include "game/screens/TownScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/FastMath.h"
#include "game/screens/FadderShiftScreens.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/screens/ScreenControls.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/GfxTextEffects.h"
#include "game/screens/Town.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {

// A celebration text of the town, its letters bursting in and out at the screen's centre.
void AddTownBanner(GfxManager& effects, const std::string& text, const Color& color, float holdTime)
{
    // Placed at (400, 300), the middle of the 800-pixel-wide screen.
    auto* banner = new GfxParticledText(text, GetFontById("FONT_EFFECTS_BIG"), 400, 300);
    banner->mColor = color;
    banner->mHoldTime = holdTime;
    effects.Add(banner);
}

int TownAppInteger(const char* name)
{
    // Reads the app's integer table rather than the profile; returns 0 when the name is unset.
    return gZorvaApp->GetInteger(name, 0);
}

void SetTownAppInteger(const char* name, int value)
{
    gZorvaApp->SetInteger(name, value);
}

void PlayStageVoice()
{
    PlayVoice(GetSoundNumberById("VOICE_STAGE_COMPLETED"));
}

} // namespace

int TownScreen::LevelCount()
{
    return Town::GetInstance()->GetLevelCount();
}

TownScreen::TownScreen()
{
    Resize(0, 0, 800, 670);
    static const NailButtonSpec kButtons[] = {
        {kPlayId, 64, 18, 0.15f, 63, 7, "TOWN_UI_NAIL_PLAY", "TOWN_UI_BUTTON_PLAY", "IMAGE_LABEL_MAP_PLAY", 479, 533},
        {kRoomId, 79, 21, 0.15f, 73, 9, "TOWN_UI_NAIL_ROOM", "TOWN_UI_BUTTON_ROOM", "IMAGE_LABEL_MAP_ROOM", 330, 522},
        {kMenuId, 105, 15, 0.15f, 90, 8, "TOWN_UI_NAIL_MENU", "TOWN_UI_BUTTON_MENU", "IMAGE_LABEL_MAP_MENU", 178, 534},
    };
    ScreenControls* controls = GetScreenControls();
    // Without screen controls no buttons exist, and only the buttons actually made are added as
    // widgets.
    mPlayButton = controls != nullptr ? controls->MakeNailButton(kButtons[0], this) : nullptr;
    mRoomButton = controls != nullptr ? controls->MakeNailButton(kButtons[1], this) : nullptr;
    mMenuButton = controls != nullptr ? controls->MakeNailButton(kButtons[2], this) : nullptr;
    for (ButtonWidget* button : {mPlayButton, mRoomButton, mMenuButton})
        if (button != nullptr)
            AddWidget(button);
}

TownScreen::~TownScreen()
{
    // Widgets are removed before the buttons are deleted, so the screen keeps no pointer to a
    // freed button. The Town singleton is deleted along with the screen.
    RemoveAllWidgets(false, false);
    delete mPlayButton;
    delete mRoomButton;
    delete mMenuButton;
    Town::DeleteInstance();
}

void TownScreen::OnEnter()
{
    mLeaving = false;
    mUpdateCount = 0;
    Town* town = Town::GetInstance();
    const int level = GetProfileInt("game_current_level");
    // Animates only while a level is still open; with every level won, the road is placed at once.
    town->SetLevel(level < town->GetLevelCount(), level);
    mEffects.Clear();
    // The listener is attached only after the road is placed, so placing the road on entry raises
    // no callbacks on this screen.
    town->SetRoadListener(this);
    // After a won level, the advance waits 0.8 before the road moves.
    if (GetProfileInt("game_need_next_level") != 0)
        mEffects.Add(new GfxDelay(0.8f, new CB_Callback<TownScreen>(this, &TownScreen::AdvanceRoad)));
    // Shows the completion banner if the game is finished and has not yet been celebrated.
    OnGameCompleted();
    PlayMenuMusic();
    SaveCurrentProfile();
}

void TownScreen::AdvanceRoad()
{
    // A fade-out may already be under way when the delayed call fires; in that case the road stays
    // put.
    if (mLeaving)
        return;
    int level = GetProfileInt("game_current_level");
    // The level is capped at the level count, which marks every level won.
    if (level < LevelCount())
        ++level;
    PrepareNewLevel();
    SetProfileInt("game_current_level", level);
    SetProfileInt("game_need_next_level", 0);
    // The animated set lets the road call OnRoadGroupCompleted and OnRoadLevelAdvanced on this
    // screen, then OnGameCompleted checks whether the end was reached.
    Town::GetInstance()->SetLevel(true, level);
    OnGameCompleted();
}

void TownScreen::OnGameCompleted()
{
    // A road without points has no end to celebrate.
    if (LevelCount() == 0 || GetProfileInt("game_current_level") < LevelCount() || TownAppInteger("game_completed") != 0)
        return;
    // The game_completed flag makes the celebration play once, until Play starts the game again
    // and clears it.
    AddTownBanner(mEffects, GetLocalizedString("game_game_completed"), Color(255, 255, 255, 255), 650);
    PlaySoundById("SOUND_GAME_COMPLETED");
    PlayVoiceById("VOICE_GAME_COMPLETED");
    SetTownAppInteger("game_completed", 1);
}

void TownScreen::OnRoadGroupCompleted()
{
    mEffects.Add(new GfxPyroSystem("road_group_completed", 400, 300));
    AddTownBanner(mEffects, GetLocalizedString("game_stage_completed"), Color(255, 255, 0, 255), 250);
    PlaySoundById("SOUND_STAGE_COMPLETED");
    // The stage voice follows 3.0 after the banner; the lambda ignores its int argument.
    mEffects.Add(new GfxDelay(3.0f, new CB_CallbackStatic_P1<int>([](int) { PlayStageVoice(); }, 0)));
}

void TownScreen::OnRoadLevelAdvanced()
{
    PlaySoundById("SOUND_MAP_NEW_LEVEL");
}

void TownScreen::OnTownItemAppeared()
{
    PlaySoundById("SOUND_MAP_ITEM_APPEAR");
}

void TownScreen::Play()
{
    const int level = GetProfileInt("game_current_level");
    // While a level is open, Play just fades to the game screen.
    if (level < LevelCount()) {
        // The play screen may not be there yet: then the town stays.
        if (FindState("GameScreen") != nullptr)
            FadeOutThen(new CB_Callback<TownScreen>(this, &TownScreen::GoToGameScreen));
        return;
    }
    // With every level won, two confirmations, separated by a pause, are needed before progress is
    // reset.
    ScreenControls* controls = GetScreenControls();
    if (controls == nullptr)
        return;
    PlayVoiceById("VOICE_WARNING");
    // An answer of 1 means confirmed; any other answer leaves progress untouched.
    if (controls->Ask(GetLocalizedString("message_game_start_again"), false) != 1)
        return;
    controls->Pause(15);
    PlayVoiceById("VOICE_ARE_YOU_SURE");
    if (controls->Ask(GetLocalizedString("message_game_start_again2"), true) != 1)
        return;
    ResetGameProgress();
    // Clearing game_completed lets the end celebration play again once the game is finished again.
    SetTownAppInteger("game_completed", 0);
    // Without a game screen, the town shows the reset road at level 0 without animation.
    if (FindState("GameScreen") != nullptr)
        FadeOutThen(new CB_Callback<TownScreen>(this, &TownScreen::GoToGameScreen));
    else
        Town::GetInstance()->SetLevel(false, 0);
}

void TownScreen::GoToTrophyRoom()
{
    // Ignored during a fade, or when no trophy screen exists.
    if (mFading || FindState("TrophyScreen") == nullptr)
        return;
    // The flag tells FadeOut to use the shifting transition to the trophy screen instead of a
    // plain fade.
    SetTownAppInteger("nextscreen_trophyroom", 1);
    FadeOutThen(new CB_Callback<TownScreen>(this, &TownScreen::GoToTrophyScreen));
    FadeOutMusic(0.005f);
    PlaySoundById("SOUND_FLY_TO_CAVE");
}

void TownScreen::GoToMenu()
{
    FadeOutThen(new CB_Callback<TownScreen>(this, &TownScreen::GoToMenuScreen));
}

void TownScreen::GoToGameScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("GameScreen"));
}

void TownScreen::GoToTrophyScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("TrophyScreen"));
}

void TownScreen::FadeOut(baseCallback* callback)
{
    // Marks the screen as leaving, so a pending AdvanceRoad does nothing.
    mLeaving = true;
    auto* lower = dynamic_cast<Widget*>(FindState("TrophyScreen"));
    if (TownAppInteger("nextscreen_trophyroom") == 1 && lower != nullptr)
        new FadderShiftScreens(true, this, lower, callback);
    else
        BaseScreen::FadeOut(callback);
    // Cleared whichever transition ran, so the flag affects only one fade.
    SetTownAppInteger("nextscreen_trophyroom", 0);
}

void TownScreen::FadeIn()
{
    // After the trophy room no fade-in is run and the end arrows keep their state. Otherwise both
    // end arrows start pushed off-screen, at 1, and slide back as their targets allow.
    if (TownAppInteger("lastscreen_trophyroom") != 1) {
        BaseScreen::FadeIn();
        mLeftEnd.mCurrent = 1;
        mRightEnd.mCurrent = 1;
    }
    SetTownAppInteger("lastscreen_trophyroom", 0);
}

void TownScreen::OnLeave()
{
    mEffects.Clear();
    Town* town = Town::GetInstance();
    town->SetRoadListener(nullptr);
    // Snapping to the stored level without animation ends any road animation, and with the
    // listener detached the road no longer calls back here.
    town->SetLevel(false, GetProfileInt("game_current_level"));
}

void TownScreen::Update()
{
    BaseScreen::Update();
    Town* town = Town::GetInstance();
    town->Update();
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    // Edge scrolling works only with focus and the mouse below y = 80, within 15 pixels of either
    // side.
    if (mHasFocus && manager != nullptr && manager->mLastMouseY > 80) {
        if (manager->mLastMouseX < 15)
            town->ScrollLeft();
        else if (manager->mLastMouseX > mWidth - 15)
            town->ScrollRight();
    }
    // Each end arrow's target is 1, pushed off-screen, when the map is at that end: an offset of
    // 10 or less, or 790 or more, near the MaxOffset of 800 for a 1600-pixel map on an 800-wide
    // screen.
    mLeftEnd.mTarget = town->GetScrollOffset() <= 10 ? 1.0f : 0.0f;
    mRightEnd.mTarget = town->GetScrollOffset() >= 790 ? 1.0f : 0.0f;
    mEffects.Update();
    MarkDirty();
}

void TownScreen::UpdateFraction(float frames)
{
    BaseScreen::UpdateFraction(frames);
    Town::GetInstance()->UpdateFraction(frames);
    mEffects.UpdateFraction(frames);
    mLeftEnd.Update(frames);
    mRightEnd.Update(frames);
}

void TownScreen::Draw(Graphics* g)
{
    Town* town = Town::GetInstance();
    if (Image* joint = GetImageById("TOWN_JOINT"))
        g->DrawImage(joint, -town->GetScrollOffset(), 600);
    town->Draw(g);
    mEffects.Draw(g);
    static const struct {
        const char* id;
        int x, y;
    } kSticks[] = {{"TOWN_UI_STICK_MENU", 268, 515}, {"TOWN_UI_STICK_ROOM", 405, 510}, {"TOWN_UI_STICK_PLAY", 467, 510}};
    for (const auto& stick : kSticks)
        if (Image* image = GetImageById(stick.id))
            g->DrawImage(image, stick.x, stick.y);
    Image* right = GetImageById("TOWN_UI_ARROW_RIGHT");
    Image* left = GetImageById("TOWN_UI_ARROW_LEFT");
    if (right == nullptr)
        return;
    const float w = float(right->GetWidth());
    const float h = float(right->GetHeight());
    // Both arrows bob by up to 4 pixels, in mirrored directions. An end value of 1 shifts an arrow
    // by its full width past the screen edge; for example, the right arrow moves to x = 800 + bob.
    const float bob = FastSinPrecise(float(mUpdateCount) * 0.05f) * 4;
    g->DrawImageF(right, 800 - w + bob + mRightEnd.mCurrent * w, 560 - h * 0.5f);
    if (left != nullptr)
        g->DrawImageF(left, -bob - mLeftEnd.mCurrent * w, 560 - h * 0.5f);
}

void TownScreen::MouseDown(int x, int y, int button, int clickCount)
{
    BaseScreen::MouseDown(x, y, button, clickCount);
    Town* town = Town::GetInstance();
    // The road arrow is hit-tested in map coordinates, because Town adds the scroll offset.
    if (town->HitTestRoadArrow(x, y)) {
        Play();
        PlaySoundById("SOUND_BUTTON_DOWN");
    }
    Image* right = GetImageById("TOWN_UI_ARROW_RIGHT");
    if (right == nullptr)
        return;
    const int w = right->GetWidth();
    const int h = right->GetHeight();
    // The end arrows' rectangles match those in Draw, without the bob.
    const int top = 560 - h / 2;
    const int r = int(mRightEnd.mCurrent * float(w));
    const int l = -int(mLeftEnd.mCurrent * float(w));
    if (y < top || y >= top + h)
        return;
    if (x >= 800 + r - w && x < 800 + r) {
        // The right arrow scrolls toward the right end at 810; the left arrow scrolls back to 0.
        town->ScrollTo(810);
        PlaySoundById("SOUND_BUTTON_DOWN");
    } else if (x >= l && x < l + w) {
        town->ScrollTo(0);
        PlaySoundById("SOUND_BUTTON_DOWN");
    }
}

void TownScreen::KeyDown(int key)
{
    // Enter or Right plays, Escape or Left goes to the menu, and Down goes to the trophy room.
    if (key == Platform::VK_RETURN || key == Platform::VK_RIGHT) {
        Play();
    } else if (key == Platform::VK_ESCAPE || key == Platform::VK_LEFT) {
        GoToMenu();
    } else if (key == Platform::VK_DOWN) {
        GoToTrophyRoom();
    } else if (key == Platform::VK_F1) {
        if (ScreenControls* controls = GetScreenControls())
            controls->ShowHelp();
    } else if (gZorvaApp->GetBoolean("cheat_keys", false)) {
        if (key == 'N') {
            int level = GetProfileInt("game_current_level");
            if (level < LevelCount())
                ++level;
            SetProfileInt("game_current_level", level);
            SetProfileInt("game_need_next_level", 0);
            Town::GetInstance()->SetLevel(true, level);
        } else if (key == 'Z') {
            ReloadSounds();
        }
    }
}

void TownScreen::OnButtonRelease(int id)
{
    if (id == kPlayId)
        Play();
    else if (id == kRoomId)
        GoToTrophyRoom();
    else if (id == kMenuId)
        GoToMenu();
}
