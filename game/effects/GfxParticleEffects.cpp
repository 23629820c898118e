/*
 * Wraps particle emitters, the game's particle systems, falling leaves, dust motes and a liquid
 * stream as effects that a GfxManager steps once per tick through Update, which mostly only
 * decides whether the effect ends, and once per drawn frame through UpdateFraction, which moves it
 * before Draw. Images come through EffectImageRef, which looks each one up lazily and again
 * whenever the effect image lookup changes. Dust motes are not list effects: a DustCloud owns,
 * steps and draws them itself. GfxFluids sequences its head and tail through tween modules and
 * rebuilds its mesh from them on every tick.
 */
#include "game/effects/GfxParticleEffects.h"

#include "framework/files/Color.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "game/common/Callbacks.h"
#include "game/effects/EffectImages.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <cmath>

using Zorva::Vector2;

Zorva::Image* EffectImageRef::Get()
{
    // A null result is cached as well and is looked up again only when the generation changes; Set
    // stores -1 so the next Get looks up again unless the lookup's generation is itself -1.
    if (mGeneration != EffectImageGeneration()) {
        mImage = GetEffectImage(mId);
        mGeneration = EffectImageGeneration();
    }
    return mImage;
}

// ---- GfxPyroSystem ----

GfxPyroSystem::GfxPyroSystem(const std::string& emitterName, float x, float y)
    : mInstance(std::make_unique<PyroEmitterInstance>(emitterName))
{
    // The emitter starts in the constructor, not in Start, so it is placed before it ever joins a
    // list.
    mInstance->Start(x, y);
}

GfxPyroSystem::GfxPyroSystem(std::unique_ptr<PyroEmitterInstance> instance, float x, float y)
    : mInstance(std::move(instance))
{
    mInstance->Start(x, y);
}

PyroEmitterEffect* MakeLibraryPyroEmitter(const std::string& name, float x, float y)
{
    PyroEmitterInstance* instance = nullptr;
    // The library fills the out-pointer; on failure the caller gets null instead of an emitter
    // without a definition.
    if (!PyroLibraryManager::GetInstance()->CreateEmitterInstance(name, instance))
        return nullptr;
    // From here the unique_ptr owns the instance.
    return new GfxPyroSystem(std::unique_ptr<PyroEmitterInstance>(instance), x, y);
}

GfxPyroSystem::~GfxPyroSystem()
{
    // Release runs on the instance before the unique_ptr member destroys it.
    mInstance->Release();
}

void GfxPyroSystem::UpdateFraction(float frames)
{
    mInstance->Update(frames);
}

void GfxPyroSystem::Draw(Zorva::Graphics* g)
{
    mInstance->Draw(g);
}

// ---- GfxParticleSystem ----

GfxParticleSystem::GfxParticleSystem(const std::string& systemName, float x, float y)
    : mSystem(std::make_unique<ParticleSystem>(systemName))
{
    mSystem->Start(x, y);
}

int GfxParticleSystem::Update()
{
    // A system without a definition ends on its first tick; 0 keeps a live one running.
    return mSystem->HasDefinition() && mSystem->IsAlive() ? 0 : kFinished;
}

void GfxParticleSystem::UpdateFraction(float frames)
{
    mSystem->Update(frames);
}

void GfxParticleSystem::Draw(Zorva::Graphics* g)
{
    mSystem->Draw(g);
}

// ---- GfxFallingLeaf ----

namespace {

// A random sign times a random magnitude, the magnitude drawn first.
float SignedMagnitude(float low, float high)
{
    // The named local fixes the order of the two random draws, which an operand order inside one
    // expression would leave unspecified.
    const float magnitude = RandomFloat(low, high);
    return float(RandomSign()) * magnitude;
}

} // namespace

GfxFallingLeaf::GfxFallingLeaf(float x, float y, float life)
    : mX(x), mY(y), mLife(life), mSwayX(x), mHomeX(x), mAlpha(1, 0.05f)
{
    mScale = RandomFloat(0.7f, 1.0f);
    mAngle = mTargetAngle = RandomFloat(0, 6);
    // Example: scale 0.8 and a drawn +0.15 give 0.8 × 0.004 × 1.15 = 0.00368 added to the fall
    // speed per frame unit.
    mFallAcceleration = mScale * 0.004f * (1 + SignedMagnitude(0.1f, 0.2f));
    // Both values start at 1 so the first frame does not blend from some other alpha.
    mAlpha.mCurrent = mAlpha.mPrevious = 1;
}

bool GfxFallingLeaf::Start()
{
    // Only picks 0 and 1 choose LEAF1 and LEAF2; every other pick chooses LEAF3.
    const int pick = RandomBelow(6);
    mImage.Set(pick == 0 ? "IMAGE_GFX_LEAF1" : pick == 1 ? "IMAGE_GFX_LEAF2" : "IMAGE_GFX_LEAF3");
    return true;
}

int GfxFallingLeaf::Update()
{
    // Life is counted down per frame in UpdateFraction; the tick only ends the leaf once it is
    // below zero.
    return mLife < 0 ? kFinished : 0;
}

void GfxFallingLeaf::UpdateFraction(float frames)
{
    // One frame unit counts as 0.01 seconds of life.
    mLife -= frames * 0.01f;
    // 0.01 / 0.05 is 0.2 seconds of life left.
    if (mLife <= 0.01f / 0.05f)
        mAlpha.SetTarget(0);
    const float dx = mSwayX - mX;
    // Within 1 pixel of the sway point the leaf picks a new one 10 to 15 pixels (times scale) to
    // the left or right of its starting x.
    const bool turn = std::fabs(dx) < 1;
    if (turn)
        mSwayX = mHomeX + SignedMagnitude(10, 15) * mScale;
    // The pull grows with distance and nothing damps it, so the leaf swings past the sway point
    // and back.
    mVelocityX += frames * dx * mScale * 0.0005f;
    mVelocityY += frames * mFallAcceleration;
    mX += frames * mVelocityX;
    mY += frames * mVelocityY;
    const float oldTarget = mTargetAngle;
    if (turn)
        mTargetAngle = SignedMagnitude(1, 6);
    // The pull uses the target from before this frame, so a newly drawn target acts from the next
    // frame on.
    mAngularVelocity += frames * (oldTarget - mAngle) * 0.00005f;
    mAngle += frames * mAngularVelocity;
    mAlpha.Update(frames);
}

void GfxFallingLeaf::Draw(Zorva::Graphics* g)
{
    Zorva::Image* image = mImage.Get();
    if (image == nullptr)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    // The clamp keeps the colour byte in 0..255 while the alpha fades.
    g->SetColor(255, 255, 255, std::clamp(int(mAlpha.mCurrent * 255), 0, 255));
    Zorva::Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.RotateRad(mAngle);
    transform.Translate(mX, mY);
    g->DrawImageTransformed(image, transform, 0, 0);
    g->PopState();
}

// ---- Dust ----

DustCurve::DustCurve(float x, float y, float width, float height)
    : mLeft(x), mTop(y), mWidth(width), mHeight(height)
{
    // y is drawn before x, fixing the order of the random draws.
    mPosition.y = RandomFloat(mTop, mTop + mHeight);
    mPosition.x = RandomFloat(mLeft, mLeft + mWidth);
    NewTarget();
    const float a = RandomFloat(0, 6.283f);
    // (0, -1) turned by a.
    mHeading = Vector2(std::sin(a), -std::cos(a));
}

void DustCurve::NewTarget()
{
    mTarget.y = RandomFloat(mTop, mTop + mHeight);
    mTarget.x = RandomFloat(mLeft, mLeft + mWidth);
}

bool DustCurve::Step(float frames)
{
    // The heading may turn at most limit radians per frame unit; with speed 0.06 that is 0.006.
    const float limit = mSpeed * 0.1f;
    float a = std::atan2(mHeading.y, mHeading.x);
    const Vector2 d = mTarget - mPosition;
    float b = std::atan2(d.y, d.x);
    // These two tests move the target angle by a full turn so the mote turns the short way; for a
    // = -3 and b = 3 the target becomes 3 - 6.283 = -3.283, a turn of 0.283 instead of 6.
    if (a < 0 && std::fabs(b - a) > 3.1415f)
        b -= 6.283f;
    if (a > 0 && std::fabs(a - b) > 3.1415f)
        b += 6.283f;
    if (std::fabs(b - a) > limit)
        a += (b > a ? 1.0f : -1.0f) * limit * frames;
    else
        a = b;
    constexpr float kTwoPi = 6.2831853f;
    // Keeps the heading angle within plus or minus two pi.
    if (a > kTwoPi)
        a -= kTwoPi;
    if (a < -kTwoPi)
        a += kTwoPi;
    mHeading = Vector2(std::cos(a), std::sin(a));
    mPosition += mHeading * (mSpeed * frames);
    const Vector2 left = mTarget - mPosition;
    // Within about 3.16 pixels (squared distance 10) the target counts as reached.
    if (left.x * left.x + left.y * left.y < 10) {
        NewTarget();
        return true;
    }
    return false;
}

DustParticle::DustParticle(float x, float y, float width, float height, Zorva::Image* image)
    : DustCurve(x, y, width, height), mGivenImage(image)
{
    mScale = RandomFloat(0.2f, 0.4f);
    mSpeed = RandomFloat(0.04f, 0.08f);
    mPhase = RandomFloatUpTo(3.14f);
    mPulseSpeed = RandomFloat(0.01f, 0.05f);
}

void DustParticle::Update(float frames)
{
    // Each reached target also changes the pulse speed.
    if (Step(frames))
        mPulseSpeed = RandomFloat(0.01f, 0.05f);
    mPhase += frames * mPulseSpeed;
}

void DustParticle::Draw(Zorva::Graphics* g)
{
    Zorva::Image* image = mGivenImage != nullptr ? mGivenImage : mImage.Get();
    if (image == nullptr)
        return;
    g->PushState();
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    // The alpha swings between 40 and 120, so it needs no clamp.
    g->SetColor(255, 255, 255, int(std::sin(mPhase) * 40 + 80));
    Zorva::Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.Translate(mPosition.x, mPosition.y);
    g->DrawImageTransformed(image, transform, 0, 0);
    g->PopState();
}

DustCloud::DustCloud(float x, float y, float width, float height, int count, Zorva::Image* image)
    : mOriginX(x), mOriginY(y)
{
    // A negative count gives an empty cloud; counts above kMaxMotes are cut to it.
    count = std::clamp(count, 0, kMaxMotes);
    mMotes.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        mMotes.push_back(std::make_unique<DustParticle>(x, y, width, height, image));
}

void DustCloud::Update(float frames)
{
    for (auto& mote : mMotes)
        mote->Update(frames);
}

void DustCloud::Draw(Zorva::Graphics* g)
{
    for (auto& mote : mMotes)
        mote->Draw(g);
}

void DustCloud::DrawAt(Zorva::Graphics* g, float x, float y)
{
    g->PushState();
    // Shifts by the difference from the origin, so motes keep their place relative to each other;
    // Draw alone uses their absolute positions.
    g->TranslateF(x - mOriginX, y - mOriginY);
    Draw(g);
    g->PopState();
}

// ---- GfxFluids ----

namespace {

Vector2 BendPoint(float x1, float y1, float x2, float y2)
{
    // h is half the chord; the bend point is the midpoint pushed sideways by up to half the chord
    // length. Example: (0,0) to (100,0) with m 0.5 gives (50, 25).
    const Vector2 h((x2 - x1) / 2, (y2 - y1) / 2);
    const float m = RandomFloat(-1, 1);
    return Vector2(x1, y1) + h + Vector2(-h.y, h.x) * m;
}

BezierCurve MakeFluidCurve(float x1, float y1, float x2, float y2)
{
    const Vector2 q = BendPoint(x1, y1, x2, y2);
    // The one bend point is passed twice, as both control points.
    return BezierCurve(x1, y1, q.x, q.y, x2, y2, q.x, q.y);
}

Vector2 UnitOrTiny(const Vector2& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector is divided by 0.001 and stays zero instead of becoming NaN.
    if (length == 0)
        length = 0.001f;
    return v / length;
}

} // namespace

GfxFluids::GfxFluids(float x1, float y1, float x2, float y2, baseCallback* callback)
    : mCurve(MakeFluidCurve(x1, y1, x2, y2)), mCallback(callback)
{
    // The mesh is fitted to the first fluid image and laid out for head and tail both at 0.
    mMesh.SetImage(mFluid1.Get());
    mMesh.FitToImage();
    mMesh.ResetGrid(Zorva::Color(255, 255, 255, 255));
    Layout();
}

GfxFluids::~GfxFluids()
{
    delete mCallback;
}

void GfxFluids::AddWait(float seconds)
{
    // Only works while no module is queued, that is before Start; a second call is ignored.
    if (ModuleCount() == 0)
        AddModule(new mutDelay(seconds, true));
}

bool GfxFluids::Start()
{
    // Duration in seconds: a chord of 300 pixels at speed factor 1 gives 3 / 15 = 0.2.
    const float duration = mCurve.GetChordLength() * 0.01f / (15 * mSpeedFactor);
    // These queue behind any wait from AddWait: head to 1, a zero delay, then tail to 1.
    AddModule(new mutValueTo<float>(&mHead, 1.0f, duration));
    AddModule(new mutDelay(0, true));
    AddModule(new mutValueTo<float>(&mTail, 1.0f, duration));
    return true;
}

void GfxFluids::UpdateFraction(float frames)
{
    (void)frames; // the modules take their time from the game clock
    // The tweens advance mHead and mTail here; the next tick's Layout shapes the mesh from them.
    UpdateModules();
}

void GfxFluids::Layout()
{
    Zorva::Image* image = mFluid1.Get();
    mMesh.SetImage(image);
    if (image == nullptr)
        return;
    const float w = float(image->GetWidth()), h = float(image->GetHeight());
    const float a = mTail, b = mHead, len = b - a;
    // Example with width 200: head 0.25 and tail 0 show the image's right 50 pixels (x 150); once
    // the tail is 0.5 the left 100 pixels are shown.
    if (a == 0)
        mMesh.SetSourceRect(w - b * w, 0.0f, b * w, h);
    else
        mMesh.SetSourceRect(0.0f, 0.0f, w - a * w, h);
    Vector2 samples[kColumns];
    // kColumns points evenly spaced on the curve from tail to head.
    for (int i = 0; i < kColumns; ++i)
        samples[i] = mCurve.GetPoint(a + float(i) / float(kColumns - 1) * len);
    for (int i = 0; i < kColumns; ++i) {
        const bool rim = i == 0 || i == kColumns - 1;
        const bool nearRim = i == 1 || i == kColumns - 2;
        const float widthFactor = rim ? 0.2f : nearRim ? 0.6f : 1.0f;
        float alphaFactor = rim ? 0.1f : nearRim ? 0.5f : 1.0f;
        // A stream shorter than 0.2 of the curve fades its centre row: length 0.1 halves it.
        if (len < 0.2f)
            alphaFactor *= len * 5;
        // Columns 0 and 1 use the first segment; each later column uses the segment ending one
        // sample before it.
        const Vector2 direction = i < 2 ? UnitOrTiny(samples[1] - samples[0]) : UnitOrTiny(samples[i - 1] - samples[i - 2]);
        const Vector2 normal(-direction.y, direction.x);
        // Half the image height, narrowed at the two ends of the stream.
        const float k = h * 0.5f * widthFactor;
        const Vector2 top = samples[i] + normal * k, bottom = samples[i] - normal * k;
        mMesh.SetVertexPos(i, 0, top.x, top.y, 1);
        mMesh.SetVertexPos(i, 1, samples[i].x, samples[i].y, 1);
        mMesh.SetVertexPos(i, 2, bottom.x, bottom.y, 1);
        mMesh.SetVertexColor(i, 0, Zorva::Color(255, 255, 255, 250));
        mMesh.SetVertexColor(i, 1, Zorva::Color(255, 255, 255, std::clamp(int(alphaFactor * 255), 0, 255)));
        mMesh.SetVertexColor(i, 2, Zorva::Color(255, 255, 255, 250));
    }
}

int GfxFluids::Update()
{
    // Layout runs every tick, so the mesh follows the tweens even after the head has arrived.
    Layout();
    if (mHead < 1)
        return 0;
    if (mCallback != nullptr) {
        // The member is cleared before Invoke so the callback runs once and the destructor never
        // deletes it again.
        baseCallback* callback = mCallback;
        mCallback = nullptr;
        callback->Invoke();
        delete callback;
    }
    // The effect ends once the tail has caught up with the head to within 0.01.
    return mHead - mTail < 0.01f ? kFinished : 0;
}

void GfxFluids::Draw(Zorva::Graphics* g)
{
    // Nothing is drawn until the head leaves the start.
    if (mHead == 0)
        return;
    g->PushState();
    g->SetDrawMode(1);
    mMesh.SetImage(mFluid1.Get());
    mMesh.Draw(g);
    // ScaleAlpha changes the mesh colours in place; Layout sets them again on the next tick.
    mMesh.ScaleAlpha(0.8f);
    mMesh.SetImage(mFluid2.Get());
    mMesh.Draw(g);
    mMesh.SetImage(mFluid1.Get());
    g->SetDrawMode(0);
    // The dot is centred on the head's point on the curve.
    if (Zorva::Image* dot = mDot.Get()) {
        const Vector2 p = mCurve.GetPoint(mHead);
        g->DrawImage(dot, int(p.x) - dot->GetWidth() / 2, int(p.y) - dot->GetHeight() / 2);
    }
    g->PopState();
}
