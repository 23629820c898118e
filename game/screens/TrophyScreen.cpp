/*
 * Runs the trophy cave screen. The constructor builds the back button and loads the flower.
 * OnAttach reads how many petals are open from the profile, or all of them once the game is
 * completed. OnEnter spawns the cave emitters and takes a pending "flower_explode" flag. Update
 * counts frames, schedules flashes and water rings into mEffects, starts the glow when every petal
 * is open, and fires StartFlowerExplode once more than 150 updates have passed with the flag set.
 * The streams' arrival callback OnFlowerItemExplode advances mOpened and bursts that petal's
 * stone, and OnLeave writes mOpened back to the profile.
 */
#include "game/screens/TrophyScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxImageEffects.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/FadderShiftScreens.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/screens/ScreenControls.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

namespace {

// The ball emitter, the fluid streams and the ball explosion all start from this point, so they
// stay lined up.
constexpr float kCaveBallX = 165, kCaveBallY = 312;

// Callers switch on colorizing and the draw mode first. The alpha only tints the image, and a
// missing image draws nothing.
void DrawCaveCrystal(Graphics* g, const char* id, int x, int y, int alpha)
{
    Image* image = GetImageById(id);
    if (image == nullptr)
        return;
    g->SetColor(255, 255, 255, alpha);
    g->DrawImage(image, x, y);
}

} // namespace

TrophyScreen::TrophyScreen()
{
    // The widget starts 50 pixels above the screen and is 650 high. Draw puts the joint image in
    // that top band and shifts the room down by 50, so the room still covers 800 by 600.
    Resize(0, -50, 800, 650);
    ScreenControls* controls = GetScreenControls();
    const PictureButtonSpec back{0,      "ROOM_BUTTON_BACK", "ROOM_BUTTON_BACK_DOWN", GetLocalizedString("trophy_room_button_back"),
                                 "FONT_BUTTON", 335, 50};
    // Without installed controls there is no button, but the keys still reach Back. Id 0 is the
    // one OnButtonRelease answers.
    mBackButton = controls != nullptr ? controls->MakePictureButton(back, this) : nullptr;
    if (mBackButton != nullptr)
        AddWidget(mBackButton);
    mFlower.Load();
}

TrophyScreen::~TrophyScreen()
{
    RemoveAllWidgets(false, false);
    // The button is taken out of the widget list before it is freed.
    delete mBackButton;
    FlowerLevels::DeleteInstance();
}

void TrophyScreen::OnAttach(WidgetManager* manager)
{
    mUpdateCount = 0;
    mGlow = false;
    mGlowCountdown = 60;
    mFlower.mOpened = GetProfileInt("flower");
    // A completed game shows the full flower whatever the profile holds.
    if (gZorvaApp->GetInteger("game_completed", 0) > 0)
        mFlower.mOpened = Flower::kPetalCount;
    BaseScreen::OnAttach(manager);
}

void TrophyScreen::OnEnter()
{
    mUpdateCount = 0;
    PlayRoomMusic();
    static const struct {
        const char* name;
        float x, y;
    } kCave[] = {{"cave_fire_left", 110, 127},      {"cave_fire_right", 642, 128},
                 {"cave_fire_right_water", 630, 490}, {"cave_fire_far", 375, 206},
                 {"cave_fire_far_ground", 236, 210},  {"cave_ball", kCaveBallX, kCaveBallY}};
    for (const auto& emitter : kCave)
        mCaveEmitters.Spawn(emitter.name, emitter.x, emitter.y);
    PlaySoundById("SOUND_CAVE_ENTER");
    // The flag is consumed here, so entering again does not replay the explosion unless something
    // sets it anew.
    mExplodePending = gZorvaApp->GetInteger("flower_explode", 0) > 0;
    gZorvaApp->SetInteger("flower_explode", 0);
    if (mFlower.mOpened > 21)
        mExplodePending = false;
}

void TrophyScreen::Update()
{
    ++mUpdateCount;
    const int t = mUpdateCount;
    // Every 250 updates, six flare flashes start, each after its own random delay so they do not
    // fire together.
    if (t % 250 == 0) {
        static const struct {
            float x, y, scale;
        } kFlashes[] = {{128, 482, 0.3f}, {236, 531, 0.4f}, {348, 544, 0.3f},
                        {430, 538, 0.3f}, {323, 499, 0.3f}, {354, 482, 0.3f}};
        for (const auto& flash : kFlashes)
            mEffects.Add(new GfxDelay(RandomFloat(0.1f, 1.5f),
                                      new GfxFlareFlash(flash.x, flash.y, flash.scale, Color(255, 255, 255, 255))));
    }
    // The glow waits for mGlowCountdown to run out. That is 60 updates after attach, or 100 after
    // a petal burst, which resets it. It then stays on until StartFlowerExplode wraps the flower
    // to zero.
    if (!mGlow && mFlower.mOpened == Flower::kPetalCount) {
        if (--mGlowCountdown <= 0) {
            mGlow = true;
            mGlowEmitters.Spawn("flower_glow", 455, 335);
            mGlowEmitters.Spawn("flower_glow_born", 450, 330);
            PlaySoundById("SOUND_FLOWER_GLOW");
        }
    }
    if (t % 100 == 0) {
        static const char* const kRings[] = {"IMAGE_GFX_WATER_RING1", "IMAGE_GFX_WATER_RING2", "IMAGE_GFX_WATER_RING3"};
        static const float kPlaces[][2] = {{590, 490}, {600, 410}, {260, 450}};
        // Both picks are offset by one to index the three-entry tables.
        const int ring = RandomInt(1, 3);
        const int place = RandomInt(1, 3);
        auto* expand = new GfxImageExpand(kPlaces[place - 1][0], kPlaces[place - 1][1], GetImageById(kRings[ring - 1]));
        expand->mStartScale = 0.2f;
        expand->mEndScale = 1.0f;
        expand->mSpeed = 0.8f;
        mEffects.Add(expand);
    }
    // The timing counts from the reset of mUpdateCount in OnEnter or by the 'E' cheat. The warning
    // sound plays at update 110 and the explosion comes after update 150. A flower that is already
    // full does not explode.
    if (mExplodePending) {
        if (t == 110)
            PlaySoundById("SOUND_CAVE_EXPLODE_READY");
        if (t > 150) {
            mExplodePending = false;
            if (mFlower.mOpened < Flower::kPetalCount)
                StartFlowerExplode();
        }
    }
    mFlower.Update();
    mEffects.Update();
    // Something animates on every frame, so the screen is redrawn each update.
    MarkDirty();
}

void TrophyScreen::StartFlowerExplode()
{
    // This is the next petal, wrapping to 0. For example, with mOpened equal to kPetalCount, n is
    // (kPetalCount+1) modulo (kPetalCount+1), which is 0. The flower then closes and its glow
    // stops instead of exploding. Update never calls this with a full flower, so only the 'F'
    // cheat reaches that case.
    const int n = (mFlower.mOpened + 1) % (Flower::kPetalCount + 1);
    if (n == 0) {
        mGlowEmitters.StopAll(true);
        mFlower.mOpened = 0;
        mGlow = false;
        return;
    }
    int x = 0, y = 0, cx = 0, cy = 0;
    mFlower.GetItem(n, nullptr, &x, &y, &cx, &cy, nullptr);
    // The streams aim at the petal's position plus its centre offset.
    const float tx = float(x + cx);
    const float ty = float(y + cy);
    const float speeds[] = {0.8f, 0.9f, 1.0f};
    for (float speed : speeds) {
        // Only the 0.8 stream carries the callback, so each explosion advances the flower by
        // exactly one petal.
        baseCallback* arrived =
            speed == speeds[0] ? new CB_Callback<TrophyScreen>(this, &TrophyScreen::OnFlowerItemExplode) : nullptr;
        auto* stream = new GfxFluids(kCaveBallX, kCaveBallY, tx, ty, arrived);
        stream->mSpeedFactor = speed;
        mEffects.Add(stream);
    }
    mEffects.Add(new GfxPyroSystem("cave_ball_explode", kCaveBallX, kCaveBallY));
    PlaySoundById("SOUND_CAVE_FLUID_START");
    mEffects.Add(new GfxDelay(2.2f, new GfxParticleSystem("flower_item_exploded", 400, 300)));
}

void TrophyScreen::OnFlowerItemExplode()
{
    // This uses the same wrap as n in StartFlowerExplode, so mOpened becomes the petal the streams
    // flew to.
    mFlower.mOpened = (mFlower.mOpened + 1) % (Flower::kPetalCount + 1);
    Image* stone = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0, mesh = 10;
    mFlower.GetItem(mFlower.mOpened, &stone, &x, &y, &cx, &cy, &mesh);
    // mOpened has already advanced even when there is no stone image to burst.
    if (stone == nullptr)
        return;
    auto* burst = new GfxExplodeImage(stone, mesh);
    burst->mX = float(x);
    burst->mY = float(y);
    burst->mBurstX = float(cx);
    burst->mBurstY = float(cy);
    mEffects.Add(burst);
    mEffects.Add(new GfxPyroSystem("cave_fluid_explode", float(x + cx), float(y + cy)));
    // After the last petal, the glow starts 100 updates after this burst.
    mGlowCountdown = 100;
    PlaySoundById("SOUND_CAVE_FLUID_EXPLODE");
}

void TrophyScreen::Draw(Graphics* g)
{
    g->PushState();
    if (Image* joint = GetImageById("ROOM_JOINT"))
        g->DrawImage(joint, 0, 2);
    g->Translate(0, 50);
    if (Image* background = GetImageById("ROOM_BACKGROUND"))
        g->DrawImage(background, 0, 0);
    mCaveEmitters.DrawTree(g);
    mFlower.Draw(g);
    const float t = float(mUpdateCount);
    // Each crystal pulses on its own sine. a1 ranges from 0 to 100 with a period of about 200
    // updates (0.0314 is about pi/100). a2 ranges to 60 over about 180 updates, a3 to 80 over 220,
    // and a4 to 120 over 260. The offsets 20, 40 and 80 keep them out of step.
    const int a1 = int((FastSin(t * 0.031415924f) + 1) * 50);
    const int a2 = int((FastSin((t + 20) * 0.034906585f) + 1) * 30);
    const int a3 = int((FastSin((t + 40) * 0.028559932f) + 1) * 40);
    const int a4 = int((FastSin((t + 80) * 0.024166096f) + 1) * 60);
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    DrawCaveCrystal(g, "ROOM_CRISTAL1", 112, 470, a1);
    // The plain crystal cluster is drawn in the normal mode between the two groups of pulsing
    // crystals.
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
    if (Image* crystals = GetImageById("ROOM_SOME_CRISTALS"))
        g->DrawImage(crystals, 300, 480);
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    DrawCaveCrystal(g, "ROOM_CRISTAL2", 312, 481, a2);
    DrawCaveCrystal(g, "ROOM_CRISTAL3", 184, 517, a3);
    DrawCaveCrystal(g, "ROOM_CRISTAL4", 329, 535, a4);
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
    mEffects.Draw(g);
    g->PopState();
    // The glow emitters are drawn in the deferred pass by DrawDeferred, not inside this pushed
    // state.
    DeferDraw(0);
}

void TrophyScreen::DrawDeferred(Graphics* g)
{
    mGlowEmitters.DrawTree(g);
}

void TrophyScreen::UpdateFraction(float frames)
{
    // Emitters and effects advance by fractional frames here, apart from the per-update logic in
    // Update.
    BaseScreen::UpdateFraction(frames);
    mCaveEmitters.UpdateTree(frames);
    mEffects.UpdateFraction(frames);
    mGlowEmitters.UpdateTree(frames);
}

void TrophyScreen::Back()
{
    // Further presses while fading are ignored, so fades and sounds do not stack.
    if (mFading)
        return;
    mCaveEmitters.StopAll(false);
    mGlowEmitters.StopAll(true);
    // The state change to the town happens only once the fade has finished.
    FadeOutThen(new CB_Callback<TrophyScreen>(this, &TrophyScreen::GoToTownScreen));
    FadeOutMusic(0.005f);
    PlaySoundById("SOUND_FLY_FROM_CAVE");
}

void TrophyScreen::GoToTownScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("TownScreen"));
}

void TrophyScreen::FadeOut(baseCallback* callback)
{
    // When the town screen is a widget, the two screens shift against each other; otherwise the
    // base fade runs. The setting records which of the two happened.
    auto* upper = dynamic_cast<Widget*>(FindState("TownScreen"));
    if (upper != nullptr)
        new FadderShiftScreens(false, upper, this, callback);
    else
        BaseScreen::FadeOut(callback);
    gZorvaApp->SetInteger("lastscreen_trophyroom", upper != nullptr ? 1 : 0);
}

void TrophyScreen::OnLeave()
{
    // Saving here lets the next OnAttach restore the same petal count.
    SetProfileInt("flower", mFlower.mOpened);
    mCaveEmitters.StopAll(true);
    mGlowEmitters.StopAll(true);
    mEffects.Clear();
}

void TrophyScreen::KeyDown(int key)
{
    // Return, Escape and Up leave the room. With cheat keys on, 'F' explodes at once, 'E' replays
    // the delayed sequence by restarting the count, and 'Z' reloads sounds.
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE || key == Platform::VK_UP) {
        Back();
    } else if (gZorvaApp->GetBoolean("cheat_keys", false)) {
        if (key == 'F') {
            StartFlowerExplode();
        } else if (key == 'E') {
            mUpdateCount = 0;
            mExplodePending = true;
        } else if (key == 'Z') {
            ReloadSounds();
        }
    }
}

void TrophyScreen::OnButtonRelease(int id)
{
    // Id 0 is the back button made in the constructor.
    if (id == 0)
        Back();
}
