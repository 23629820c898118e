#pragma once

#include "game/common/Singleton.h"
#include "game/effects/PyroDevice.h"

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Zorva {
class Graphics;
}

// The particle library, its drawing device and the particle files loaded by path. Start-up
// loads the files on the loading thread; afterwards the main thread only reads them.
class PyroLibraryManager : public Singleton<PyroLibraryManager> {
public:
    // The library of that version; a version it refuses leaves the manager without a
    // library, and every load and lookup answers false.
    explicit PyroLibraryManager(unsigned version = PyroParticles::kLibraryVersion);
    ~PyroLibraryManager() override;

    // Reads a particle file through the archive layer and keeps it under its path (a later
    // load of the same path replaces it). False, with nothing stored, when the file is
    // missing or the library refuses it (LastError says why).
    bool LoadFile(const std::string& path);
    bool LoadLibrary(const std::string& path) { return LoadFile(path); }
    // A new library emitter of that name from the first file (in path order) that has it;
    // false when none has. The caller releases it.
    bool FindEmitter(const std::string& name, PyroParticles::IPyroEmitter*& out);
    bool CreateEmitterInstance(const std::string& name, class PyroEmitterInstance*& out);
    // The device draws into this Graphics from now on.
    void SetGraphics(Zorva::Graphics* g);
    PyroParticles::CGraphics_Brannock* GetDevice() const { return mDevice.get(); }
    bool HasFile(const std::string& path) const { return mFiles.count(path) != 0; }
    const std::string& LastError() const { return mLastError; }

private:
    std::unique_ptr<PyroParticles::CGraphics_Brannock> mDevice;
    PyroParticles::IPyroParticleLibrary* mLibrary = nullptr;
    std::map<std::string, std::unique_ptr<PyroParticles::IPyroFile>> mFiles;
    std::string mLastError;
};

// One placed emitter of the particle library. An instance whose name no file knows has no
// emitter: it still counts its time, draws nothing and stops being alive after 0.2 s.
class PyroEmitterInstance {
public:
    explicit PyroEmitterInstance(const std::string& name);
    // Takes the emitter (may be null).
    explicit PyroEmitterInstance(PyroParticles::IPyroEmitter* emitter);
    ~PyroEmitterInstance();
    PyroEmitterInstance(const PyroEmitterInstance&) = delete;
    PyroEmitterInstance& operator=(const PyroEmitterInstance&) = delete;

    void Start(float x, float y);
    void SetPosition(float x, float y)
    {
        mX = x;
        mY = y;
    }
    // Advances by one drawn frame (in update ticks, 8 ms of emitter time each); true while
    // particles live.
    bool Update(float frames);
    void Stop(bool kill);
    void Reset(bool kill);
    bool IsAlive() const;
    // Draws into g (state saved and restored).
    void Draw(Zorva::Graphics* g);
    // Draws into the Graphics the manager was given last.
    void Render();
    // Gives the library emitter back; the destructor does it too.
    void Release();

    bool HasEmitter() const { return mEmitter != nullptr; }
    bool IsEmitting() const { return mEmitting; }
    float Time() const { return mTime; }
    float X() const { return mX; }
    float Y() const { return mY; }
    int ParticleCount() const { return mEmitter != nullptr ? mEmitter->GetParticleCount() : 0; }

private:
    float mX = 0, mY = 0;
    float mTime = 0;
    float mLastAlive = 0;
    bool mEmitting = false;
    PyroParticles::IPyroEmitter* mEmitter = nullptr;
};

// Emitter instances started by name, stepped and drawn together; an instance that is no
// longer alive after a step is deleted.
class PyroEmitterList {
public:
    PyroEmitterList() = default;
    ~PyroEmitterList();
    PyroEmitterList(const PyroEmitterList&) = delete;
    PyroEmitterList& operator=(const PyroEmitterList&) = delete;

    // Null, and the list unchanged, when no loaded file knows the name.
    PyroEmitterInstance* Spawn(const std::string& name, float x, float y);
    void UpdateTree(float frames);
    void DrawTree(Zorva::Graphics* g);
    void StopAll(bool kill);
    int Count() const { return int(mInstances.size()); }

private:
    std::list<std::unique_ptr<PyroEmitterInstance>> mInstances;
};
