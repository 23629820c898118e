// ".pyro" particle files: read by the particle library, every emitter made, moved and drawn
// for a few steps on a recording device.

#include "pyro/PyroParticles.h"
#include "tests/pyro/RecordingDevice.h"

using namespace PyroParticles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IPyroParticleLibrary* library = CreateParticleLibrary(kLibraryVersion);
    PyroTest::RecordingDevice device;
    library->SetDevice(&device);
    try {
        std::unique_ptr<IPyroFile> file(library->LoadFileFromMemory(data, size));
        file->CreateTextures();
        for (int i = 0; i < file->GetNumEmitters() && i < 16; ++i) {
            IPyroEmitter* emitter = file->CreateEmitter(i);
            if (emitter == nullptr)
                continue;
            for (int step = 0; step < 8; ++step)
                emitter->Move(step * 0.05f, 0.05f, float(step), 0, 0, true);
            emitter->Render();
            emitter->Release(0);
        }
        file->DestroyTextures();
    } catch (const CPyroException&) {
    }
    DestroyParticleLibrary(library);
    return 0;
}
