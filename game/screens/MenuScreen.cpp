/*
 * The main menu. The constructor builds the river mesh and the nail buttons and welcome panel,
 * taken from the screen controls, plus clouds, fireflies, title, lamp, fog and dust. Update and
 * UpdateFraction animate these, and Draw layers the scene from back to front. The start button,
 * Enter and a clickable spot lead to Play, which makes sure a profile exists and then fades to the
 * story or town screen. The options, profile and help windows open through the screen controls,
 * with the welcome panel slid out around them.
 */
#include "game/screens/MenuScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/screens/ScreenControls.h"
#include "game/screens/Town.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {

// The phase is file-wide, so it carries over between menu instances. It grows by 0.009 on each
// UpdateFraction call, whatever the frame count.
float sMenuRiverPhase = 0;

void DrawMenuLayer(Graphics* g, const char* id, int x, int y)
{
    if (Image* image = GetImageById(id))
        g->DrawImage(image, x, y);
}

ScreenControls* Controls()
{
    // This may give null, so every caller checks it.
    return GetScreenControls();
}

bool MenuHasProfile()
{
    // Without a profile manager the menu counts as having no profile.
    ProfileManager* manager = ProfileManager::PeekInstance();
    return manager != nullptr && manager->HasCurrentProfile();
}

} // namespace

MenuScreen::MenuScreen()
{
    mRiver = std::make_unique<DistortionMesh>(4, 4);
    mRiver->SetImage(GetImageById("IMAGE_MENU_RIVER"));
    if (mRiver->mImage != nullptr)
        mRiver->FitToImage();
    mRiver->ResetGrid(Color(255, 255, 255, 255));
    static const NailButtonSpec kButtons[] = {
        {kStartId, 72, 18, 0.15f, 67, -10, "IMAGE_MENU_NAIL_START", "IMAGE_MENU_BUTTON_START", "IMAGE_LABEL_START", 20,
         224},
        {kOptionsId, 66, 20, -0.15f, 60, 15, "IMAGE_MENU_NAIL_OPTIONS", "IMAGE_MENU_BUTTON_OPTIONS",
         "IMAGE_LABEL_OPTIONS", 19, 305},
        {kExitId, 97, 34, 0.15f, 92, 20, "IMAGE_MENU_NAIL_EXIT", "IMAGE_MENU_BUTTON_EXIT", "IMAGE_LABEL_EXIT", 35, 390},
    };
    ScreenControls* controls = Controls();
    // Without screen controls, no buttons or panel are made and only the scene shows.
    mStartButton = controls != nullptr ? controls->MakeNailButton(kButtons[0], this) : nullptr;
    mOptionsButton = controls != nullptr ? controls->MakeNailButton(kButtons[1], this) : nullptr;
    mExitButton = controls != nullptr ? controls->MakeNailButton(kButtons[2], this) : nullptr;
    mClouds = std::make_unique<ScrollingImageLayer>(GetImageById("IMAGE_MENU_CLOUDS"), 0.04f, 0.0f, 105.0f);
    mFireflies = std::make_unique<FlyingBugSwarm>(120, 50, 100, 10);
    mTitle = std::make_unique<MenuTitle>();
    mLamp = std::make_unique<MenuLamp>();
    mFog.Start(420, 430);
    mFarFog.Start(230, 330);
    // Three hundred steps of 2 frames each run the fog ahead, so it is already spread out the
    // first time the menu is drawn.
    for (int i = 0; i < 300; ++i) {
        mFog.Update(2.0f);
        mFarFog.Update(2.0f);
    }
    // Buttons that could not be made are skipped.
    for (ButtonWidget* button : {mStartButton, mOptionsButton, mExitButton})
        if (button != nullptr)
            AddWidget(button);
    mDust = std::make_unique<DustCloud>(30.0f, 370.0f, 400.0f, 200.0f, 10, GetImageById("IMAGE_GFX_DUST_STAR"));
    mWelcomePanel = controls != nullptr ? controls->MakeWelcomePanel(kPanelId, this) : nullptr;
    if (mWelcomePanel != nullptr) {
        mWelcomePanel->Move(320, 550);
        AddWidget(mWelcomePanel);
    }
}

MenuScreen::~MenuScreen()
{
    // The widgets are taken off the screen before they are deleted here, since the screen owns
    // them.
    RemoveAllWidgets(false, false);
    delete mStartButton;
    delete mOptionsButton;
    delete mExitButton;
    delete mWelcomePanel;
    if (ScreenControls* controls = Controls())
        controls->DeleteMenuWindows();
}

void MenuScreen::OnEnter()
{
    PlayMenuMusic();
    // The panel is first put out at once, without animation, and then slid in, so it arrives the
    // same way on every entry; the profile is saved on each entry too.
    SlidePanel(false, false);
    SlidePanel(true, true);
    SaveCurrentProfile();
}

void MenuScreen::Update()
{
    BaseScreen::Update();
    mTitle->Update();
    mLamp->Update();
    mFireflies->Update();
    mEffects.Update();
    // On every 350th update a leaf starts just above the top edge, at a random x from 280 to 780.
    if (mUpdateCount % 350 == 0)
        mEffects.Add(new GfxFallingLeaf(RandomFloat(280, 780), -10, 6.0f));
    // The screen is marked dirty on every tick because it is always moving.
    MarkDirty();
}

void MenuScreen::UpdateFraction(float frames)
{
    BaseScreen::UpdateFraction(frames);
    sMenuRiverPhase += 0.009f;
    for (int i = 0; i < mRiver->mRows; ++i)
        for (int j = 0; j < mRiver->mColumns; ++j) {
            // Integer division makes b the same for neighbouring vertices along a diagonal: (0,0),
            // (0,1) and (1,0) get 0, while (1,1), (0,2) and (2,0) get 1.
            const float b = float((i + j) / 2);
            mRiver->SetVertexPos(j, i, FastCos(b + sMenuRiverPhase), FastSin(2 * sMenuRiverPhase + b), 0);
        }
    mClouds->UpdateFraction(frames);
    // The fireflies move at half the frame rate.
    mFireflies->UpdateFraction(frames * 0.5f);
    mTitle->UpdateFraction(frames);
    mLamp->UpdateFraction(frames);
    mFog.Update(frames);
    mFarFog.Update(frames);
    mDust->Update(frames);
    mEffects.UpdateFraction(frames);
}

void MenuScreen::Draw(Graphics* g)
{
    const int n = mUpdateCount;
    Image* foreground = GetImageById("IMAGE_MENU_FOREGROUND");
    {
        // What lies below the foreground, the trees and the hill is left out under them.
        HiddenUnder underGround(*g, foreground, 0, 460);
        {
            // Each scope closes just before the image it hides under is drawn at that same
            // position, so that image itself stays visible.
            HiddenUnder underTrees(*g, GetImageById("IMAGE_MENU_MIDDLE2"), 0, 0);
            {
                HiddenUnder underHill(*g, GetImageById("IMAGE_MENU_MIDDLE"), 163, 155);
                DrawMenuLayer(g, "IMAGE_MENU_BACKGROUND", 0, 0);
                if (mRiver->mImage != nullptr)
                    mRiver->DrawAt(g, 269, 362);
                mClouds->Draw(g);
                mFarFog.Draw(g);
            }
            DrawMenuLayer(g, "IMAGE_MENU_MIDDLE", 163, 155);
            mFog.Draw(g);
            if (Image* grass = GetImageById("IMAGE_MENU_GRASS1"))
                g->DrawImageRotatedF(grass, 479, 392, FastSin(float(n) * 0.01f) * 0.05f, 69, 99);
            if (Image* grass = GetImageById("IMAGE_MENU_GRASS2"))
                g->DrawImageRotatedF(grass, 440, 408, FastSin(float(n) * 0.008333334f) * 0.04f, 93, 76);
        }
        DrawMenuLayer(g, "IMAGE_MENU_MIDDLE2", 0, 0);
        mEffects.Draw(g);
        g->PushState();
        g->SetDrawMode(1);
        g->SetColorizeImages(true);
        // The stone fill pulses between alpha 0 and 160.
        g->SetColor(255, 255, 255, int((FastSin(float(n) * 0.025f) + 1) * 80));
        DrawMenuLayer(g, "IMAGE_MENU_STONE_FILL", 169, 465);
        g->PopState();
        mDust->Draw(g);
        DrawMenuLayer(g, "IMAGE_MENU_STICK", 58, 205);
    }
    // The foreground is drawn after its hiding scope closes, and the fireflies, title and lamp go
    // over everything.
    if (foreground != nullptr)
        g->DrawImage(foreground, 0, 460);
    mFireflies->Draw(g);
    mTitle->Draw(g);
    mLamp->Draw(g);
}

void MenuScreen::OnButtonRelease(int id)
{
    if (id == kStartId) {
        Play();
    } else if (id == kOptionsId) {
        if (ScreenControls* controls = Controls())
            controls->ShowOptions();
    } else if (id == kPanelId) {
        // The panel slides out before the profile window opens. It is then reset and slid back in,
        // and the progress is reloaded for whichever profile is current afterwards.
        SlidePanel(false, true);
        if (ScreenControls* controls = Controls())
            controls->ShowProfiles();
        SlidePanel(false, false);
        SlidePanel(true, true);
        RefreshProgress();
    } else if (id == kExitId) {
        gZorvaApp->Shutdown();
    }
}

void MenuScreen::SlidePanel(bool in, bool animate)
{
    ScreenControls* controls = Controls();
    if (controls == nullptr || mWelcomePanel == nullptr)
        return;
    if (in)
        controls->SlideIn(mWelcomePanel, animate);
    else
        controls->SlideOutAndRefresh(mWelcomePanel, animate);
}

void MenuScreen::Play()
{
    SlidePanel(false, true);
    // When CreateFirstProfile gives true, the panel is also set to its out position at once.
    if (CreateFirstProfile())
        SlidePanel(false, false);
    ScreenControls* controls = Controls();
    // Every slot holds a file and none could be read: the player hears why and picks a slot
    // for a new profile in the list (the damaged file is kept aside there).
    if (!MenuHasProfile() && FirstSlotWithoutFile() < 0 && controls != nullptr && !gZorvaApp->mShutdown) {
        controls->ShowMessage(GetLocalizedString("message_profiles_unreadable"));
        // Shutdown is tested again after the message, so no profile window opens once the app is
        // ending.
        if (!gZorvaApp->mShutdown)
            controls->ShowProfiles();
        SlidePanel(false, false);
        SlidePanel(true, true);
        RefreshProgress();
    }
    // This is checked again after any profile window. With a profile, the menu fades out and
    // GoToStoryOrTown runs after the fade; without one, the message is shown.
    if (MenuHasProfile()) {
        FadeOutThen(new CB_Callback<MenuScreen>(this, &MenuScreen::GoToStoryOrTown));
        return;
    }
    if (controls != nullptr)
        controls->ShowMessage("Have no permission to create profile!");
}

void MenuScreen::GoToStoryOrTown()
{
    // A nonzero "story" flag picks the story screen, and the clickable spot sets that flag before
    // it calls Play.
    const char* name = GetProfileInt("story") != 0 ? "StoryScreen" : "TownScreen";
    // When no state has that name, ChangeState gets null and refuses, so the menu stays.
    if (mListener != nullptr)
        mListener->ChangeState(FindState(name));
}

void MenuScreen::RefreshProgress()
{
    Town* town = Town::GetInstance();
    town->ReloadRoadProgress();
    // The town is set to the profile's current level, and the app's "game_completed" value goes
    // back to 0.
    town->SetLevel(false, GetProfileInt("game_current_level"));
    gZorvaApp->SetInteger("game_completed", 0);
}

void MenuScreen::MouseDown(int x, int y, int button, int clickCount)
{
    BaseScreen::MouseDown(x, y, button, clickCount);
    // The base screen handles the press first. A press inside the rectangle from 664 to 763 and
    // 480 to 514, edges included, sets the story flag and then plays.
    if (x >= 664 && x <= 763 && y >= 480 && y <= 514) {
        SetProfileInt("story", 1);
        PlaySoundById("SOUND_BUTTON_DOWN");
        Play();
    }
}

void MenuScreen::KeyDown(int key)
{
    if (key == Platform::VK_F1) {
        SlidePanel(false, true);
        if (ScreenControls* controls = Controls())
            controls->ShowHelp();
        SlidePanel(true, true);
    } else if (key == Platform::VK_RETURN) {
        Play();
    } else if (gZorvaApp->GetBoolean("cheat_keys", false)) {
        if (key == Platform::VK_DELETE) {
            if (mListener != nullptr)
                mListener->ChangeState(FindState("TrophyScreen"));
        } else if (key == 'R') {
            // After the reset the town is reloaded, and the story flag is set so the next Play
            // goes through the story screen.
            ResetGameProgress();
            RefreshProgress();
            SetProfileInt("story", 1);
        } else if (key == 'Z') {
            ReloadSounds();
        }
    }
}
