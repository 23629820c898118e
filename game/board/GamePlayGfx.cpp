/*
 * Starts the effects and sounds of play events on two GfxManager lists. The board list takes
 * delays, exchanges, flying chains, lightning bolts, key and hole effects and the level-end
 * effects; bursts, flares, texts and brick explosions go to the overlay list. Every launcher calls
 * Record before anything else, so the log also lists launches that then show nothing. StepFrame
 * advances both lists once per tick, UpdateEffects moves them by fractions of a frame in between,
 * and DrawEffects draws the board list under the overlay list. Brick highlighting and game events
 * act directly on the field's bricks and cells.
 */
#include "game/board/GamePlayGfx.h"

#include "framework/graphics/Image.h"
#include "game/board/BrickFlags.h"
#include "game/board/GamePlayMovement.h"
#include "game/board/GamePlayServices.h"
#include "game/board/GfxBoardEffects.h"
#include "game/board/GfxBrickEffects.h"
#include "game/board/Grid.h"
#include "game/common/Callbacks.h"
#include "game/effects/EffectImages.h"
#include "game/effects/GfxImageEffects.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/GfxTextEffects.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>

namespace {
// Values GetGameType returns; they choose the look and sound of a plain brick explosion.
constexpr int kGfxSwapGame = 1;
constexpr int kGfxGroupGame = 2;
constexpr int kGfxChainGame = 3;
// Both cells of a refused swap are held this many seconds while the bricks bounce.
constexpr float kWrongSwapHoldSeconds = 0.4f;
constexpr float kWrongSwapBounceValue = -30.0f;
constexpr int kFlightLampCount = 5;
// When the log reaches this size its older half is dropped.
constexpr size_t kLaunchLogLimit = 512;
} // namespace

GamePlayGfx::~GamePlayGfx() { ClearEffects(); }

// Static helpers giving the grid's cell centre; the launchers that use them pass it to effects,
// some after cutting it to whole pixels.
float GamePlayGfx::CellX(int column, int row) { return GetGrid()->GetCellCenterX(column, row); }
float GamePlayGfx::CellY(int column, int row) { return GetGrid()->GetCellCenterY(column, row); }

void GamePlayGfx::AddPyro(GfxManager& list, const std::string& name, int x, int y)
{
    list.Add(CreatePyroBurst(name, x, y));
}

void GamePlayGfx::StepFrame()
{
    mBoardEffects.Update();
    mOverlayEffects.Update();
    StepSounds();
}

void GamePlayGfx::UpdateEffects(float frames)
{
    mBoardEffects.UpdateFraction(frames);
    mOverlayEffects.UpdateFraction(frames);
}

void GamePlayGfx::DrawEffects(Zorva::Graphics* g)
{
    mBoardEffects.Draw(g);
    mOverlayEffects.Draw(g);
}

void GamePlayGfx::ClearEffects()
{
    mBoardEffects.Clear();
    mOverlayEffects.Clear();
}

// --- Brick visuals

void GamePlayGfx::HighlightSelected(int column, int row)
{
    if (IsInside(column, row))
        GetBrick(column, row)->EnterState(kBrickStateSelected, 0);
}

void GamePlayGfx::UnhighlightSelected(int column, int row)
{
    if (IsInside(column, row))
        GetBrick(column, row)->LeaveState(kBrickStateSelected);
}

void GamePlayGfx::HighlightGroup(int column, int row, int size)
{
    // Strength grows by 1/8 per brick and caps at 1: 3 bricks give 0.375, and 8 or more give full
    // glow.
    if (IsInside(column, row))
        GetBrick(column, row)->SetStateValue(kBrickStateGroupHighlight, std::min(float(size) * 0.125f, 1.0f), 0);
}

void GamePlayGfx::UnhighlightGroup(int column, int row)
{
    if (IsInside(column, row))
        GetBrick(column, row)->LeaveState(kBrickStateGroupHighlight);
}

void GamePlayGfx::AnimateWrongSwap(int column1, int row1, int column2, int row2)
{
    // A refused swap with either cell off the board shows nothing.
    if (!IsInside(column1, row1) || !IsInside(column2, row2))
        return;
    AddHold(column1, row1, kWrongSwapHoldSeconds);
    AddHold(column2, row2, kWrongSwapHoldSeconds);
    BrickBase* first = GetBrick(column1, row1);
    // Each brick is sent to the other's cell, given a bounce, and then sent back, so both end up
    // on their own cells again.
    first->MoveToCell(column2, row2);
    first->SetStateValue(kBrickStateBounce, kWrongSwapBounceValue, 0);
    first->MoveToCell(column1, row1);
    BrickBase* second = GetBrick(column2, row2);
    second->MoveToCell(column1, row1);
    second->SetStateValue(kBrickStateBounce, kWrongSwapBounceValue, 0);
    second->MoveToCell(column2, row2);
}

void GamePlayGfx::ApplyGameEvent(int event)
{
    for (int index = 0; index < GetCellCount(); ++index) {
        // The slot is held by value; its brick and cell are reached through its pointers.
        FieldSlot slot = GetSlotAt(index);
        switch (event) {
        case 0: slot.mBrick->EnterState(kBrickStateHidden, 0); break;
        case 1: slot.mBrick->LeaveState(kBrickStateHidden); break;
        case 2: slot.mCell->EnterMode(1); break;
        case 3: slot.mCell->EnterMode(2); break;
        case 4: slot.mCell->EnterMode(3); break;
        case 5: slot.mBrick->EnterState(kBrickStateFadeIn, 0); break;
        case 6: slot.mBrick->EnterState(kBrickStateFadeOut, 0); break;
        // An unknown event returns on the first cell, so no cell changes.
        default: return;
        }
    }
}

// --- Launchers

void GamePlayGfx::Record(const char* name, int column, int row)
{
    // At 512 entries the oldest 256 are erased, so the log holds 257 after this push, with the
    // newer half still in order.
    if (mLaunches.size() >= kLaunchLogLimit)
        mLaunches.erase(mLaunches.begin(), mLaunches.begin() + kLaunchLogLimit / 2);
    mLaunches.push_back({name, column, row});
}

int GamePlayGfx::CountLaunches(const std::string& name) const
{
    // Counts exact name matches among the entries still in the log.
    return int(std::count_if(mLaunches.begin(), mLaunches.end(), [&](const Launch& l) { return l.mName == name; }));
}

void GamePlayGfx::AddBoardDelay(float seconds)
{
    // Launches without a position record -1 for both column and row.
    Record("BoardDelay", -1, -1);
    mBoardEffects.Add(new GfxDelay(seconds, true));
}

void GamePlayGfx::LaunchLampFlare(int column, int row, baseCallback* callback)
{
    Record("LampFlare", column, row);
    mOverlayEffects.Add(new GfxFastFlareBonus(CellX(column, row), CellY(column, row), callback));
}

void GamePlayGfx::LaunchBricksExchange(int column1, int row1, int column2, int row2, baseCallback* callback)
{
    Record("BricksExchange", column1, row1);
    Record("BricksExchange", column2, row2);
    // Both cells are recorded first; if either is off the board, the callback, owned here, is
    // deleted without being run.
    if (!IsInside(column1, row1) || !IsInside(column2, row2)) {
        delete callback;
        return;
    }
    mBoardEffects.Add(new GfxBricksExchange(CellX(column1, row1), CellY(column1, row1),
                                            BrickImageOf(GetBrickId(column1, row1)), CellX(column2, row2),
                                            CellY(column2, row2), BrickImageOf(GetBrickId(column2, row2)), callback));
}

void GamePlayGfx::LaunchFlyChain(int column, int row, bool doubleChain, float delay, baseCallback* callback)
{
    Record("FlyChain", column, row);
    auto* chain = new GfxFlyChain(CellX(column, row), CellY(column, row), doubleChain, callback);
    // A positive delay wraps the chain in a GfxDelay; a delay of zero or less starts it at once.
    if (delay > 0)
        mBoardEffects.Add(new GfxDelay(delay, static_cast<gfxBase*>(chain)));
    else
        mBoardEffects.Add(chain);
}

void GamePlayGfx::LaunchCellBreak(int column, int row)
{
    Record("CellBreak", column, row);
    // Centres are truncated to whole pixels before the image and the burst use them.
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    mOverlayEffects.Add(new GfxAnimatedImage(GetEffectImage("BRICK_MOD_CELL_EXPLODE"), float(x), float(y), true), true);
    AddPyro(mOverlayEffects, "cell_clouds_explode", x, y);
    PlaySound("SOUND_BREAK_CELL");
}

void GamePlayGfx::LaunchBrickExplosion(int column, int row, int color)
{
    Record("BrickExplosion", column, row);
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    // The look depends on the game type; any other type records the launch but shows and plays
    // nothing.
    switch (GetGameType()) {
    case kGfxGroupGame:
        mOverlayEffects.Add(new GfxBrickExplode(x, y, color));
        AddPyro(mOverlayEffects, "brick_explode", x, y);
        PlaySound("SOUND_EXPLODE_SIMPLE_GROUP");
        break;
    case kGfxChainGame:
        mOverlayEffects.Add(new GfxBrickFlyaway(x, y, color));
        PlaySound("SOUND_EXPLODE_SIMPLE_CHAIN");
        break;
    case kGfxSwapGame:
        mOverlayEffects.Add(new GfxBrickBlowup(x, y, color));
        AddPyro(mOverlayEffects, "brick_explode", x, y);
        PlaySound("SOUND_EXPLODE_SIMPLE_SWAP");
        break;
    default:
        break;
    }
}

void GamePlayGfx::LaunchEnergizedExplosion(int column, int row, int color)
{
    Record("EnergizedExplosion", column, row);
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    // Without an image for the colour only the burst and the sound play; the mesh is placed by its
    // top-left corner, hence half a cel subtracted.
    if (Zorva::Image* image = BrickImageOf(color)) {
        auto* mesh = new GfxExplodeBrickMesh(image, 10);
        mesh->mX = float(x - image->GetCelWidth() / 2);
        mesh->mY = float(y - image->GetCelHeight() / 2);
        mesh->mSpeedFactor = 0.8f;
        mOverlayEffects.Add(mesh);
    }
    AddPyro(mOverlayEffects, "energized_exploded", x, y);
    PlaySound("SOUND_EXPLODE_ENERGIZED");
}

void GamePlayGfx::LaunchNeighbourBlast(int column, int row)
{
    Record("NeighbourBlast", column, row);
    AddPyro(mOverlayEffects, "brick_energy_explode", int(CellX(column, row)), int(CellY(column, row)));
}

void GamePlayGfx::LaunchBoxBreak(int column, int row)
{
    Record("BoxBreak", column, row);
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    mOverlayEffects.Add(new GfxAnimatedImage(GetEffectImage("BRICK_MOD_BOX_EXPLODE"), float(x), float(y), true));
    AddPyro(mOverlayEffects, "cell_clouds_explode", x, y);
    // The pitch is twice a random whole step, a wider spread than chain breaks get.
    PlaySoundEx("SOUND_BREAK_BOX", float(2 * RandomInt(-1, 1)), 0);
}

void GamePlayGfx::LaunchChainBreak(int column, int row, int chain)
{
    Record("ChainBreak", column, row);
    float x = float(int(CellX(column, row))), y = float(int(CellY(column, row)));
    // Chain 1 shows the frame and chain images, chain 2 its own image, and any other value only
    // plays the sound.
    if (chain == 1) {
        mOverlayEffects.Add(new GfxAnimatedImage(GetEffectImage("BRICK_MOD_FRAME"), x, y, true));
        mOverlayEffects.Add(new GfxAnimatedImage(GetEffectImage("BRICK_MOD_CHAIN1"), x, y, true));
    } else if (chain == 2) {
        mOverlayEffects.Add(new GfxAnimatedImage(GetEffectImage("BRICK_MOD_CHAIN2"), x, y, true));
    }
    PlaySoundEx("SOUND_BREAK_CHAIN", float(RandomInt(-1, 1)), 0);
}

void GamePlayGfx::LaunchHint(int column, int row)
{
    Record("Hint", column, row);
    AddPyro(mOverlayEffects, "brick_hint", int(CellX(column, row)), int(CellY(column, row)));
}

void GamePlayGfx::LaunchBigMatchBlast(int column, int row)
{
    Record("BigMatchBlast", column, row);
    AddPyro(mOverlayEffects, "explode_match", int(CellX(column, row)), int(CellY(column, row)));
    PlaySound("SOUND_EXPLODE_BIGMATCH");
}

void GamePlayGfx::LaunchSuperBigMatchBlast(int column, int row)
{
    Record("SuperBigMatchBlast", column, row);
    AddPyro(mOverlayEffects, "explode_match_big", int(CellX(column, row)), int(CellY(column, row)));
    PlaySound("SOUND_EXPLODE_BIGMATCH2");
}

void GamePlayGfx::LaunchFlyText(const std::string& text, int column, int row)
{
    Record("FlyText", column, row);
    mOverlayEffects.Add(new GfxFlyText(text, CellX(column, row), CellY(column, row), GetPlayFont("FONT_BOARD")));
}

void GamePlayGfx::LaunchNoMovesMessage()
{
    Record("NoMovesMessage", -1, -1);
    auto* text = new GfxSwirlText(GetPlayText("message_game_no_moves"), GetPlayFont("FONT_EFFECTS_BIG"), 400, 300);
    text->mColor = Zorva::Color(255, 255, 0);
    text->mHoldTime = 150;
    text->mShadow = true;
    mOverlayEffects.Add(text);
}

void GamePlayGfx::LaunchShuffle()
{
    Record("Shuffle", -1, -1);
    // Placed at a fixed screen point rather than at a cell.
    AddPyro(mOverlayEffects, "shuffle_field", 400, 295);
}

void GamePlayGfx::LaunchLightning(int x1, int y1, int x2, int y2, baseCallback* callback)
{
    // Here the log's column and row hold the bolt's end point in pixels, not a cell.
    Record("Lightning", x2, y2);
    auto* bolt = new GfxFluids(float(x1), float(y1), float(x2), float(y2), callback);
    // Each bolt waits a random 0 to 0.8 first, so bolts launched together do not all start at the
    // same moment.
    bolt->AddWait(RandomFloat(0, 0.8f));
    mBoardEffects.Add(bolt);
    PlaySound("SOUND_MEGA_BONUS_LIGHTNING_START");
}

void GamePlayGfx::LaunchLightningHit(int column, int row)
{
    Record("LightningHit", column, row);
    AddPyro(mOverlayEffects, "fluid_explode", int(CellX(column, row)), int(CellY(column, row)));
    PlaySound("SOUND_MEGA_BONUS_LIGHTNING_EXPLODE");
}

void GamePlayGfx::LaunchLampsFlight(baseCallback* callback)
{
    Record("LampsFlight", -1, -1);
    LampPanel* panel = GetLampPanel();
    for (int lamp = 0; lamp < kFlightLampCount; ++lamp) {
        // Each of the five flares flies from its lamp's centre to the lamp point; with no panel,
        // all of them start at that point.
        Zorva::Vector2 from = panel != nullptr ? panel->GetLampCentre(lamp) : Zorva::Vector2(kLampsX, kLampsY);
        // Only the last flare carries the callback, so it runs once for the whole flight; each
        // flare starts after a 0.4 second delay.
        auto* flare = new GfxFastFlare(from.x, from.y, kLampsX, kLampsY, lamp == kFlightLampCount - 1 ? callback : nullptr);
        flare->mSpeed = 0.06f;
        mOverlayEffects.Add(new GfxDelay(0.4f, static_cast<gfxBase*>(flare)));
    }
    QueueSound("SOUND_ENERGIZER_FLY_START", 40);
}

void GamePlayGfx::LaunchEnergizerStart()
{
    Record("EnergizerStart", -1, -1);
    AddPyro(mOverlayEffects, "energizer_start", int(kLampsX), int(kLampsY));
}

void GamePlayGfx::LaunchEnergizerFly(bool fromLamps)
{
    // The column slot records fromLamps as 1 or 0.
    Record("EnergizerFly", fromLamps ? 1 : 0, -1);
    // The flight gets this object as a GamePlayMovement; dynamic_cast yields null if the object is
    // not one.
    auto* play = dynamic_cast<GamePlayMovement*>(this);
    if (fromLamps) {
        mOverlayEffects.Add(new GfxEnergizerFly(kLampsX, kLampsY, play));
        return;
    }
    auto* flight = new GfxEnergizerFly(kPanelX, kPanelY, play);
    // From the panel the spark waits a random 0.5 to 2 seconds before flying.
    mOverlayEffects.Add(new GfxDelay(RandomFloat(0.5f, 2.0f), static_cast<gfxBase*>(flight)));
}

void GamePlayGfx::LaunchKeyAppear(int column, int row)
{
    Record("KeyAppear", column, row);
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    // The key picture grows from 1 to 2 times its size on the board list, so HasBoardEffects stays
    // true while it runs.
    auto* expand = new GfxImageExpand(float(x), float(y), BrickImageOf(kBrickKey));
    expand->mStartScale = 1.0f;
    expand->mEndScale = 2.0f;
    expand->mSpeed = 1.0f;
    mBoardEffects.Add(expand);
    AddPyro(mBoardEffects, "key_appear", x, y);
    PlaySound("SOUND_KEY_APPEAR");
}

void GamePlayGfx::LaunchHoleAppear(int column, int row)
{
    Record("HoleAppear", column, row);
    AddPyro(mBoardEffects, "hole_appear", int(CellX(column, row)), int(CellY(column, row)));
}

void GamePlayGfx::LaunchKeyDone(int column, int row)
{
    Record("KeyDone", column, row);
    int x = int(CellX(column, row)), y = int(CellY(column, row));
    Zorva::Image* key = BrickImageOf(kBrickKey);
    // Three board effects run together: the key turns and fades, a burst plays, and the key grows
    // the same way as in LaunchKeyAppear.
    mBoardEffects.Add(new GfxRotateFade(float(x), float(y), key));
    AddPyro(mBoardEffects, "key_done", x, y);
    auto* expand = new GfxImageExpand(float(x), float(y), key);
    expand->mStartScale = 1.0f;
    expand->mEndScale = 2.0f;
    expand->mSpeed = 1.0f;
    mBoardEffects.Add(expand);
    PlaySound("SOUND_KEY_DONE");
}

void GamePlayGfx::LaunchLevelCompleted(const LevelLayout& layout, int column, int row)
{
    Record("LevelCompleted", column, row);
    // The bricks leave with no callback, and the caption appears after a 1.2 second delay; the two
    // sounds are queued at 80 and 160 in QueueSound's units.
    mBoardEffects.Add(new GfxBricksDisappear(layout, column, row, nullptr));
    auto* text = new GfxParticledText(GetPlayText("game_level_completed"), GetPlayFont("FONT_EFFECTS"), 400, 300);
    text->mHoldTime = 80;
    mBoardEffects.Add(new GfxDelay(1.2f, static_cast<gfxBase*>(text)));
    QueueSound("SOUND_LEVEL_COMPLETED_TEXT", 80);
    QueueSound("SOUND_BRICKS_FLYOUT", 160);
}
