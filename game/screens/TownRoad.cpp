/*
 * Builds the level road of the town map from an XML file and keeps it in step with the player's
 * progress. TownRoad owns the points (small ones, and big ones that close a group), the bobbing
 * arrow and a GfxManager of timed particle, sound and callback effects. SetCurrentLevel or
 * ResetFromProfile move mCurrent, then ShowGroupsUpTo reveals or completes points and
 * MoveArrowToCurrent springs the arrow. An animated change reports group and level advances to
 * mListener. Update drives the per-tick idle effects and point fades, UpdateFraction moves the
 * arrow spring and effects between ticks, and Draw renders points, then effects, then the arrow.
 */
#include "game/screens/TownRoad.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/TinyXmlFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/common/Callbacks.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>

using namespace Zorva;

namespace {

// Takes the sound id by value so it can be the target of a one-argument static callback that fires
// after a delay.
void PlaySoundNamed(std::string id)
{
    PlaySoundById(id);
}

} // namespace

TownRoadPointSmall::TownRoadPointSmall(int index, int group, int x, int y)
    : mIndex(index), mGroup(group), mImage(GetImageById("TOWN_UI_SMALL_POINT")),
      mBallImage(GetImageById("TOWN_UI_SMALL_POINT_BALL")), mX(x), mY(y)
{
    // Points start fully opaque. SetVisible with animate later moves only the target, and Update
    // steps the current value toward it.
    mAlpha.mCurrent = 1;
}

TownRoadPointBig::TownRoadPointBig(int index, int group, int x, int y) : TownRoadPointSmall(index, group, x, y)
{
    mImage = GetImageById("TOWN_UI_BIG_POINT");
    mBallImage = GetImageById("TOWN_UI_BIG_POINT_BALL");
    mBallOffsetX = -11;
    mBallOffsetY = -12;
}

void TownRoadPointSmall::SetVisible(bool visible, bool animate)
{
    // mVisible changes at once, so Draw stops showing a hidden point immediately. The alpha fade
    // is seen only when a point appears.
    mVisible = visible;
    mAlpha.mTarget = visible ? 1.0f : 0.0f;
    if (!animate)
        mAlpha.mCurrent = mAlpha.mTarget;
}

void TownRoadPointSmall::Update()
{
    ++mTick;
    mAlpha.Update(1.0f);
}

void TownRoadPointSmall::Draw(Graphics* g)
{
    if (!mVisible)
        return;
    g->PushState();
    // Alpha is applied only while a fade is in progress, so fully shown points skip the colorize
    // state.
    if (mAlpha.mCurrent != 1.0f) {
        g->SetAlphaFactor(mAlpha.mCurrent);
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, 255);
    }
    if (mImage != nullptr)
        g->DrawImage(mImage, mX - mImage->GetWidth() / 2, mY - mImage->GetHeight() / 2);
    // The ball of a won level is drawn twice: plainly, then in draw mode 1 with an alpha of (sin +
    // 1) * 50, which pulses between 0 and 100. Index times 10 shifts each ball's phase. For
    // example, tick 0 at index 0 gives sin(0) = 0 and an alpha of 50.
    if (mCompleted && mBallImage != nullptr) {
        const int x = mX + mBallOffsetX;
        const int y = mY + mBallOffsetY;
        g->DrawImage(mBallImage, x, y);
        g->SetColorizeImages(true);
        g->SetDrawMode(1);
        g->SetColor(255, 255, 255, int((FastSin(float(mTick + mIndex * 10) * 0.1f) + 1) * 50));
        g->DrawImage(mBallImage, x, y);
    }
    g->PopState();
}

TownRoadArrow::TownRoadArrow() : mImage(GetImageById("TOWN_UI_ROAD_ARROW"))
{
    mSpring.Init(1.12f, 2.8f, 1.0f);
}

// Only the spring target moves. Without animate the spring snaps so the arrow lands there at once;
// otherwise UpdateFraction pulls it over.
void TownRoadArrow::MoveTo(int x, int y, bool animate)
{
    mSpring.mTargetX = float(x);
    mSpring.mTargetY = float(y);
    if (!animate)
        mSpring.SnapToTarget();
}

void TownRoadArrow::UpdateFraction(float frames)
{
    mSpring.Update(frames);
    // The phase drives a vertical bob of up to 4 pixels in Draw.
    mPhase += frames * 0.06f;
}

void TownRoadArrow::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    const int w = mImage->GetWidth();
    const int h = mImage->GetHeight();
    // The arrow is centred on the point, with its bottom 15 pixels above it plus the bob.
    g->DrawImageF(mImage, mSpring.GetX() - float(w / 2) - 1, mSpring.GetY() - float(h) + FastSin(mPhase) * 4 - 15);
}

bool TownRoadArrow::HitTest(int x, int y) const
{
    if (mImage == nullptr)
        return false;
    const int w = mImage->GetWidth();
    const int h = mImage->GetHeight();
    // Uses the same rectangle as Draw but without the bob and the 1-pixel shift, in map
    // coordinates.
    const int left = int(mSpring.GetX()) - w / 2;
    const int top = int(mSpring.GetY()) - h - 15;
    return x >= left && x < left + w && y >= top && y < top + h;
}

TownRoad::TownRoad(const std::string& file)
{
    // Loads the points first so ResetFromProfile can place the current level among them.
    Load(file);
    ResetFromProfile();
}

TownRoad::~TownRoad() = default;

bool TownRoad::Load(const std::string& file)
{
    // Cleared first, so a missing file or a wrong root leaves an empty road rather than stale
    // points.
    mPoints.clear();
    TiXmlDocument document;
    if (!LoadXmlDocument(document, file))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Value()) != "road")
        return false;
    int group = 0;
    int bigCount = 0;
    // Groups are numbered in file order. The counter rises even for a group with no positions, so
    // such a group's number has no points.
    for (const TiXmlElement* groupElement = root->FirstChildElement("group"); groupElement != nullptr;
         groupElement = groupElement->NextSiblingElement("group"), ++group) {
        for (const TiXmlElement* position = groupElement->FirstChildElement("position"); position != nullptr;
             position = position->NextSiblingElement("position")) {
            // Missing attributes keep these defaults: position (0, 0) and type 1, a small point.
            int x = 0, y = 0, type = 1;
            position->QueryIntAttribute("x", &x);
            position->QueryIntAttribute("y", &y);
            position->QueryIntAttribute("type", &type);
            const int index = int(mPoints.size());
            // Type 2 makes a big point. Big points are numbered in order, e.g. big points at
            // indices 4 and 9 give set_level_base_0 = 4 and set_level_base_1 = 9.
            if (type == 2) {
                mPoints.push_back(std::make_unique<TownRoadPointBig>(index, group, x, y));
                if (gZorvaApp != nullptr)
                    gZorvaApp->SetInteger(FormatString("set_level_base_%d", bigCount), index);
                ++bigCount;
            } else {
                mPoints.push_back(std::make_unique<TownRoadPointSmall>(index, group, x, y));
            }
        }
    }
    return true;
}

int TownRoad::GetCurrentGroup() const
{
    // Returns -1 when no level is current yet or the road is empty.
    if (mCurrent < 0 || mPoints.empty())
        return -1;
    if (mCurrent < GetPointCount())
        return mPoints[size_t(mCurrent)]->GetGroup();
    // mCurrent equals the point count once every level is won; that case reports the last point's
    // group.
    return mPoints.back()->GetGroup();
}

void TownRoad::GetCurrentPointPosition(int& x, int& y) const
{
    x = y = 0;
    if (mPoints.empty())
        return;
    // Clamped so that -1 gives the first point and N gives the last, so the arrow waits at point 0
    // before any level is reached.
    const int index = std::clamp(mCurrent, 0, GetPointCount() - 1);
    mPoints[size_t(index)]->GetPosition(x, y);
}

void TownRoad::MoveArrowToCurrent(bool animate)
{
    if (mPoints.empty())
        return;
    int x = 0, y = 0;
    GetCurrentPointPosition(x, y);
    mArrow.MoveTo(x, y, animate);
}

void TownRoad::SetPointState(int index, bool visible, bool animate)
{
    if (index < 0 || index >= GetPointCount())
        return;
    mPoints[size_t(index)]->SetVisible(visible, animate);
    // Completion follows mCurrent at call time. When this runs as a delayed callback, it uses the
    // value current at that moment.
    mPoints[size_t(index)]->SetCompleted(index < mCurrent);
}

void TownRoad::ShowGroupsUpTo(int group, bool animate)
{
    int first = -1;
    for (int i = 0; i < GetPointCount(); ++i) {
        TownRoadPoint* point = mPoints[size_t(i)].get();
        int x = 0, y = 0;
        point->GetPosition(x, y);
        // Points past the reached group are hidden, while their completion is still kept in step
        // with mCurrent.
        if (point->GetGroup() > group) {
            point->SetVisible(false, animate);
            point->SetCompleted(i < mCurrent);
        } else if (animate && !point->IsVisible()) {
            if (first < 0)
                first = i;
            const float delay = float(i - first) * 0.12f;
            mEffects.Add(new GfxDelay(delay, new CB_Callback_P3<TownRoad, int, bool, bool>(
                                                 this, &TownRoad::SetPointState, i, true, animate)));
            mEffects.Add(new GfxDelay(delay, new GfxPyroSystem("road_point_born", float(x), float(y))));
            mEffects.Add(new GfxDelay(
                delay, new CB_CallbackStatic_P1<std::string>(&PlaySoundNamed, "SOUND_ROAD_POINT_APPEAR")));
        } else if (animate && point->IsVisible() && !point->IsVisibleAndCompleted() && i < mCurrent) {
            mEffects.Add(new GfxPyroSystem("road_point_completed", float(x), float(y - 5)));
            SetPointState(i, true, animate);
        } else {
            // Without animation, or with nothing to announce, the state is set directly.
            point->SetVisible(true, animate);
            point->SetCompleted(i < mCurrent);
        }
    }
}

void TownRoad::ApplyLevel(int level, bool animate)
{
    const int old = mCurrent;
    // Level 0 set without animation while still at -1 leaves mCurrent at -1. So a reset to level 0
    // keeps the road before its first point, with every point hidden.
    if (!(level == 0 && old == -1 && !animate))
        mCurrent = level;
    // Clamped to [-1, point count]; for example, level 12 on a 10-point road becomes 10, meaning
    // every level is won.
    mCurrent = std::min(mCurrent, GetPointCount());
    mCurrent = std::max(mCurrent, -1);
    (void)old;
}

void TownRoad::SetCurrentLevel(bool animate, int level)
{
    // A non-animated set drops pending effects and restarts the tick, so no old delayed reveal
    // lands later.
    if (!animate) {
        mEffects.Clear();
        mTick = 0;
    }
    const int oldIndex = mCurrent;
    // The old group is read before ApplyLevel so a change of group is detected, including the
    // first step from -1 to group 0.
    const int oldGroup = GetCurrentGroup();
    ApplyLevel(level, animate);
    if (animate && GetCurrentGroup() != oldGroup && mListener != nullptr)
        mListener->OnRoadGroupCompleted();
    ShowGroupsUpTo(GetCurrentGroup(), animate);
    // An unchanged level stops here, with no arrow move and no advance notice.
    if (mCurrent == oldIndex)
        return;
    MoveArrowToCurrent(animate);
    if (animate && mListener != nullptr)
        mListener->OnRoadLevelAdvanced();
}

void TownRoad::ResetFromProfile()
{
    // Starting from -1 makes ApplyLevel's level-0 rule apply to a fresh profile.
    mCurrent = -1;
    mEffects.Clear();
    mTick = 0;
    ApplyLevel(GetProfileInt("game_current_level"), false);
    ShowGroupsUpTo(GetCurrentGroup(), false);
    MoveArrowToCurrent(false);
}

void TownRoad::Update()
{
    const int count = GetPointCount();
    // Smoke rises from one open point at ticks 300, 650, 1000 and so on, while mCurrent < count -
    // 2. With no points this test fails, since mCurrent is at least -1, which keeps the modulo
    // below from dividing by zero.
    if ((mTick + 50) % 350 == 0 && mCurrent < count - 2) {
        const int n = RandomBelow(50);
        if (n > 0) {
            TownRoadPoint* chosen = nullptr;
            TownRoadPoint* lastSeen = nullptr;
            int seen = 0;
            // Counts visible, unwon points round the road, wrapping, until the n-th, so a point
            // can be counted more than once. The walk is capped at 500 steps and falls back to the
            // last point seen; if no point qualifies, no smoke is added.
            for (int step = 0; step < 500; ++step) {
                TownRoadPoint* point = mPoints[size_t(step % count)].get();
                if (point->IsVisible() && !point->IsVisibleAndCompleted()) {
                    lastSeen = point;
                    if (++seen == n) {
                        chosen = point;
                        break;
                    }
                }
            }
            if (chosen == nullptr)
                chosen = lastSeen;
            if (chosen != nullptr) {
                int x = 0, y = 0;
                chosen->GetPosition(x, y);
                mEffects.Add(new GfxPyroSystem("road_point_smoke", float(x), float(y - 5)));
                PlaySoundById("SOUND_ROAD_POINT_SMOKE");
            }
        }
    }
    // At ticks 550, 1250 and so on, while a level is still open, every open point in the reached
    // groups flickers in turn, 0.1 apart.
    if ((mTick + 150) % 700 == 0 && mCurrent < count - 1) {
        PlaySoundById("SOUND_ROAD_POINTS_EFFECT");
        float t = 0;
        const int group = GetCurrentGroup();
        for (auto& point : mPoints) {
            if (point->GetGroup() <= group && point->IsVisible() && !point->IsVisibleAndCompleted()) {
                int x = 0, y = 0;
                point->GetPosition(x, y);
                mEffects.Add(new GfxDelay(t, new GfxPyroSystem("road_point_flick", float(x - 1), float(y))));
                t += 0.1f;
            }
        }
    }
    for (auto& point : mPoints)
        point->Update();
    mEffects.Update();
    // Incremented after the checks, so the tick timing starts again from 0 after each reset.
    ++mTick;
}

void TownRoad::UpdateFraction(float frames)
{
    // Only the effects and the arrow spring run between ticks; the points fade in Update.
    mEffects.UpdateFraction(frames);
    mArrow.UpdateFraction(frames);
}

void TownRoad::Draw(Graphics* g)
{
    for (auto& point : mPoints)
        point->Draw(g);
    mEffects.Draw(g);
    // The arrow is hidden once every level is won, when mCurrent equals the count.
    if (!mPoints.empty() && mCurrent < GetPointCount())
        mArrow.Draw(g);
}

bool TownRoad::HitTestArrow(int x, int y) const
{
    // An empty road never reports a hit.
    return !mPoints.empty() && mArrow.HitTest(x, y);
}
