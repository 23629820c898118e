/*
 * Simulates one emitter. Start places it and sets its age from the definition. Step ages the
 * emitter, moves and fades each living particle, then emits new ones. Draw renders every particle
 * with the definition's image. Particles sit in a fixed array kept compact by moving the last one
 * into a dead slot, so only the first mCount entries are live. New particles are scattered between
 * the spawn point and the emitter position, and the spawn point is reset to the position after
 * every step.
 */
#include "game/effects/ParticleSystem.h"

#include "framework/files/Transform2D.h"
#include "framework/files/Vector2.h"
#include "framework/graphics/Graphics.h"
#include "game/effects/EffectImages.h"
#include "game/effects/FastMath.h"
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/RandomFunctions.h"

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kSecondsPerTick = 0.01f;

// A start value drawn from the first var fraction of the start-to-end range.
float Varied(float start, float end, float var) { return RandomFloat(start, start + (end - start) * var); }

// The change per second that reaches end at the end of life; none for a particle that
// dies in its first step anyway.
float PerSecond(float end, float value, float life) { return life > 0 ? (end - value) / life : 0.0f; }

int ColorByte(float value)
{
    const float scaled = value * 255.0f;
    // The negated test also sends NaN to 0.
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0f ? 255 : int(scaled);
}

} // namespace

ParticleSystem::ParticleSystem(const std::string& id)
{
    // With no library instance or an unknown id, mDef stays empty and the system never emits or
    // draws.
    if (ParticleLibraryManager* library = ParticleLibraryManager::PeekInstance())
        library->CreateDef(id, mDef);
}

ParticleSystem::ParticleSystem(const ParticleSystemDef& def) : mDef(std::make_unique<ParticleSystemDef>(def)) {}

void ParticleSystem::Start(float x, float y)
{
    // Set to stopped first, so a system without a definition stays stopped.
    mAge = kStopped;
    if (!mDef)
        return;
    mSpawnX = x + RandomFloat(-mDef->bornWidth / 2, mDef->bornWidth / 2);
    mSpawnY = y + RandomFloat(-mDef->bornHeight / 2, mDef->bornHeight / 2);
    mX = x;
    mY = y;
    const float lifetime = mDef->lifetime;
    // Endless and one-burst keep their marker ages; any other lifetime counts up from 0. A
    // lifetime of 0 or another negative value therefore stops on the first step, before emitting
    // anything.
    mAge = (lifetime == ParticleSystemDef::kEndless || lifetime == ParticleSystemDef::kOneBurst) ? lifetime : 0;
}

// Example: 2 frames make one step of 0.02 seconds.
void ParticleSystem::Update(float frames) { Step(frames * kSecondsPerTick); }

bool ParticleSystem::IsAlive() const { return mDef && (mAge != kStopped || mCount > 0); }

void ParticleSystem::Step(float dt)
{
    if (!mDef)
        return;
    const ParticleSystemDef& def = *mDef;
    // Only counting ages of 0 or more advance; the markers -1 and -3 never expire here.
    if (mAge >= 0) {
        mAge += dt;
        if (mAge >= def.lifetime)
            mAge = kStopped;
    }

    for (int i = 0; i < mCount;) {
        Particle& p = mParticles[size_t(i)];
        p.age += dt;
        if (p.age >= p.life) {
            p = mParticles[size_t(--mCount)]; // the last one takes the slot and is stepped next
            continue;
        }
        float nx = p.x - mX;
        float ny = p.y - mY;
        const float lengthSquared = nx * nx + ny * ny;
        // A particle exactly at the emitter keeps a zero direction, so radial and tangential
        // forces do nothing to it.
        if (lengthSquared > 0) {
            const float inverse = FastInvSqrt(lengthSquared);
            nx *= inverse;
            ny *= inverse;
        }
        // Radial acceleration acts along the outward direction from the emitter, and tangential
        // acceleration along its perpendicular (-ny, nx).
        p.vx += dt * (nx * p.radial - ny * p.tangential);
        p.vy += dt * (ny * p.radial + nx * p.tangential);
        p.vy += dt * p.gravity;
        p.x += p.vx; // velocity is per step, not per second
        p.y += p.vy;
        p.spin += dt * p.spinDelta;
        p.size += dt * p.sizeDelta;
        p.alpha += dt * p.alphaDelta;
        p.blue += dt * p.blueDelta;
        p.green += dt * p.greenDelta;
        p.red += dt * p.redDelta;
        if (def.waveSpeed > 0)
            p.wavePhase += dt * def.waveSpeed;
        // Pulsing overwrites the linear alpha. Alpha swings by cosine between colorStart.f0, at
        // phase 0, and colorStart.f0 plus alphaDelta, at phase pi.
        if (def.alphaRepeat > 0) {
            p.pulsePhase += dt * def.alphaRepeat * 50;
            const float h = p.alphaDelta / 2;
            p.alpha = (def.colorStart.f0 + h) - h * FastCosPrecise(p.pulsePhase);
        }
        ++i;
    }

    if (mAge != kStopped) {
        float n = 0;
        // A one-burst system emits its whole emission count on its first step and then stops.
        if (def.lifetime == ParticleSystemDef::kOneBurst) {
            n = float(def.emission);
            mAge = kStopped;
        } else {
            // Example: emission 30 with dt 0.01 adds 0.3 per step, so the fourth step reaches 1.2,
            // emits one and keeps 0.2.
            n = float(def.emission) * dt + mCarry;
        }
        // Whole particles now, the fraction later; never more than there is room for.
        const float whole = std::trunc(n);
        // A non-finite count drops the carry so later steps are not affected.
        mCarry = std::isfinite(n) ? n - whole : 0.0f;
        const int room = kMaxParticles - mCount;
        // Whole is compared as a float before converting, so a huge value never overflows int.
        // Example: 850 wanted with 790 alive emits 10.
        const int count = whole >= float(room) ? room : (whole > 0 ? int(whole) : 0);
        for (int k = 0; k < count; ++k)
            Emit();
    }
    // The next step's emissions start from the current position.
    mSpawnX = mX;
    mSpawnY = mY;
}

void ParticleSystem::Emit()
{
    const ParticleSystemDef& def = *mDef;
    Particle& p = mParticles[size_t(mCount++)];
    // Every field is reset, so nothing from the dead particle that last held this slot carries
    // over.
    p = Particle();
    p.life = RandomFloat(def.lifeMin, def.lifeMax);
    // t places the particle at a random point between the spawn point and the current position.
    const float t = RandomFloat(0, 1);
    p.x = mSpawnX + t * (mX - mSpawnX);
    p.y = mSpawnY + t * (mY - mSpawnY);
    p.x += RandomFloat(-2, 2);
    p.y += RandomFloat(-2, 2);
    p.x += RandomFloat(-def.bornWidth / 2, def.bornWidth / 2);
    p.y += RandomFloat(-def.bornHeight / 2, def.bornHeight / 2);

    // The spread is centred on direction and shifted back a quarter turn, so direction 0 gives
    // negative vy, which is up on screen.
    float angle = RandomFloat(0, def.spread) + def.direction - kHalfPi - def.spread / 2;
    // Relative systems turn by the angle of the vector from the current position to the spawn
    // point, adding the quarter turn back.
    if (def.relative)
        angle += Vector2Angle(Zorva::Vector2(mSpawnX - mX, mSpawnY - mY)) + kHalfPi;
    const float speed = RandomFloat(def.speedMin, def.speedMax);
    p.vx = speed * std::cos(angle);
    p.vy = speed * std::sin(angle);

    p.gravity = RandomFloat(def.gravityMin, def.gravityMax);
    p.radial = RandomFloat(def.radialMin, def.radialMax);
    p.tangential = RandomFloat(def.tangentialMin, def.tangentialMax);

    p.size = Varied(def.sizeStart, def.sizeEnd, def.sizeVar);
    p.sizeDelta = PerSecond(def.sizeEnd, p.size, p.life);
    p.spin = Varied(def.spinStart, def.spinEnd, def.spinVar);
    p.spinDelta = PerSecond(def.spinEnd, p.spin, p.life);

    const ColorF& a = def.colorStart;
    const ColorF& b = def.colorEnd;
    // ColorF stores alpha, blue, green and red as f0 to f3, so red comes from f3.
    p.red = Varied(a.f3, b.f3, def.colorVar);
    p.green = Varied(a.f2, b.f2, def.colorVar);
    p.blue = Varied(a.f1, b.f1, def.colorVar);
    p.alpha = Varied(a.f0, b.f0, def.alphaVar);
    p.redDelta = PerSecond(b.f3, p.red, p.life);
    p.greenDelta = PerSecond(b.f2, p.green, p.life);
    p.blueDelta = PerSecond(b.f1, p.blue, p.life);
    p.alphaDelta = PerSecond(b.f0, p.alpha, p.life);

    // A random sign picks a starting phase of pi or 0, so wobbles start on opposite sides.
    p.wavePhase = RandomSign() == -1 ? kPi : 0.0f;
    p.pulsePhase = 0;
}

Zorva::Image* ParticleSystem::GetImage()
{
    // The image is looked up again whenever the effect image generation changes, so a stale image
    // pointer is not reused.
    if (mImageGeneration != EffectImageGeneration()) {
        mImage = mDef->imageId.empty() ? nullptr : GetEffectImage(mDef->imageId);
        mImageGeneration = EffectImageGeneration();
    }
    return mImage;
}

void ParticleSystem::Draw(Zorva::Graphics* g)
{
    if (!mDef || mCount == 0)
        return;
    Zorva::Image* image = GetImage();
    if (image == nullptr)
        return;
    const ParticleSystemDef& def = *mDef;
    g->PushState();
    // colorBlend 1 selects draw mode 1. PushState and PopState restore the earlier mode and colour
    // settings afterwards.
    if (def.colorBlend == 1)
        g->SetDrawMode(1);
    g->SetColorizeImages(true);
    for (int i = 0; i < mCount; ++i) {
        const Particle& p = mParticles[size_t(i)];
        g->SetColor(ColorByte(p.red), ColorByte(p.green), ColorByte(p.blue), ColorByte(p.alpha));
        Zorva::Transform2D transform;
        // The wobble shifts the particle sideways to its velocity by sin(phase) times waveSize; a
        // waveSize of 0.1 or less skips it.
        if (def.waveSize > 0.1f) {
            Zorva::Vector2 side(p.vx, p.vy);
            const float lengthSquared = p.vx * p.vx + p.vy * p.vy;
            if (lengthSquared > 0) {
                const float inverse = FastInvSqrt(lengthSquared);
                side.x *= inverse;
                side.y *= inverse;
            }
            Vector2Perpendicular(side);
            const float wobble = FastSinPrecise(p.wavePhase) * def.waveSize;
            transform.Translate(side.x * wobble, side.y * wobble);
        }
        transform.Scale(p.size, p.size);
        // The angle drawn is spin times age, so spin acts as an angular speed.
        transform.RotateRad(p.spin * p.age);
        transform.Translate(p.x + mDrawOffsetX, p.y + mDrawOffsetY);
        g->DrawImageTransformed(image, transform, 0, 0);
    }
    g->PopState();
}
