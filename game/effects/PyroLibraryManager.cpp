/*
 * Owns the particle library and its drawing device, loads particle files into a path-keyed map,
 * and makes emitters from the first file that knows a name. PyroEmitterInstance wraps one library
 * emitter with its own clock and position. PyroEmitterList owns many of these, stepping and
 * drawing them and deleting the finished ones. Drawing sets the manager's device onto a Graphics
 * for the call and clears it afterwards, so the device holds that Graphics only while drawing.
 */
#include "game/effects/PyroLibraryManager.h"

#include "framework/graphics/Graphics.h"

#include <exception>

PyroLibraryManager::PyroLibraryManager(unsigned version)
    : mDevice(std::make_unique<PyroParticles::CGraphics_Brannock>()),
      mLibrary(PyroParticles::CreateParticleLibrary(version))
{
    if (mLibrary != nullptr)
        mLibrary->SetDevice(mDevice.get());
}

PyroLibraryManager::~PyroLibraryManager()
{
    // Emitters still alive keep their file's data but lose its textures and the device.
    for (auto& [path, file] : mFiles)
        file->DestroyTextures();
    // Files are dropped first, then the device, and the library last.
    mFiles.clear();
    mDevice.reset();
    PyroParticles::DestroyParticleLibrary(mLibrary);
    mLibrary = nullptr;
}

bool PyroLibraryManager::LoadFile(const std::string& path)
{
    mLastError.clear();
    if (mLibrary == nullptr) {
        mLastError = "no particle library";
        return false;
    }
    std::unique_ptr<PyroParticles::IPyroFile> file;
    try {
        PyroFileIO reader(path); // closed when it goes, whatever happens
        if (!reader.IsOpen()) {
            mLastError = path + ": cannot be opened";
            return false;
        }
        file.reset(mLibrary->LoadFile(&reader));
        // The file is closed as soon as the library has read it, before any textures are made.
        reader.Close();
        if (file == nullptr) {
            mLastError = path + ": the library made nothing of it";
            return false;
        }
        file->CreateTextures();
    } catch (const PyroParticles::CPyroException& e) {
        mLastError = path + ": " + e.what();
        return false;
    } catch (const std::exception& e) {
        mLastError = path + ": " + e.what();
        return false;
    }
    // This is reached only after loading and texture creation succeeded, so a failure leaves any
    // earlier file of that path in place.
    mFiles[path] = std::move(file);
    return true;
}

bool PyroLibraryManager::FindEmitter(const std::string& name, PyroParticles::IPyroEmitter*& out)
{
    out = nullptr;
    for (auto& [path, file] : mFiles) {
        const PyroParticles::IPyroEmitterDesc* desc = file->FindEmitter(name.c_str());
        if (desc == nullptr)
            continue;
        out = file->CreateEmitter(desc->GetIndex());
        // The first file holding the name decides: if it fails to create the emitter, later files
        // are not tried.
        return out != nullptr;
    }
    return false;
}

bool PyroLibraryManager::CreateEmitterInstance(const std::string& name, PyroEmitterInstance*& out)
{
    out = nullptr;
    PyroParticles::IPyroEmitter* emitter = nullptr;
    if (!FindEmitter(name, emitter))
        return false;
    out = new PyroEmitterInstance(emitter);
    return true;
}

void PyroLibraryManager::SetGraphics(Zorva::Graphics* g)
{
    mDevice->SetGraphics(g);
}

// ---- PyroEmitterInstance ----

PyroEmitterInstance::PyroEmitterInstance(const std::string& name)
{
    PyroLibraryManager::GetInstance()->FindEmitter(name, mEmitter);
}

PyroEmitterInstance::PyroEmitterInstance(PyroParticles::IPyroEmitter* emitter) : mEmitter(emitter) {}

PyroEmitterInstance::~PyroEmitterInstance()
{
    Release();
}

void PyroEmitterInstance::Start(float x, float y)
{
    mX = x;
    mY = y;
    mEmitting = true;
}

bool PyroEmitterInstance::Update(float frames)
{
    // Each frame is 8 ms of emitter time, so 2 frames advance mTime by 0.016 s. The clock runs
    // even without an emitter.
    const float dt = frames * 0.008f;
    mTime += dt;
    if (mEmitter == nullptr)
        return false;
    mEmitter->Prepare(mTime, dt);
    mEmitter->Move(mTime, dt, mX, mY, 0, mEmitting);
    const bool has = mEmitter->HasParticles() != 0;
    if (has)
        mLastAlive = mTime;
    return has;
}

void PyroEmitterInstance::Stop(bool kill)
{
    mEmitting = false;
    if (kill && mEmitter != nullptr)
        mEmitter->KillParticles();
}

void PyroEmitterInstance::Reset(bool kill)
{
    if (kill && mEmitter != nullptr)
        mEmitter->KillParticles();
    // The emitting flag is left as it is.
    mTime = 0;
    mLastAlive = 0;
}

bool PyroEmitterInstance::IsAlive() const
{
    if (mEmitter != nullptr && mEmitter->HasParticles() != 0)
        return true;
    return mTime - mLastAlive < 0.2f;
}

void PyroEmitterInstance::Draw(Zorva::Graphics* g)
{
    if (g == nullptr)
        return;
    g->PushState();
    PyroLibraryManager::GetInstance()->SetGraphics(g);
    Render();
    // Cleared so that the device keeps no Graphics after the draw.
    PyroLibraryManager::GetInstance()->SetGraphics(nullptr);
    g->PopState();
}

void PyroEmitterInstance::Render()
{
    if (mEmitter != nullptr)
        mEmitter->Render();
}

void PyroEmitterInstance::Release()
{
    if (mEmitter != nullptr)
        mEmitter->Release(1);
    mEmitter = nullptr;
}

// ---- PyroEmitterList ----

PyroEmitterList::~PyroEmitterList() = default;

PyroEmitterInstance* PyroEmitterList::Spawn(const std::string& name, float x, float y)
{
    PyroEmitterInstance* instance = nullptr;
    if (!PyroLibraryManager::GetInstance()->CreateEmitterInstance(name, instance))
        return nullptr;
    instance->Start(x, y);
    // The list owns the instance from here; erasing it in UpdateTree deletes it and releases its
    // emitter.
    mInstances.emplace_back(instance);
    return instance;
}

void PyroEmitterList::UpdateTree(float frames)
{
    for (auto it = mInstances.begin(); it != mInstances.end();) {
        (*it)->Update(frames);
        if (!(*it)->IsAlive())
            it = mInstances.erase(it);
        else
            ++it;
    }
}

void PyroEmitterList::DrawTree(Zorva::Graphics* g)
{
    if (g == nullptr)
        return;
    // One state push and one device hand-over cover all instances.
    g->PushState();
    PyroLibraryManager::GetInstance()->SetGraphics(g);
    for (auto& instance : mInstances)
        instance->Render();
    PyroLibraryManager::GetInstance()->SetGraphics(nullptr);
    g->PopState();
}

void PyroEmitterList::StopAll(bool kill)
{
    // Stop(false) only ends new particles; with kill, the living ones are removed as well.
    for (auto& instance : mInstances)
        instance->Stop(kill);
}
