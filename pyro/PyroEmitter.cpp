/*
 * Runs one emitter of a parsed particle file. Each Move ages and moves the live particles, then
 * births new ones from the emitter's definition. Render turns the particles into rotated, coloured
 * quads, writes them into a vertex buffer and draws them in batches. The particles live in a
 * vector owned by the emitter, while the definition is copied from the shared file record, whose
 * seed is read at construction and whose device and textures are read at render time. Particles
 * only age or appear through Move; Render just reads them.
 */
#include "pyro/PyroFileData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace PyroParticles {

namespace {

// Converts degrees into radians for direction, spread and spin.
constexpr float kDegrees = 3.14159265f / 180.0f;
// Quads per vertex buffer, so the buffer asks for 2048 vertices; more particles are drawn in
// several batches.
constexpr uint32_t kBufferQuads = 512;
// Longest step Move simulates at once; a larger dt, for example after a stall, is cut to 10
// seconds.
constexpr float kMaxStep = 10.0f;

// Position and velocity are in pixels, age and life in seconds, angle in radians and spin in
// radians per second.
struct PyroParticle {
    float x, y, vx, vy;
    float age, life;
    float scale; // birth size factor
    float angle, spin;
};

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Blends two 0xAARRGGBB colours byte by byte, rounding each channel; the clamp keeps a t outside 0
// to 1 from overflowing a byte. Halfway from blue 0 to blue 255 gives 127.5, rounded to 128.
uint32_t LerpColor(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF);
        const float cb = float((b >> shift) & 0xFF);
        const float c = std::clamp(Lerp(ca, cb, t), 0.0f, 255.0f);
        out |= uint32_t(c + 0.5f) << shift;
    }
    return out;
}

class PyroEmitter : public IPyroEmitter {
public:
    PyroEmitter(std::shared_ptr<PyroFileData> data, int index)
        : mData(std::move(data)), mDef(mData->emitters[size_t(index)])
    {
        // Mixes the emitter index into the file seed so emitters of one file get different
        // streams, then advances the shared seed so the next emitter made from this file, even
        // with the same index, starts elsewhere.
        mRandom = mData->seed ^ (uint32_t(index + 1) * 2654435761u);
        mData->seed = mData->seed * 1664525u + 1013904223u;
        // A zero state would stay zero under the shifts in Random, so it is moved to 1.
        if (mRandom == 0)
            mRandom = 1;
    }

    // Only records the time; all simulation happens in Move.
    void Prepare(float time, float dt) override
    {
        (void)dt;
        mTime = time;
    }

    void Move(float time, float dt, float x, float y, float z, bool emitting) override
    {
        (void)z;
        mTime = time;
        // Negative or NaN steps become 0, which ages nothing and births only the carried fraction
        // and the burst.
        if (!(dt > 0)) // also NaN
            dt = 0;
        dt = std::min(dt, kMaxStep);
        // A non-finite position is replaced by the last one so spawn positions stay finite.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            x = mLastX;
            y = mLastY;
        }
        // On the first call the previous position is set to the current one, so the first births
        // are not spread along a segment from the origin.
        if (!mPlaced) {
            mLastX = x;
            mLastY = y;
            mPlaced = true;
        }
        // Existing particles are stepped before births, so newborns start this step at age 0.
        StepParticles(dt);
        if (emitting && !mFinished) {
            // Fractional births carry over between steps: rate 30 with dt 0.1 and carry 0.5 gives
            // n 3.5, so three births now and 0.5 carried. The burst is added once, on the first
            // emitting step.
            float n = mCarry + mDef.rate * dt;
            if (!mBurstDone) {
                n += float(mDef.burst);
                mBurstDone = true;
            }
            // The cap keeps the count within int and within the per-emitter limit, however large
            // the burst or step.
            const float whole = std::floor(std::min(n, float(kMaxParticlesPerEmitter)));
            mCarry = std::clamp(n - whole, 0.0f, 1.0f);
            const int count = int(whole);
            // Births are spread from just past the last position to the new one; for three births
            // t is 1/3, 2/3 and 1. Births stop once maxParticles are alive.
            for (int i = 0; i < count && int(mParticles.size()) < mDef.maxParticles; ++i) {
                const float t = float(i + 1) / float(count);
                Spawn(Lerp(mLastX, x, t), Lerp(mLastY, y, t));
            }
            // A negative duration emits for as long as the caller asks. Otherwise only emitting
            // steps are counted, and once finished the emitter never births again while old
            // particles live out their lives.
            if (mDef.duration >= 0) {
                mEmitAge += dt;
                if (mEmitAge >= mDef.duration)
                    mFinished = true;
            }
        }
        mLastX = x;
        mLastY = y;
    }

    int HasParticles() const override { return mParticles.empty() ? 0 : 1; }
    void KillParticles() override { mParticles.clear(); }
    int GetParticleCount() const override { return int(mParticles.size()); }

    void Render() override
    {
        PyroGraphics::IDevice* device = mData->device;
        // Draws nothing without a device, particles or a texture index inside the file's textures;
        // after the file's DestroyTextures the device is null and the texture list empty.
        if (device == nullptr || mParticles.empty() || size_t(mDef.texture) >= mData->textures.size())
            return;
        PyroGraphics::ITexture* texture = mData->textures[size_t(mDef.texture)];
        if (texture == nullptr)
            return;
        // The buffer is made on first use and remade when the file's device is not the one that
        // made it.
        if (mBuffer == nullptr || mBufferDevice != device) {
            delete mBuffer;
            mBuffer = nullptr;
            if (device->CreateVertexBuffer(&mBuffer, kBufferQuads * 4, PyroGraphics::IDevice::kVertexSize, 0, 0) != 0)
                mBuffer = nullptr;
            if (mBuffer == nullptr)
                return;
            mBufferDevice = device;
        }
        switch (mDef.blend) {
        case BlendKind::Normal:
            device->SetRenderState(PyroGraphics::kBlendState, 0);
            break;
        case BlendKind::Add:
            device->SetRenderState(PyroGraphics::kBlendState, 1);
            break;
        case BlendKind::AddNoAlpha:
            device->SetRenderState(PyroGraphics::kAlphaState, 1);
            break;
        }
        device->SetTexture(0, texture);
        // Batch size is the smaller of 512 and what the buffer holds; with 1300 particles and a
        // full buffer the loop draws 512, 512 and 276 quads, locking the buffer once per batch.
        const uint32_t capacity = std::min<uint32_t>(kBufferQuads, mBuffer->GetVertexCount() / 4);
        if (capacity == 0)
            return;
        size_t next = 0;
        while (next < mParticles.size()) {
            const uint32_t quads = uint32_t(std::min<size_t>(capacity, mParticles.size() - next));
            // A failed lock or missing data ends the whole draw, leaving later batches undrawn.
            if (mBuffer->Lock() != 0 || mBuffer->GetData() == nullptr)
                return;
            auto* bytes = static_cast<uint8_t*>(mBuffer->GetData());
            for (uint32_t q = 0; q < quads; ++q)
                WriteQuad(mParticles[next + q], bytes + size_t(q) * 4 * PyroGraphics::IDevice::kVertexSize);
            mBuffer->Unlock();
            device->DrawQuads(mBuffer, 0, quads, 0);
            next += quads;
        }
    }

    void Release(int flags) override
    {
        (void)flags;
        // The emitter deletes itself; the pointer must not be used after this call.
        delete this;
    }

protected:
    ~PyroEmitter() override { delete mBuffer; }

private:
    // Xorshift step that returns the high 24 of the 32 state bits scaled into [0, 1).
    float Random()
    {
        mRandom ^= mRandom << 13;
        mRandom ^= mRandom >> 17;
        mRandom ^= mRandom << 5;
        return float(mRandom >> 8) * (1.0f / 16777216.0f);
    }
    // Uniform value between a and b; a b below a also works, since only the difference is scaled.
    float Between(float a, float b) { return a + (b - a) * Random(); }

    void StepParticles(float dt)
    {
        // Drag removes that fraction of velocity per second, applied linearly per step: drag 0.5
        // with dt 0.1 keeps 0.95. The max stops a long step from reversing the velocity.
        const float keep = std::max(0.0f, 1.0f - mDef.drag * dt);
        for (size_t i = 0; i < mParticles.size();) {
            PyroParticle& p = mParticles[i];
            p.age += dt;
            // A dead particle is overwritten by the last one and the vector shrinks without
            // advancing i, so the moved particle is aged in this same pass; particle order is not
            // kept.
            if (p.age >= p.life) {
                p = mParticles.back();
                mParticles.pop_back();
                continue;
            }
            // Gravity is added before drag, and positive gravity pulls towards larger y.
            p.vy += mDef.gravity * dt;
            p.vx *= keep;
            p.vy *= keep;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.angle += p.spin * dt;
            ++i;
        }
    }

    void Spawn(float x, float y)
    {
        PyroParticle p{};
        p.x = x + Between(-0.5f, 0.5f) * mDef.areaWidth;
        p.y = y + Between(-0.5f, 0.5f) * mDef.areaHeight;
        // Heading 0 gives vx 0 and a negative vy; 90 degrees gives vx = speed and vy = 0. Spread
        // is centred on direction.
        const float heading = (mDef.direction + Between(-0.5f, 0.5f) * mDef.spread) * kDegrees;
        const float speed = Between(mDef.speedMin, mDef.speedMax);
        p.vx = std::sin(heading) * speed;
        p.vy = -std::cos(heading) * speed;
        p.life = Between(mDef.lifeMin, mDef.lifeMax);
        // scale lies between 1 - sizeVar and 1 + sizeVar, so sizeVar 0.25 gives 0.75 to 1.25 of
        // the size.
        p.scale = 1 + mDef.sizeVar * Between(-1, 1);
        p.spin = Between(mDef.spinMin, mDef.spinMax) * kDegrees;
        // Only spinning particles get a random starting angle; the others stay unrotated.
        p.angle = mDef.spinMin != 0 || mDef.spinMax != 0 ? Between(0, 6.2831853f) : 0;
        mParticles.push_back(p);
    }

    // With a mid colour, the first half of life blends start to mid and the second half mid to
    // end, so t 0.75 is halfway from mid to end.
    uint32_t ColorAt(float t) const
    {
        uint32_t c;
        if (mDef.hasMid)
            c = t < 0.5f ? LerpColor(mDef.colorStart, mDef.colorMid, t * 2) : LerpColor(mDef.colorMid, mDef.colorEnd,
                                                                                           t * 2 - 1);
        else
            c = LerpColor(mDef.colorStart, mDef.colorEnd, t);
        // During the first fadeIn of life the alpha is scaled up from 0: fadeIn 0.2 at t 0.1
        // halves it.
        if (mDef.fadeIn > 0 && t < mDef.fadeIn) {
            const uint32_t a = uint32_t(float(c >> 24) * (t / mDef.fadeIn) + 0.5f);
            c = (c & 0x00FFFFFF) | (std::min<uint32_t>(a, 255) << 24);
        }
        return c;
    }

    void WriteQuad(const PyroParticle& p, uint8_t* out) const
    {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // half is half the side: size 16 and scale 1 give 8, so an unrotated quad spans x - 8 to x
        // + 8.
        const float half = 0.5f * p.scale * Lerp(mDef.sizeStart, mDef.sizeEnd, t);
        const uint32_t color = ColorAt(t);
        // Corners are rotated by angle around the particle centre; each corner row holds its x and
        // y sign, then its u and v.
        const float c = std::cos(p.angle) * half, s = std::sin(p.angle) * half;
        // Top-left, top-right, bottom-right, bottom-left.
        const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
        for (int k = 0; k < 4; ++k) {
            const float cx = corners[k][0], cy = corners[k][1];
            // z 0 and rhw 1 fill bytes 8 to 15; colour, u and v follow at 16, 20 and 24, and bytes
            // 28 to 31 are zeroed to complete the 32-byte vertex.
            const float vertex[4] = {p.x + cx * c - cy * s, p.y + cx * s + cy * c, 0.0f, 1.0f};
            uint8_t* v = out + size_t(k) * PyroGraphics::IDevice::kVertexSize;
            std::memcpy(v, vertex, sizeof vertex);
            std::memcpy(v + 16, &color, 4);
            std::memcpy(v + 20, &corners[k][2], 4);
            std::memcpy(v + 24, &corners[k][3], 4);
            std::memset(v + 28, 0, 4);
        }
    }

    // Shared with the file, so the textures, device and seed stay valid for as long as either one
    // lives.
    std::shared_ptr<PyroFileData> mData;
    // Copied at construction, so a running emitter never sees later changes to the file's list.
    const PyroEmitterDef mDef;
    std::vector<PyroParticle> mParticles;
    // Owned here and deleted in the destructor; mBufferDevice is the device that made it.
    PyroGraphics::IVertexBuffer* mBuffer = nullptr;
    PyroGraphics::IDevice* mBufferDevice = nullptr;
    uint32_t mRandom = 1;
    float mTime = 0;
    // Fraction of a birth owed to the next step, kept in 0 to 1.
    float mCarry = 0;
    float mEmitAge = 0;
    float mLastX = 0, mLastY = 0;
    bool mPlaced = false;
    bool mBurstDone = false;
    bool mFinished = false;
};

} // namespace

// The index must be inside the file's emitter list; IPyroFile::CreateEmitter checks this before
// calling.
IPyroEmitter* NewPyroEmitter(std::shared_ptr<PyroFileData> data, int index)
{
    return new PyroEmitter(std::move(data), index);
}

} // namespace PyroParticles
